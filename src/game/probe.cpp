// The frame-rate probe: its options, the fixed level, view and crowd, and the
// frame figures it prints. The crowd has the same kinds, places and poses on
// every run, so that a frame with them against a frame without them tells what
// drawing them costs; it is frozen (the mob pass does not run).
#include "game/probe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/math_tables.h"
#include "entity/mob_kinds.h"
#include "entity/world_sim.h"
#include "platform/clock.h"
#include "platform/heap.h"
#include "render/renderer.h"

// The seed of the probe's level.
static const int64_t kProbeSeed = 20260101;

// What the probe was asked for, and the figures of the frames it times.
struct FrameProbe {
    ProbeOptions options;
    int64_t launchNanos;
    bool measuring;
    int64_t start;
    int64_t last;
    std::vector<double> millis;
    std::vector<int32_t> quads;
    std::vector<int32_t> chunks;
    std::vector<int32_t> tested;
    std::vector<double> cullWork, cullWait;
    bool oracleAsked;  // the frame after the figures counts the quads owning a pixel
};
static FrameProbe probe;

bool Probe_parseArgs(int argc, const char* const* argv)
{
    if (argc < 3 || strcmp(argv[1], "--bench-frames") != 0) return false;
    ProbeOptions* o = &probe.options;
    int seconds = atoi(argv[2]);
    o->frameSeconds = seconds > 0 ? (seconds < 3600 ? seconds : 3600) : 1;
    o->cull = 7;
    o->mobs = -1;
    o->geometry = -1;
    o->size = 1;
    for (int i = 3; i < argc; i++) {
        if (strcmp(argv[i], "--bench-at") == 0 && i + 5 < argc) {
            float v[5];
            for (int k = 0; k < 5; k++) {
                v[k] = strtof(argv[i + 1 + k], nullptr);
                if (!(v[k] > -1.0e6f && v[k] < 1.0e6f)) v[k] = 0.0f;  // NaN and the absurd
            }
            o->at = true;
            o->x = v[0];
            o->y = v[1];
            o->z = v[2];
            o->yaw = v[3];
            o->pitch = v[4];
            i += 5;
        } else if (strcmp(argv[i], "--bench-cull") == 0 && i + 1 < argc) {
            const char* what = argv[++i];
            o->cull = strcmp(what, "none") == 0     ? 0
                      : strcmp(what, "faces") == 0  ? 1
                      : strcmp(what, "hidden") == 0 ? 2
                      : strcmp(what, "chunks") == 0 ? 3
                      : strcmp(what, "quads") == 0  ? 5
                      : strcmp(what, "always") == 0 ? 15
                                                    : 7;
        } else if (strcmp(argv[i], "--bench-oracle") == 0) {
            o->oracle = true;
        } else if (strcmp(argv[i], "--bench-mobs") == 0 && i + 1 < argc) {
            int n = atoi(argv[++i]);
            o->mobs = n < 0 ? 0 : (n > 4096 ? 4096 : n);
        } else if (strcmp(argv[i], "--bench-geometry") == 0 && i + 1 < argc) {
            o->geometry = strcmp(argv[++i], "lists") == 0 ? 0 : 1;
        } else if (strcmp(argv[i], "--bench-size") == 0 && i + 1 < argc) {
            const char* size = argv[++i];
            o->size = strcmp(size, "small") == 0 ? 0 : (strcmp(size, "huge") == 0 ? 2 : 1);
        }
    }
    return true;
}

bool Probe_running()
{
    return probe.options.frameSeconds > 0;
}

const ProbeOptions* Probe_options()
{
    return &probe.options;
}

void Probe_markLaunch()
{
    probe.launchNanos = Clock_nanos();
}

void Probe_generateLevel(WorldSim* world, const LevelGenConfig* config)
{
    LevelGenConfig fixed = *config;
    fixed.fixedSeed = 1;
    fixed.seed = kProbeSeed;
    int size = 128 << probe.options.size;
    Level_generateNew(&world->level, size, size, 64, &fixed);
}

void Probe_setUpView(WorldSim* world)
{
    const ProbeOptions* o = &probe.options;
    Entity* eye = &world->player.e;
    eye->yRot = 45.0f;  // the fixed view: diagonally across the island
    eye->xRot = 15.0f;
    if (o->at) {
        Entity_setPos(eye, o->x, o->y, o->z);
        eye->yRot = o->yaw;
        eye->xRot = o->pitch;
    }
    Entity_beginTick(eye);  // the first frames interpolate from where it stands
    // The --bench-mobs crowd stands still, and no mob comes to join it.
    world->rules.mobsFrozen = o->mobs >= 0;
    if (o->mobs > 0) Probe_placeMobs(world, o->mobs);
}

template <typename T>
static T median(std::vector<T> v)
{
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Resident memory in MB (0 where it cannot be read).
static double residentMegabytes()
{
    return (double)Heap_residentBytes() / (1024.0 * 1024.0);
}

bool Probe_afterFrame(Renderer* renderer)
{
    FrameProbe* p = &probe;
    const int32_t seconds = p->options.frameSeconds;
    int64_t now = Clock_nanos();
    if (p->oracleAsked) {
        printf("quads_owning_pixels %d\n", Render_counts(renderer).quadsOwningPixels);
        fflush(stdout);
        return true;
    }
    if (!p->measuring) {
        if (!Render_allBuilt(renderer)) return false;
        printf("launch to fully drawn %.3f s\n", (double)(now - p->launchNanos) / 1.0e9);
        p->measuring = true;
        p->start = p->last = now;
        p->millis.reserve((size_t)seconds * 4096);
        p->quads.reserve((size_t)seconds * 4096);
        p->chunks.reserve((size_t)seconds * 4096);
        return false;
    }
    p->millis.push_back((double)(now - p->last) / 1.0e6);
    const RenderCounts counts = Render_counts(renderer);
    p->quads.push_back(counts.quadsDrawn);
    p->chunks.push_back(counts.chunksDrawn);
    p->tested.push_back(counts.quadsTested);
    p->cullWork.push_back((double)counts.cullWorkNanos / 1.0e6);
    p->cullWait.push_back((double)counts.cullWaitNanos / 1.0e6);
    p->last = now;
    if (now - p->start < (int64_t)seconds * 1000000000LL) return false;
    std::vector<double> sorted = p->millis;
    std::sort(sorted.begin(), sorted.end());
    size_t n = sorted.size();
    double p99 = n ? sorted[std::min(n - 1, (size_t)((double)n * 0.99))] : 0.0;
    printf("frames %zu\nmedian_ms %.3f\np99_ms %.3f\nfps %.1f\n", n, median(p->millis), p99,
           (double)n / (double)seconds);
    printf("quads_median %d\nchunks_drawn_median %d\nresident_mb %.1f\n", median(p->quads), median(p->chunks),
           residentMegabytes());
    // The per-quad step: quads it tested (those the chunks alone would draw), the
    // work on its threads and the frame's wait for it.
    printf("quads_tested_median %d\ncull_work_ms_median %.3f\ncull_wait_ms_median %.3f\n", median(p->tested),
           median(p->cullWork), median(p->cullWait));
    // Where the memory is: the heap in use and held by malloc, and the quads kept for every chunk.
    HeapUse heap = Heap_use();
    printf("heap_in_use_mb %.1f\nheap_held_mb %.1f\nquads_stored %ld\n", (double)heap.inUseBytes / 1048576.0,
           (double)heap.heldBytes / 1048576.0, (long)counts.quadsStored);
    fflush(stdout);
    if (p->options.oracle) {
        Render_countOwningQuads(renderer);
        p->oracleAsked = true;
        return false;
    }
    return true;
}

// Rows across the view, nearest first, a mob every 1.5 blocks along a row.
static const float kFirstRow = 5.0f;
static const float kRowStep = 1.5f;
static const float kSpacing = 1.5f;
// Each row spans 0.7 of its distance either side: inside the picture's edges.
static const float kHalfSpread = 0.7f;

static void standOnGround(Mob* m, float x, float z)
{
    Entity* e = &m->e;
    const float feet = (float)Level_getHighestTile(e->level, (int)std::floor(x), (int)std::floor(z));
    Entity_setPos(e, x, feet + e->bbHeight / 2.0f, z);
    e->y = feet + e->heightOffset;  // where a move onto the ground would put it
}

// Walking mid-stride (frozen), facing every way, a few zombies and skeletons
// in armour, the sheep in wool.
static void pose(Mob* m, int32_t i)
{
    Entity* e = &m->e;
    e->yRot = e->yBodyRot = (float)(i * 37 % 360);
    e->xRot = 0.0f;
    e->run = e->oRun = 1.0f;
    e->animStep = e->animStepO = (float)i * 0.7f;
    e->tickCount = i;
    m->helmet = i % 5 == 0;
    m->armor = i % 7 == 0;
    m->hasFur = 1;
    Entity_beginTick(e);
    e->yBodyRotO = e->yBodyRot;
}

void Probe_placeMobs(WorldSim* world, int32_t count)
{
    EntityTables* t = &world->entities;
    const Entity* eye = &world->player.e;
    const float yaw = eye->yRot * (float)M_PI / 180.0f;
    // Forward and to the right along the ground.
    const float fx = Math_sin(yaw), fz = -Math_cos(yaw);
    const float rx = Math_cos(yaw), rz = Math_sin(yaw);
    int32_t placed = 0;
    for (float d = kFirstRow; placed < count && t->mobCount < MOB_CAPACITY; d += kRowStep) {
        const int32_t across = (int32_t)(2.0f * kHalfSpread * d / kSpacing) + 1;
        for (int32_t k = 0; k < across && placed < count && t->mobCount < MOB_CAPACITY; k++) {
            const float side = ((float)k - (float)(across - 1) / 2.0f) * kSpacing;
            const float x = eye->x + fx * d + rx * side, z = eye->z + fz * d + rz * side;
            Mob* m = &t->mobs[t->mobCount];
            if (!Mob_create(m, placed % MOB_KIND_COUNT, world, x, eye->y, z)) break;
            m->e.ai = &m->ai;
            standOnGround(m, x, z);
            pose(m, placed);
            t->mobCount++;
            placed++;
        }
    }
}

// Chunk grid, dirty marking, the three-per-frame rebuild and distance-sorted
// drawing of the chunks.
#include "render/chunk_renderer.h"

#include "render/chunk_workers.h"
#include "render/quad_cull.h"
#include "render/sky.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <GL/glew.h>

#include "base/math_tables.h"
#include "entity/entity.h"
#include "mesh/anaglyph.h"
#include "mesh/block_shapes.h"
#include "mesh/face_groups.h"
#include "mesh/frustum.h"
#include "mesh/occlusion_image.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "render/tessellator_gl.h"
#include "render/textures.h"
#include "world/block.h"
#include "world/hit_result.h"
#include "world/level.h"

// Immediate drawing goes through the shared batch.

// Back-face slack in blocks. A list holds the groups facing an eye within
// kCompileMargin of where it was built; it is rebuilt in the background once the
// eye comes within kSoonMargin of a group it lacks, or has moved kDropMargin
// away from one it holds, and at once when a lacking group faces the eye
// (kNeedMargin absorbs rounding, so a face GL would draw is never left out).
static const float kCompileMargin = 1.0f;
static const float kSoonMargin = 0.5f;
static const float kDropMargin = 2.0f;
static const float kNeedMargin = 0.05f;
// Chunks being drawn are asked whether they are hidden every this many frames.
static const uint32_t kDrawnQueryPeriod = 4;
// Time the main thread spends a frame turning workers' geometry into lists.
static const int64_t kUploadBudgetNanos = 3000000;
// An eye moving further than this (squared) between frames has jumped.
static const float kJumpSq = 4.0f;
// Quads of the opaque pass after which it is flushed once: a software
// renderer rasterises the nearest chunks while the rest is still set up; a
// hardware driver only submits its commands earlier. (Flushing again every so
// many quads holds less of the frame at once, but where many far chunks are
// drawn the main thread then waits for the rasteriser.)
static const int kEarlyFlushQuads = 16384;
// What a quad submitted costs this thread on a software renderer (Mesa's
// llvmpipe: its vertex work is done here), and the frames the per-quad step
// rests when it cost more than that saved.
static const int64_t kQuadNanos = 340;
static const int32_t kQuadSkipFrames = 30;
// How far the view may turn (in its rotation's entries, about 3 degrees) and
// the eye move between frames (on each axis; walking at 20 frames a second
// and faster) for the last frame's hidden quads to stand for one frame. The
// run leaves out nothing off the window, behind the eye or turned away that
// such a frame could show.
static const float kLagTurn = 0.05f;
static const float kLagMove = 0.25f;
// Bounds of no quad at all.
static const AABB kNoBounds = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
// Quads of a chunk in buffers drawn by one call: their indices fit 16 bits.
static const int kQuadsPerDraw = 16384;

static void endQuadStep(ChunkRenderer* r);

// ---- Chunks ----

void Chunk_init(Chunk* c, Level* level, int x0, int y0, int z0, int x1, int y1, int z1)
{
    c->level = level;
    c->x0 = x0;
    c->y0 = y0;
    c->z0 = z0;
    c->x1 = x1;
    c->y1 = y1;
    c->z1 = z1;
    c->box = AABB{(float)x0, (float)y0, (float)z0, (float)x1, (float)y1, (float)z1};
    c->bounds[0] = c->bounds[1] = c->content = kNoBounds;
    c->originX = x0;
    c->originY = y0;
    c->originZ = z0;
    c->dirty = 0;
    c->generation = 0;
    c->building = 0;
    c->built = 0;
    c->waiting = 0;
    c->visible = 0;
    c->skipPass[0] = c->skipPass[1] = 1;
    c->dirtiedTime = Clock_millis();
    c->lists = glGenLists(2);
    c->buffers[0] = c->buffers[1] = 0;
    c->inBuffers = 0;
    for (int pass = 0; pass < 2; pass++) {
        for (int g = 0; g < 6; g++) c->groupPlane[pass][g] = 0.0f;
        c->groups[pass] = FACE_GROUP_ALL;
        c->quads[pass] = 0;
    }
    c->query = 0;
    if (glGenQueries) glGenQueries(1, &c->query);
    c->queryPending = 0;
    c->queryDone = 0;
    c->querySamples = 0;
    c->answeredBy = -1;
    c->occluded = 0;
    c->wasVisible = 0;
    c->askNow = 0;
    c->drawn = 0;
    c->tileOpaque = nullptr;
    c->quadBoxes = nullptr;
    c->quadBoxCount = 0;
    c->occluders = 0;
    c->keptIndices = nullptr;
    c->keptQuads = -1;
    for (int slot = 0; slot < 2; slot++) {
        c->runIndices[slot] = nullptr;
        c->runCapacity[slot] = 0;
        c->runKept[slot] = -1;
        c->runIndex[slot] = -1;
        c->runStamp[slot] = 0;
    }
    c->stamp = 0;
}

// The boxes of the opaque pass's quads, for the per-quad step (none when
// no memory can be had: the chunk is then drawn whole).
static void keepQuadBoxes(Chunk* c, const float* positions, const float* texCoords, int quads)
{
    c->quadBoxCount = 0;
    c->occluders = 0;
    if (quads <= 0) return;
    QuadBox* boxes = (QuadBox*)realloc(c->quadBoxes, sizeof(QuadBox) * (size_t)quads);
    if (!boxes) return;
    c->quadBoxes = boxes;
    const float origin[3] = {(float)c->x0, (float)c->y0, (float)c->z0};
    QuadBox_measureArrays(positions, texCoords, quads, origin, c->tileOpaque, boxes);
    int occluders = 0;
    for (int k = 0; k < quads; k++) occluders += boxes[k].occludes;
    c->occluders = occluders;
    c->quadBoxCount = quads;
}

void Chunk_setDirty(Chunk* c)
{
    c->dirty = 1;
    c->waiting = 0;
    c->generation++;
    c->dirtiedTime = Clock_millis();
}

float Chunk_distanceSq(const Chunk* c, const Entity* player)
{
    float dx = player->x - (float)c->originX;
    float dy = player->y - (float)c->originY;
    float dz = player->z - (float)c->originZ;
    return dx * dx + dy * dy + dz * dz;
}

// Fills a pass's buffer object with n vertices: their positions, then texture
// coordinates, then colours, each a block of its own.
static void fillBuffer(Chunk* c, int pass, const float* positions, const float* texCoords, const float* colors, int n)
{
    if (!c->buffers[pass]) glGenBuffers(1, &c->buffers[pass]);
    glBindBuffer(GL_ARRAY_BUFFER, c->buffers[pass]);
    const size_t v = (size_t)n;
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(v * 32), nullptr, GL_STATIC_DRAW);
    if (n > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)(v * 12), positions);
        glBufferSubData(GL_ARRAY_BUFFER, (GLintptr)(v * 12), (GLsizeiptr)(v * 8), texCoords);
        glBufferSubData(GL_ARRAY_BUFFER, (GLintptr)(v * 20), (GLsizeiptr)(v * 12), colors);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Chunk_rebuild(Chunk* c, Tessellator* compiler, float eyeX, float eyeY, float eyeZ, bool backFaces)
{
    c->stamp++;
    c->built = 1;
    c->waiting = 0;
    c->skipPass[0] = c->skipPass[1] = 1;
    bool layerOneSeen = false;
    for (int pass = 0; pass < 2; pass++) {
        if (!c->inBuffers) glNewList(c->lists + (uint32_t)pass, GL_COMPILE);
        Tessellator_begin(compiler);
        bool other = false;
        bool emitted =
            BlockShapes_tessellateRange(c->level, compiler, c->x0, c->y0, c->z0, c->x1, c->y1, c->z1, pass, &other);
        // The quads stay in the order they were made, so what is drawn is what
        // the whole list draws with back faces culled.
        const float eye[3] = {eyeX, eyeY, eyeZ};
        unsigned groups = 0;
        c->quads[pass] = Chunk_keepFacing(compiler, c->groupPlane[pass], &c->bounds[pass], eye, backFaces, &groups);
        c->groups[pass] = (uint8_t)groups;
        if (c->inBuffers) {
            if (pass == 0) keepQuadBoxes(c, compiler->vertexBuffer, compiler->texCoordBuffer, c->quads[0]);
            fillBuffer(c, pass, compiler->vertexBuffer, compiler->texCoordBuffer, compiler->colorBuffer,
                       compiler->vertices);
            Tessellator_clear(compiler);
        } else {
            Tessellator_end(compiler);
            glEndList();
        }
        if (emitted) c->skipPass[pass] = 0;
        if (pass == 0) {
            layerOneSeen = other;
            // Without a translucent block the old pass-1 list stays untouched and skipped.
            if (!layerOneSeen) break;
        }
    }
    Chunk_updateContent(c);
}

int Chunk_keepFacing(Tessellator* t, float planes[6], AABB* bounds, const float eye[3], bool backFaces,
                     unsigned* groups)
{
    FaceGroups_measure(t, planes);
    *bounds = Chunk_bounds(t->vertexBuffer, t->vertices);
    *groups = backFaces ? FaceGroups_facing(planes, eye[0], eye[1], eye[2], kCompileMargin) : (unsigned)FACE_GROUP_ALL;
    return FaceGroups_keep(t, *groups);
}

AABB Chunk_bounds(const float* positions, int vertices)
{
    if (vertices <= 0) return kNoBounds;
    AABB b{positions[0], positions[1], positions[2], positions[0], positions[1], positions[2]};
    for (int i = 1; i < vertices; i++) {
        const float* p = &positions[i * 3];
        b.x0 = std::min(b.x0, p[0]), b.y0 = std::min(b.y0, p[1]), b.z0 = std::min(b.z0, p[2]);
        b.x1 = std::max(b.x1, p[0]), b.y1 = std::max(b.y1, p[1]), b.z1 = std::max(b.z1, p[2]);
    }
    return b;
}

static bool hasBounds(const AABB& b)
{
    return b.x0 <= b.x1;
}

void Chunk_updateContent(Chunk* c)
{
    AABB u = kNoBounds;
    for (int pass = 0; pass < 2; pass++) {
        const AABB& b = c->bounds[pass];
        if (c->skipPass[pass] || !hasBounds(b)) continue;
        if (!hasBounds(u)) {
            u = b;
            continue;
        }
        u = AABB{std::min(u.x0, b.x0), std::min(u.y0, b.y0), std::min(u.z0, b.z0),
                 std::max(u.x1, b.x1), std::max(u.y1, b.y1), std::max(u.z1, b.z1)};
    }
    c->content = u;
}

const AABB* Chunk_cullBox(const Chunk* c)
{
    // A chunk waiting for a rebuild may soon hold blocks anywhere in it.
    if (c->dirty || c->building || !hasBounds(c->content)) return &c->box;
    return &c->content;
}

unsigned Chunk_groupsFacing(const Chunk* c, int pass, float x, float y, float z, float margin)
{
    return FaceGroups_facing(c->groupPlane[pass], x, y, z, margin);
}

void Chunk_upload(Chunk* c, const ChunkGeometry* g)
{
    c->stamp++;
    c->built = 1;
    c->skipPass[0] = 1;
    for (int pass = 0; pass < 2; pass++) {
        // Without a translucent block the old pass-1 list stays untouched and skipped.
        if (pass == 1 && !g->layerOneSeen) {
            c->skipPass[1] = 1;
            break;
        }
        int n = g->vertices[pass];
        if (c->inBuffers) {
            const float* data = g->data[pass];
            if (pass == 0) keepQuadBoxes(c, data, data + n * 3, n / 4);
            fillBuffer(c, pass, data, data + n * 3, data + n * 5, n);
        } else {
            glNewList(c->lists + (uint32_t)pass, GL_COMPILE);
        }
        if (n > 0 && !c->inBuffers) {
            const float* data = g->data[pass];
            glVertexPointer(3, GL_FLOAT, 0, data);
            glTexCoordPointer(2, GL_FLOAT, 0, data + n * 3);
            glColorPointer(3, GL_FLOAT, 0, data + n * 5);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glEnableClientState(GL_COLOR_ARRAY);
            glDrawArrays(GL_QUADS, 0, n);
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisableClientState(GL_COLOR_ARRAY);
        }
        if (!c->inBuffers) glEndList();
        c->skipPass[pass] = g->emitted[pass] ? 0 : 1;
        memcpy(c->groupPlane[pass], g->groupPlane[pass], sizeof c->groupPlane[pass]);
        c->bounds[pass] = g->bounds[pass];
        c->groups[pass] = g->groups[pass];
        c->quads[pass] = n / 4;
    }
    Chunk_updateContent(c);
}

// This frame's indices of the quads that may show draw the pass (from
// memory: no index buffer bound).
static bool drawsKept(const Chunk* c, int pass)
{
    return c->inBuffers && pass == 0 && c->keptQuads >= 0 && c->quads[0] <= kQuadsPerDraw;
}

void Chunk_render(const Chunk* c, int pass)
{
    if (!c->inBuffers) {
        glCallList(c->lists + (uint32_t)pass);
        return;
    }
    const int quads = c->quads[pass];
    if (quads <= 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, c->buffers[pass]);
    const size_t n = (size_t)quads * 4;
    if (drawsKept(c, pass)) {
        // Only the quads that may show, in their order, from this frame's indices.
        if (c->keptQuads == 0) return;
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glTexCoordPointer(2, GL_FLOAT, 0, (const void*)(n * 12));
        glColorPointer(3, GL_FLOAT, 0, (const void*)(n * 20));
        glDrawRangeElements(GL_TRIANGLES, 0, (GLuint)(quads * 4 - 1), c->keptQuads * 6, GL_UNSIGNED_SHORT,
                            c->keptIndices);
        return;
    }
    for (int first = 0; first < quads; first += kQuadsPerDraw) {
        int count = std::min(kQuadsPerDraw, quads - first);
        size_t v = (size_t)first * 4;
        glVertexPointer(3, GL_FLOAT, 0, (const void*)(v * 12));
        glTexCoordPointer(2, GL_FLOAT, 0, (const void*)(n * 12 + v * 8));
        glColorPointer(3, GL_FLOAT, 0, (const void*)(n * 20 + v * 12));
        glDrawRangeElements(GL_TRIANGLES, 0, (GLuint)(count * 4 - 1), count * 6, GL_UNSIGNED_SHORT, nullptr);
    }
}

// ---- Sorting ----

int Chunk_compareDirtyOrder(const Chunk* a, const Chunk* b, const Entity* player)
{
    // Taken from the end of the list: the visible and nearest chunks go last.
    if (a->visible && !b->visible) return 1;
    if (!a->visible && b->visible) return -1;
    return Chunk_distanceSq(a, player) < Chunk_distanceSq(b, player) ? 1 : -1;
}

int Chunk_compareDistance(const Chunk* a, const Chunk* b, const Entity* player)
{
    return Chunk_distanceSq(a, player) >= Chunk_distanceSq(b, player) ? 1 : -1;
}

static void mergeSort(Chunk** src, Chunk** dest, int low, int high, ChunkComparator cmp, const Entity* player)
{
    int length = high - low;
    if (length < 7) {
        for (int i = low; i < high; i++) {
            for (int j = i; j > low && cmp(dest[j - 1], dest[j], player) > 0; j--) std::swap(dest[j - 1], dest[j]);
        }
        return;
    }
    int mid = (low + high) / 2;
    mergeSort(dest, src, low, mid, cmp, player);
    mergeSort(dest, src, mid, high, cmp, player);
    if (cmp(src[mid - 1], src[mid], player) <= 0) {
        memcpy(dest + low, src + low, sizeof(Chunk*) * (size_t)length);
        return;
    }
    for (int i = low, p = low, q = mid; i < high; i++) {
        if (q >= high || (p < mid && cmp(src[p], src[q], player) <= 0)) dest[i] = src[p++];
        else dest[i] = src[q++];
    }
}

void Sort_chunks(Chunk** array, int count, ChunkComparator cmp, const Entity* player, Chunk** scratch)
{
    if (count < 2) return;
    memcpy(scratch, array, sizeof(Chunk*) * (size_t)count);
    mergeSort(scratch, array, 0, count, cmp, player);
}

// ---- Dirty marking ----

void ChunkRenderer_setDirty(ChunkRenderer* r, int x0, int y0, int z0, int x1, int y1, int z1)
{
    x0 = std::max(x0 / 16, 0);
    y0 = std::max(y0 / 16, 0);
    z0 = std::max(z0 / 16, 0);
    x1 = std::min(x1 / 16, r->xChunks - 1);
    y1 = std::min(y1 / 16, r->yChunks - 1);
    z1 = std::min(z1 / 16, r->zChunks - 1);
    for (int cx = x0; cx <= x1; cx++) {
        for (int cy = y0; cy <= y1; cy++) {
            for (int cz = z0; cz <= z1; cz++) {
                Chunk* c = &r->chunks[(cy * r->xChunks + cx) * r->zChunks + cz];
                if (c->dirty) continue;
                Chunk_setDirty(c);
                r->dirtyChunks[r->dirtyCount++] = c;
            }
        }
    }
}

void ChunkRenderer_tileChanged(ChunkRenderer* r, int x, int y, int z)
{
    ChunkRenderer_setDirty(r, x - 1, y - 1, z - 1, x + 1, y + 1, z + 1);
}

void ChunkRenderer_lightColumnChanged(ChunkRenderer* r, int x, int z, int y0, int y1)
{
    ChunkRenderer_setDirty(r, x - 1, y0 - 1, z - 1, x + 1, y1 + 1, z + 1);
}

void ChunkRenderer_allChanged(ChunkRenderer* r)
{
    ChunkRenderer_setDirty(r, 0, 0, 0, r->level->width, r->level->depth, r->level->height);
}

static void onTileChanged(void* r, int x, int y, int z)
{
    ChunkRenderer_tileChanged((ChunkRenderer*)r, x, y, z);
}

static void onLightColumnChanged(void* r, int x, int z, int y0, int y1)
{
    ChunkRenderer_lightColumnChanged((ChunkRenderer*)r, x, z, y0, y1);
}

static void onAllChanged(void* r)
{
    ChunkRenderer_allChanged((ChunkRenderer*)r);
}

// ---- Set-up ----

// Which tiles of the terrain atlas have no clear pixel: faces from them hide
// what is behind them (the alpha test drops clear pixels). Without the
// texture's pixels no tile counts.
static void measureOpaqueTiles(ChunkRenderer* r)
{
    memset(r->tileOpaque, 0, sizeof r->tileOpaque);
    if (r->terrainTexture <= 0) return;
    GLint bound = 0, packAlignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glBindTexture(GL_TEXTURE_2D, (GLuint)r->terrainTexture);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> rgba;
    if (w >= 16 && h >= 16 && w % 16 == 0 && h % 16 == 0) {
        rgba.resize((size_t)w * (size_t)h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    }
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    if (rgba.empty()) return;
    const int tw = w / 16, th = h / 16;
    for (int tile = 0; tile < 256; tile++) {
        int tx = tile % 16, ty = tile / 16;
        bool opaque = true;
        for (int y = ty * th; y < (ty + 1) * th && opaque; y++) {
            for (int x = tx * tw; x < (tx + 1) * tw && opaque; x++) opaque = rgba[((size_t)y * w + x) * 4 + 3] != 0;
        }
        r->tileOpaque[tile] = opaque ? 1 : 0;
    }
}

void ChunkRenderer_init(ChunkRenderer* r, Level* level, int terrainTexture)
{
    memset(r, 0, sizeof *r);
    r->xChunks = level->width / 16;
    r->yChunks = level->depth / 16;
    r->zChunks = level->height / 16;
    r->chunkCount = r->xChunks * r->yChunks * r->zChunks;
    int n = std::max(r->chunkCount, 1);
    r->level = level;
    r->terrainTexture = terrainTexture;
    r->listener.renderer = r;
    r->listener.tileChanged = onTileChanged;
    r->listener.lightColumnChanged = onLightColumnChanged;
    r->listener.allChanged = onAllChanged;
    level->renderer = &r->listener;
    r->chunks = (Chunk*)calloc((size_t)n, sizeof(Chunk));
    r->sortedChunks = (Chunk**)calloc((size_t)n, sizeof(Chunk*));
    r->dirtyChunks = (Chunk**)calloc((size_t)n, sizeof(Chunk*));
    r->sortScratch = (Chunk**)calloc((size_t)n, sizeof(Chunk*));
    r->compiler = (Tessellator*)calloc(1, sizeof(Tessellator));
    if (!r->chunks || !r->sortedChunks || !r->dirtyChunks || !r->sortScratch || !r->compiler) {
        fprintf(stderr, "Failed to allocate chunks\n");
        exit(1);
    }
    for (int cx = 0; cx < r->xChunks; cx++) {
        for (int cy = 0; cy < r->yChunks; cy++) {
            for (int cz = 0; cz < r->zChunks; cz++) {
                Chunk* c = &r->chunks[(cy * r->xChunks + cx) * r->zChunks + cz];
                Chunk_init(c, level, cx * 16, cy * 16, cz * 16, std::min(level->width, cx * 16 + 16),
                           std::min(level->depth, cy * 16 + 16), std::min(level->height, cz * 16 + 16));
                r->sortedChunks[cx + r->xChunks * (cy + cz * r->yChunks)] = c;
            }
        }
    }
    measureOpaqueTiles(r);
    for (int i = 0; i < r->chunkCount; i++) r->chunks[i].tileOpaque = r->tileOpaque;
    r->cullBackFaces = true;
    r->cullQuads = true;
    r->quadsOwningPixels = -1;
    r->cullThreads = std::max(Thread_usableCores() - 1, 1);
    QuadTrial_init(&r->quadTrial);
    r->quadsBesideFrame = true;
    r->quadRunStill = false;
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    r->depthBits = depthBits > 0 ? depthBits : 16;
    // Occlusion queries are OpenGL 1.5: without them every chunk in view is drawn.
    r->cullHidden = glGenQueries && glBeginQuery && glEndQuery && glGetQueryObjectuiv;
    r->workerThreads = ChunkWorkers_defaultThreads();
    r->lastSortX = r->lastSortY = r->lastSortZ = -9999.0f;
    r->lists = glGenLists(2);
    Sky_compileOutsideLists(r);
    r->cloudTicks = 0;
    r->cloudsTexture = (int32_t)Textures_get("resources/clouds.png");
    r->useBuffers = false;
    r->quadIndices = 0;
    ChunkRenderer_setBuffers(r, true);
    ChunkRenderer_setDirty(r, 0, 0, 0, level->width, level->depth, level->height);
}

void ChunkRenderer_setBuffers(ChunkRenderer* r, bool buffers)
{
    endQuadStep(r);
    buffers = buffers && glGenBuffers && glBindBuffer && glBufferData && glBufferSubData && glDrawRangeElements;
    if (buffers && !r->quadIndices) {
        // Every quad has four vertices of its own: one index list serves them all.
        std::vector<uint16_t> indices(kQuadsPerDraw * 6);
        for (int q = 0; q < kQuadsPerDraw; q++) {
            uint16_t a = (uint16_t)(q * 4);
            uint16_t* i = &indices[q * 6];
            i[0] = a, i[1] = (uint16_t)(a + 1), i[2] = (uint16_t)(a + 3);
            i[3] = (uint16_t)(a + 1), i[4] = (uint16_t)(a + 2), i[5] = (uint16_t)(a + 3);
        }
        glGenBuffers(1, &r->quadIndices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->quadIndices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * sizeof indices[0]), indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    r->useBuffers = buffers;
    for (int i = 0; i < r->chunkCount; i++) {
        Chunk* c = &r->chunks[i];
        if (c->inBuffers == (uint8_t)buffers) continue;
        // Nothing of the other kind is drawn until the chunk is rebuilt.
        c->inBuffers = (uint8_t)buffers;
        c->built = 0;
        c->skipPass[0] = c->skipPass[1] = 1;
        c->quads[0] = c->quads[1] = 0;
        c->stamp++;
    }
    ChunkRenderer_setDirty(r, 0, 0, 0, r->level->width, r->level->depth, r->level->height);
}

void ChunkRenderer_destroy(ChunkRenderer* r)
{
    ChunkWorkers_stop(r->workers);
    QuadCull_stop(r->quadCull);
    free(r->quadRunChunks[0]);
    free(r->quadRunChunks[1]);
    for (int i = 0; i < r->chunkCount; i++) {
        free(r->chunks[i].quadBoxes);
        free(r->chunks[i].runIndices[0]);
        free(r->chunks[i].runIndices[1]);
        glDeleteLists(r->chunks[i].lists, 2);
        for (uint32_t& b : r->chunks[i].buffers)
            if (b) glDeleteBuffers(1, &b);
        if (r->chunks[i].query) glDeleteQueries(1, &r->chunks[i].query);
    }
    if (r->lists) glDeleteLists(r->lists, 2);
    if (r->quadIndices) glDeleteBuffers(1, &r->quadIndices);
    free(r->chunks);
    free(r->sortedChunks);
    free(r->dirtyChunks);
    free(r->sortScratch);
    free(r->compiler);
    if (r->level && r->level->renderer == &r->listener) r->level->renderer = nullptr;
    memset(r, 0, sizeof *r);
}

// ---- Per frame ----

void ChunkRenderer_beginFrame(ChunkRenderer* r, float x, float y, float z, bool askHidden)
{
    // A jump of the eye (a respawn, a new place) makes what hid what last
    // frame meaningless: everything in view is drawn again and asked anew.
    float jx = x - r->eyeX, jy = y - r->eyeY, jz = z - r->eyeZ;
    bool jumped = jx * jx + jy * jy + jz * jz > kJumpSq;
    r->eyeX = x;
    r->eyeY = y;
    r->eyeZ = z;
    r->askHidden = askHidden;
    r->quadsDrawn = 0;
    r->chunksDrawn = 0;
    r->quadsTested = 0;
    r->occludersDrawn = 0;
    r->cullWorkNanos = 0;
    r->cullWaitNanos = 0;
    // The run beside the last frame ends before any list changes.
    endQuadStep(r);
    if (jumped) r->quadRunUsable = false;
    for (int i = 0; i < r->chunkCount; i++) {
        Chunk* c = &r->chunks[i];
        c->drawn = 0;
        c->queryDone = 0;
        c->keptQuads = -1;
        if (!c->queryPending) continue;
        // Never waits: an answer not there yet is taken a frame later.
        GLuint available = 0;
        glGetQueryObjectuiv(c->query, GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available) continue;
        GLuint samples = 0;
        glGetQueryObjectuiv(c->query, GL_QUERY_RESULT, &samples);
        c->queryPending = 0;
        c->queryDone = 1;
        c->querySamples = samples;
    }
    for (int i = 0; i < r->chunkCount; i++) {
        Chunk* c = &r->chunks[i];
        if (!r->cullHidden || !askHidden || jumped) {
            c->occluded = 0;
            c->answeredBy = -1;
            c->askNow = 1;
            continue;
        }
        if (c->answeredBy < 0) continue;
        const Chunk* asked = &r->chunks[c->answeredBy];
        // An answer still on its way draws the chunk meanwhile.
        c->occluded = asked->queryDone && asked->querySamples == 0;
        // Seen as one of a group: perhaps only another one shows, so it is
        // asked on its own at once instead of in its turn.
        if (!c->occluded && asked != c) c->askNow = 1;
        c->answeredBy = -1;
    }
}

void ChunkRenderer_cull(ChunkRenderer* r, const Frustum* frustum)
{
    for (int i = 0; i < r->chunkCount; i++) {
        Chunk* c = &r->chunks[i];
        c->visible = Frustum_isVisible(frustum, Chunk_cullBox(c)) ? 1 : 0;
        // Just come into view: drawn without waiting for a query.
        if (c->visible && !c->wasVisible) c->occluded = 0, c->askNow = 1;
        c->wasVisible = c->visible;
    }
}

// The figures of the run whose results the frame draws.
static void showRunCounts(ChunkRenderer* r, const QuadCullCounts* counts)
{
    r->quadsTested = counts->tested;
    r->occludersDrawn = counts->occluders;
    r->cullWorkNanos = counts->workNanos;
}

// The last run was for a window of this size and this projection.
static bool sameFrustumAsLastRun(const ChunkRenderer* r, const QuadCullView* v)
{
    return v->width == r->quadRunWidth && v->height == r->quadRunHeight &&
           memcmp(v->proj, r->quadRunProj, sizeof v->proj) == 0;
}

// ...and for this very camera.
static bool sameAsLastRun(const ChunkRenderer* r, const QuadCullView* v)
{
    return sameFrustumAsLastRun(r, v) && memcmp(v->mv, r->quadRunMv, sizeof v->mv) == 0 &&
           memcmp(v->eye, r->quadRunEye, sizeof v->eye) == 0;
}

// The last run's camera is near enough to this one's that what it found
// may stand for a frame: quads it left out that this view shows are drawn
// by the next frame, from this frame's run. (Further turns, a zoom or a new
// window size wait for their own run; after a still run, any change does.)
static bool nearLastRun(const ChunkRenderer* r, const QuadCullView* v)
{
    if (r->quadRunStill) return sameAsLastRun(r, v);
    if (!sameFrustumAsLastRun(r, v)) return false;
    // The view's turn (its rotation's entries) and the eye's move.
    for (int col = 0; col < 3; col++) {
        for (int row = 0; row < 3; row++) {
            if (std::fabs(v->mv[col * 4 + row] - r->quadRunMv[col * 4 + row]) > kLagTurn) return false;
        }
    }
    for (int a = 0; a < 3; a++) {
        if (std::fabs(v->eye[a] - r->quadRunEye[a]) > kLagMove) return false;
    }
    return true;
}

// The step for this frame; false when it rested or had nothing to do.
static bool runQuadStep(ChunkRenderer* r)
{
    const bool usable = r->quadRunUsable;
    r->quadRunUsable = false;
    if (r->quadSkipFrames > 0) {
        r->quadSkipFrames--;
        return false;
    }
    if (r->quadRunCapacity < r->chunkCount) {
        for (Chunk**& list : r->quadRunChunks) {
            Chunk** grown = (Chunk**)realloc(list, sizeof(Chunk*) * (size_t)r->chunkCount);
            if (!grown) return false;
            list = grown;
        }
        r->quadRunCapacity = r->chunkCount;
    }
    const int last = r->quadSlot, slot = 1 - last;
    Chunk** drawn = r->quadRunChunks[slot];
    int count = 0;
    for (int i = 0; i < r->chunkCount; i++) {
        Chunk* c = r->sortedChunks[i];
        c->runIndex[slot] = -1;
        if (!c->visible || c->skipPass[0] || c->occluded || c->quads[0] == 0 || !c->inBuffers) continue;
        drawn[count++] = c;
    }
    if (count == 0) return false;
    QuadCullView view;
    glGetFloatv(GL_PROJECTION_MATRIX, view.proj);
    glGetFloatv(GL_MODELVIEW_MATRIX, view.mv);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    view.width = viewport[2];
    view.height = viewport[3];
    // The near plane from the projection: m22 = (f + n) / (n - f), m32 = 2fn / (n - f).
    const float a = view.proj[10], b = view.proj[14];
    view.nearW = b / (a - 1.0f);
    view.depthBits = r->depthBits;
    view.eye[0] = r->eyeX, view.eye[1] = r->eyeY, view.eye[2] = r->eyeZ;
    GLint cullMode = GL_BACK, frontFace = GL_CCW;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    view.backFacesCulled = glIsEnabled(GL_CULL_FACE) && cullMode == GL_BACK && frontFace == GL_CCW;
    // The next frame may draw from this run (nearLastRun). With the same
    // camera as the last run's it most likely has the same again: then the
    // run leaves out all this camera cannot see, and a next frame that
    // moves waits for its own run.
    const bool still = usable && sameAsLastRun(r, &view);
    const bool lagging = r->quadsBesideFrame && r->cullThreads > 0 && !still;
    view.lagTurn = lagging ? kLagTurn : 0.0f;
    view.lagMove = lagging ? kLagMove : 0.0f;
    if (!(view.nearW > 0.0f) || view.proj[11] != -1.0f || view.proj[15] != 0.0f) return false;  // not a plain perspective
    if (!r->quadCull) r->quadCull = QuadCull_start(r->cullThreads);
    // From the last run where it may stand for this frame: the chunks it
    // tested whose lists are still those it saw.
    const bool lagged = usable && r->quadsBesideFrame && r->askHidden && r->cullThreads > 0 && nearLastRun(r, &view);
    r->quadRunStill = still;
    if (lagged) {
        showRunCounts(r, &r->quadRunCounts);
        for (int i = 0; i < count; i++) {
            Chunk* c = drawn[i];
            if (c->runIndex[last] < 0 || c->runStamp[last] != c->stamp || c->runKept[last] < 0) continue;
            c->keptQuads = c->runKept[last];
            c->keptIndices = c->runIndices[last];
        }
    }
    for (int i = 0; i < count; i++) {
        drawn[i]->runIndex[slot] = i;
        drawn[i]->runStamp[slot] = drawn[i]->stamp;
    }
    // Beside the frame, or tested while the opaque pass draws the chunks
    // already done.
    QuadCull_begin(r->quadCull, &view, drawn, count, slot, lagged);
    r->quadSlot = slot;
    r->quadRunLive = true;
    r->quadRunWaited = !lagged;
    r->quadRunUsable = r->askHidden;
    memcpy(r->quadRunMv, view.mv, sizeof view.mv);
    memcpy(r->quadRunEye, view.eye, sizeof view.eye);
    memcpy(r->quadRunProj, view.proj, sizeof view.proj);
    r->quadRunWidth = view.width;
    r->quadRunHeight = view.height;
    return true;
}

// After the opaque pass that waited for the run, or before the next frame's
// lists change: what it found, and whether the step rests.
static void endQuadStep(ChunkRenderer* r)
{
    if (!r->quadRunLive) return;
    r->quadRunLive = false;
    QuadCullCounts counts = QuadCull_end(r->quadCull);
    // Waiting longer than drawing the quads left out would have taken (cores
    // busy elsewhere, or a driver that draws quads cheaply), twice running
    // (the first run after a rest wakes the pool cold): the next frames draw
    // everything, and the step is tried again after them.
    // (A run that leaves nothing out never pays.)
    const int64_t saved = (int64_t)(counts.tested - counts.kept) * kQuadNanos;
    r->quadMisses = counts.waitNanos >= saved ? r->quadMisses + 1 : 0;
    if (r->quadsOnlyWhenPaying && r->quadMisses >= 2) {
        r->quadSkipFrames = kQuadSkipFrames;
        r->quadMisses = 0;
        r->quadRunUsable = false;
    }
    r->quadRunCounts = counts;
    if (r->quadRunWaited) showRunCounts(r, &counts);
    r->cullWaitNanos += counts.waitNanos;
}

void ChunkRenderer_cullQuads(ChunkRenderer* r)
{
    if (!r->cullQuads || !r->useBuffers) return;
    // Weighed on the whole frame too, where it may rest at all.
    const bool wanted = !r->quadsOnlyWhenPaying || QuadTrial_frame(&r->quadTrial, Clock_nanos());
    const bool ran = wanted && runQuadStep(r);
    if (r->quadsOnlyWhenPaying) QuadTrial_ran(&r->quadTrial, ran);
}

int ChunkRenderer_updateFaceGroups(ChunkRenderer* r)
{
    endQuadStep(r);  // its lists may change
    if (!r->cullBackFaces) return 0;
    int rebuilt = 0;
    const float x = r->eyeX, y = r->eyeY, z = r->eyeZ;
    for (int i = 0; i < r->chunkCount; i++) {
        Chunk* c = &r->chunks[i];
        if (!c->visible) continue;
        unsigned lacking = 0, soon = 0, spare = 0;
        for (int pass = 0; pass < 2; pass++) {
            if (c->skipPass[pass]) continue;
            unsigned held = c->groups[pass];
            lacking |= Chunk_groupsFacing(c, pass, x, y, z, kNeedMargin) & ~held;
            soon |= Chunk_groupsFacing(c, pass, x, y, z, kSoonMargin) & ~held;
            spare |= held & ~Chunk_groupsFacing(c, pass, x, y, z, kDropMargin);
        }
        if (lacking) {
            // A dirty chunk stays listed (and marked) for its own rebuild.
            Chunk_rebuild(c, r->compiler, x, y, z, true);
            rebuilt++;
        } else if ((soon || spare) && !c->dirty) {
            Chunk_setDirty(c);
            r->dirtyChunks[r->dirtyCount++] = c;
        }
    }
    return rebuilt;
}

// Takes what the workers finished, in the order handed out, for up to
// `budgetNanos` (every one with wait set). Returns how many got lists.
static int takeFinished(ChunkRenderer* r, int64_t budgetNanos, bool wait)
{
    if (!r->workers) return 0;
    int64_t start = Clock_nanos();
    int uploaded = 0;
    while (const ChunkGeometry* g = ChunkWorkers_next(r->workers, wait)) {
        Chunk* c = g->chunk;
        c->building = 0;
        r->buildingCount--;
        // Made dirty since the copy was taken: it is listed again and this
        // geometry is older than the level.
        if (g->generation != c->generation) continue;
        Chunk_upload(c, g);
        uploaded++;
        if (!wait && Clock_nanos() - start > budgetNanos) break;
    }
    return uploaded;
}

// Removes a chunk from the dirty list, keeping the order of the others (the
// chunks taken are at or near the end).
static void takeOut(ChunkRenderer* r, Chunk* c)
{
    for (int i = r->dirtyCount - 1; i >= 0; i--) {
        if (r->dirtyChunks[i] != c) continue;
        memmove(&r->dirtyChunks[i], &r->dirtyChunks[i + 1], sizeof(Chunk*) * (size_t)(r->dirtyCount - 1 - i));
        r->dirtyCount--;
        return;
    }
}

// Whether a chunk's pixels may be on screen this frame: in the frustum and not
// known to be hidden (a chunk with no geometry is never asked, so it may show).
static bool mayShow(const Chunk* c)
{
    return c->visible && !(c->occluded && !(c->skipPass[0] && c->skipPass[1]));
}

// Hands the last dirty chunks of the list (the nearest visible ones once
// sorted) to idle workers.
static void dispatch(ChunkRenderer* r)
{
    if (r->workerThreads <= 0 || r->dirtyCount == 0) return;
    if (!r->workers) r->workers = ChunkWorkers_start(r->workerThreads);
    if (!ChunkWorkers_idle(r->workers)) return;
    Chunk* batch[CHUNK_BATCH];
    uint32_t generations[CHUNK_BATCH];
    int n = 0;
    for (int i = r->dirtyCount - 1; i >= 0 && n < (int)CHUNK_BATCH; i--) {
        if (r->dirtyChunks[i]->waiting) continue;
        batch[n] = r->dirtyChunks[i];
        generations[n] = batch[n]->generation;
        n++;
    }
    if (n == 0) return;
    if (!ChunkWorkers_submit(r->workers, r->level, batch, generations, n, r->eyeX, r->eyeY, r->eyeZ,
                             r->cullBackFaces)) {
        return;  // no memory for the copy: this thread keeps rebuilding three a frame
    }
    for (int i = 0; i < n; i++) {
        takeOut(r, batch[i]);
        batch[i]->dirty = 0;
        batch[i]->building = 1;
    }
    r->buildingCount += n;
}

void ChunkRenderer_buildAll(ChunkRenderer* r, float eyeX, float eyeY, float eyeZ)
{
    endQuadStep(r);  // its lists may change
    r->eyeX = eyeX;
    r->eyeY = eyeY;
    r->eyeZ = eyeZ;
    takeFinished(r, 0, true);
    while (r->dirtyCount > 0) {
        if (r->workerThreads > 0) {
            dispatch(r);
            if (r->buildingCount > 0) {
                takeFinished(r, 0, true);
                continue;
            }
        }
        Chunk* c = r->dirtyChunks[--r->dirtyCount];
        Chunk_rebuild(c, r->compiler, eyeX, eyeY, eyeZ, r->cullBackFaces);
        c->dirty = 0;
    }
    ChunkWorkers_releaseBuffers(r->workers);
}

bool ChunkRenderer_allBuilt(const ChunkRenderer* r)
{
    if (r->buildingCount != 0) return false;
    for (int i = 0; i < r->dirtyCount; i++)
        if (!r->dirtyChunks[i]->waiting) return false;
    return true;
}

int ChunkRenderer_updateDirtyChunks(ChunkRenderer* r, const Entity* player)
{
    endQuadStep(r);  // its lists may change
    int uploaded = takeFinished(r, kUploadBudgetNanos, false);
    // A chunk built before and now out of view or hidden is left dirty: it is
    // rebuilt in the frame it may show again (this runs after the frustum test
    // and the hidden-chunk answers), so rebuilding it now would change no pixel.
    for (int i = 0; i < r->dirtyCount; i++) {
        Chunk* c = r->dirtyChunks[i];
        c->waiting = c->built && !mayShow(c);
    }
    Sort_chunks(r->dirtyChunks, r->dirtyCount, Chunk_compareDirtyOrder, player, r->sortScratch);
    int k = 0;
    for (int i = r->dirtyCount - 1; i >= 0 && k < 3; i--) {
        Chunk* c = r->dirtyChunks[i];
        if (c->waiting) continue;
        memmove(&r->dirtyChunks[i], &r->dirtyChunks[i + 1], sizeof(Chunk*) * (size_t)(r->dirtyCount - 1 - i));
        r->dirtyCount--;
        Chunk_rebuild(c, r->compiler, r->eyeX, r->eyeY, r->eyeZ, r->cullBackFaces);
        c->dirty = 0;
        k++;
    }
    dispatch(r);
    // Nothing left to build: what the workers made is all in buffers or lists now.
    if (uploaded > 0 && ChunkRenderer_allBuilt(r)) ChunkWorkers_releaseBuffers(r->workers);
    return k + uploaded;
}

// Draws every quad the opaque pass would draw (not only those kept), each
// in a colour of its own with the alpha test kept, and counts the colours
// left on screen: the quads that own a pixel. Water is not drawn, so what
// is under it counts. The colour and depth are cleared after.
static int countOwningQuads(ChunkRenderer* r)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    // Colour from the quad, alpha (for the test) from the texture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glBindTexture(GL_TEXTURE_2D, (GLuint)r->terrainTexture);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->quadIndices);
    std::vector<uint8_t> colours;
    uint32_t id = 0;
    for (int i = 0; i < r->chunkCount; i++) {
        Chunk* c = r->sortedChunks[i];
        const int quads = c->quads[0];
        if (!c->visible || c->skipPass[0] || c->occluded || quads == 0 || !c->inBuffers || quads > kQuadsPerDraw) continue;
        colours.resize((size_t)quads * 12);
        for (int q = 0; q < quads; q++) {
            id++;
            for (int v = 0; v < 4; v++) {
                uint8_t* rgb = &colours[(size_t)(q * 4 + v) * 3];
                rgb[0] = (uint8_t)(id >> 16), rgb[1] = (uint8_t)(id >> 8), rgb[2] = (uint8_t)id;
            }
        }
        const size_t n = (size_t)quads * 4;
        glBindBuffer(GL_ARRAY_BUFFER, c->buffers[0]);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        glTexCoordPointer(2, GL_FLOAT, 0, (const void*)(n * 12));
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, colours.data());
        glDrawRangeElements(GL_TRIANGLES, 0, (GLuint)(n - 1), quads * 6, GL_UNSIGNED_SHORT, nullptr);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glPopAttrib();
    const int w = viewport[2], h = viewport[3];
    std::vector<uint8_t> pixels((size_t)w * (size_t)h * 3);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    std::vector<uint8_t> seen((size_t)id + 1, 0);
    int owning = 0;
    for (size_t p = 0; p < pixels.size(); p += 3) {
        uint32_t v = (uint32_t)pixels[p] << 16 | (uint32_t)pixels[p + 1] << 8 | pixels[p + 2];
        if (v == 0 || v > id || seen[v]) continue;
        seen[v] = 1;
        owning++;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return owning;
}

static void renderPass(ChunkRenderer* r, const Entity* player, int pass);

void ChunkRenderer_render(ChunkRenderer* r, const Entity* player, int pass)
{
    renderPass(r, player, pass);
    if (pass == 0 && r->quadRunWaited) endQuadStep(r);
}

static void renderPass(ChunkRenderer* r, const Entity* player, int pass)
{
    float dx = player->x - r->lastSortX, dy = player->y - r->lastSortY, dz = player->z - r->lastSortZ;
    if (dx * dx + dy * dy + dz * dz > 64.0f) {
        r->lastSortX = player->x;
        r->lastSortY = player->y;
        r->lastSortZ = player->z;
        Sort_chunks(r->sortedChunks, r->chunkCount, Chunk_compareDistance, player, r->sortScratch);
    }
    bool any = false;
    for (int i = 0; i < r->chunkCount && !any; i++) {
        any = r->chunks[i].visible && !r->chunks[i].skipPass[pass];
    }
    if (!any) return;
    if (pass == 0 && r->oracleNext && r->useBuffers) {
        r->oracleNext = false;
        r->quadsOwningPixels = countOwningQuads(r);
    }
    glBindTexture(GL_TEXTURE_2D, (GLuint)r->terrainTexture);
    if (r->useBuffers) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->quadIndices);
    }
    int passQuads = 0;
    bool flushed = pass != 0;
    bool indicesBound = r->useBuffers;
    for (int i = 0; i < r->chunkCount; i++) {
        Chunk* c = r->sortedChunks[i];
        if (!c->visible || c->skipPass[pass] || c->occluded || c->quads[pass] == 0) continue;
        if (pass == 0 && r->quadRunLive && r->quadRunWaited) {
            const int slot = r->quadSlot;
            QuadCull_awaitChunk(r->quadCull, c->runIndex[slot]);
            if (c->runIndex[slot] >= 0 && c->runKept[slot] >= 0) {
                c->keptQuads = c->runKept[slot];
                c->keptIndices = c->runIndices[slot];
            }
        }
        const bool kept = drawsKept(c, pass);
        if (r->useBuffers && kept == indicesBound) {
            indicesBound = !kept;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indicesBound ? r->quadIndices : 0);
        }
        Chunk_render(c, pass);
        const int quads = kept ? c->keptQuads : c->quads[pass];
        passQuads += quads;
        if (!flushed && passQuads >= kEarlyFlushQuads) glFlush(), flushed = true;
        r->quadsDrawn += quads;
        if (!c->drawn) r->chunksDrawn++;
        c->drawn = 1;
    }
    if (r->useBuffers) {
        // Client arrays drawn next (the tessellator's) point into memory, not a buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
    }
    // The opaque pass goes to the rasteriser before the query boxes are set up.
    if (pass == 0) glFlush();
}

// A box grown so that its front lies nearer than anything in it even where
// far depths round together.
static void queryBox(float x0, float y0, float z0, float x1, float y1, float z1, float grow)
{
    x0 -= grow, y0 -= grow, z0 -= grow;
    x1 += grow, y1 += grow, z1 += grow;
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z0), glVertex3f(x1, y0, z0), glVertex3f(x1, y0, z1), glVertex3f(x0, y0, z1);
    glVertex3f(x0, y1, z0), glVertex3f(x0, y1, z1), glVertex3f(x1, y1, z1), glVertex3f(x1, y1, z0);
    glVertex3f(x0, y0, z0), glVertex3f(x0, y1, z0), glVertex3f(x1, y1, z0), glVertex3f(x1, y0, z0);
    glVertex3f(x0, y0, z1), glVertex3f(x1, y0, z1), glVertex3f(x1, y1, z1), glVertex3f(x0, y1, z1);
    glVertex3f(x0, y0, z0), glVertex3f(x0, y0, z1), glVertex3f(x0, y1, z1), glVertex3f(x0, y1, z0);
    glVertex3f(x1, y0, z0), glVertex3f(x1, y1, z0), glVertex3f(x1, y1, z1), glVertex3f(x1, y0, z1);
    glEnd();
}

static bool hasGeometry(const Chunk* c)
{
    return !(c->skipPass[0] && c->skipPass[1]);
}

// Asks through `asker`'s query whether any of the boxes of the chunks
// `members` shows: one query over all their boxes, so its answer is zero
// exactly when every one of them is hidden. Boxes the eye is in or near are
// taken as seen without asking.
static void askBoxes(ChunkRenderer* r, Chunk* asker, Chunk* const* members, int count)
{
    float grow[8];
    for (int k = 0; k < count; k++) {
        const AABB& box = *Chunk_cullBox(members[k]);
        float cx = std::clamp(r->eyeX, box.x0, box.x1);
        float cy = std::clamp(r->eyeY, box.y0, box.y1);
        float cz = std::clamp(r->eyeZ, box.z0, box.z1);
        float dx = cx - r->eyeX, dy = cy - r->eyeY, dz = cz - r->eyeZ;
        float nearSq = dx * dx + dy * dy + dz * dz;
        if (nearSq < 1.0f) {
            // The near plane would cut the box.
            for (int j = 0; j < count; j++) members[j]->occluded = 0;
            return;
        }
        grow[k] = 0.1f + nearSq * 4.0e-6f;
    }
    glBeginQuery(GL_SAMPLES_PASSED, asker->query);
    for (int k = 0; k < count; k++) {
        const AABB& box = *Chunk_cullBox(members[k]);
        queryBox(box.x0, box.y0, box.z0, box.x1, box.y1, box.z1, grow[k]);
    }
    glEndQuery(GL_SAMPLES_PASSED);
    asker->queryPending = 1;
    int32_t index = (int32_t)(asker - r->chunks);
    for (int k = 0; k < count; k++) members[k]->answeredBy = index;
}

void ChunkRenderer_queryHidden(ChunkRenderer* r)
{
    if (!r->cullHidden || !r->askHidden) return;
    GLboolean colorMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    // The eye is outside every box asked about: its front faces cover it.
    glEnable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    r->queryFrame++;
    // Chunks being drawn, each on its own, every fourth frame (drawing one that
    // has just become hidden a few frames longer changes no pixel).
    for (int i = 0; i < r->chunkCount; i++) {
        Chunk* c = &r->chunks[i];
        if (!c->visible || c->occluded || !hasGeometry(c) || c->queryPending) continue;
        if (!c->askNow && ((uint32_t)i + r->queryFrame) % kDrawnQueryPeriod != 0) continue;
        c->askNow = 0;
        askBoxes(r, c, &c, 1);
    }
    // Hidden chunks every frame, so they show a frame after they come into
    // view: those of each 2x2x2 block together, since every query costs the
    // software renderer far more than its pixels.
    for (int bx = 0; bx < r->xChunks; bx += 2) {
        for (int by = 0; by < r->yChunks; by += 2) {
            for (int bz = 0; bz < r->zChunks; bz += 2) {
                Chunk* members[8];
                int count = 0;
                Chunk* asker = nullptr;
                for (int cx = bx; cx < std::min(bx + 2, r->xChunks); cx++) {
                    for (int cy = by; cy < std::min(by + 2, r->yChunks); cy++) {
                        for (int cz = bz; cz < std::min(bz + 2, r->zChunks); cz++) {
                            Chunk* c = &r->chunks[(cy * r->xChunks + cx) * r->zChunks + cz];
                            if (!c->visible || !c->occluded || !hasGeometry(c)) continue;
                            members[count++] = c;
                            if (!c->queryPending && !asker) asker = c;
                        }
                    }
                }
                if (asker) {
                    askBoxes(r, asker, members, count);
                    continue;
                }
                // Every query of the block still out: drawn meanwhile.
                for (int k = 0; k < count; k++) members[k]->occluded = 0;
            }
        }
    }
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glDepthMask(depthMask);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_FOG);
}

void ChunkRenderer_tick(ChunkRenderer* r)
{
    r->cloudTicks += 1;
}

float ChunkRenderer_viewDistanceBlocks(int32_t viewDistance)
{
    return (float)(512 >> (2 * (viewDistance & 3)));
}

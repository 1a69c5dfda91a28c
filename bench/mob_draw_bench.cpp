// Drawing 300 mobs in view (fifty of each kind, walking and turning, some
// armoured or hurt) with the game's mob renderer in a real window; needs a
// display (Xvfb will do) and resources/ in the working directory. Each
// iteration is one batch of 300 draws finished by glFinish: batched by skin
// as the frame draws them, and (for comparison) each mob drawn on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <GL/glew.h>
#include <GL/glu.h>
#include <GLFW/glfw3.h>

#include "base/math_tables.h"
#include "entity/mob_kinds.h"
#include "entity/world_sim.h"
#include "platform/clock.h"
#include "render/frame.h"
#include "render/mob_renderer.h"
#include "world/block.h"
#include "world/level.h"

// One window for the whole run: the renderer keeps its display lists and
// skins for the run, and they belong to the context they were made in.
static GLFWwindow* window;
static WorldSim world{};
static std::vector<Mob> mobs;
static MobRendering rendering;

static bool setUp()
{
    if (window) return true;
    if (!glfwInit()) return false;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window = glfwCreateWindow(854, 480, "mob draw bench", nullptr, nullptr);
    if (!window) return false;
    glfwMakeContextCurrent(window);
    glewInit();
    glGetError();
    MobRendering_init(&rendering);
    Math_initTables();
    BlockTypes_init();
    WorldSim_init(&world, nullptr);
    Level_init(&world.level, 64, 64, 16);
    mobs.resize(300);
    for (int i = 0; i < 300; i++) {
        Mob_create(&mobs[i], i % MOB_KIND_COUNT, &world, 2.0f + (float)(i % 20) * 3.0f, 4.0f,
                   2.0f + (float)(i / 20) * 3.0f);
        Entity* e = &mobs[i].e;
        e->yRot = e->yBodyRot = (float)(i * 37 % 360);
        e->run = e->oRun = 1.0f;
        e->animStep = (float)i;
        mobs[i].helmet = mobs[i].armor = i % 12 == 0;
        if (i % 10 == 0) e->invulnerableTime = 15;
        Entity_beginTick(e);
    }
    glViewport(0, 0, 854, 480);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    return true;
}

static void drawMobs(benchmark::State& state, bool batched)
{
    if (!setUp()) {
        state.SkipWithError("no display or no window");
        return;
    }
    std::vector<double> millis;
    for (auto _ : state) {
        int64_t t0 = Clock_nanos();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(70.0, 854.0 / 480.0, 0.05, 200.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(35.0f, 1.0f, 0.0f, 0.0f);
        glTranslatef(-30.0f, -30.0f, -70.0f);
        Render_enableLighting();
        if (batched) {
            for (const Mob& m : mobs) MobRenderer_add(&rendering, &m, 0.5f);
            MobRenderer_drawBatch(&rendering);
        } else {
            for (const Mob& m : mobs) MobRenderer_render(&rendering, &m, 0.5f);
        }
        glDisable(GL_LIGHTING);
        glFinish();
        millis.push_back((double)(Clock_nanos() - t0) / 1e6);
    }
    std::sort(millis.begin(), millis.end());
    if (!millis.empty()) {
        state.counters["median_ms"] = millis[millis.size() / 2];
        state.counters["p99_ms"] = millis[std::min(millis.size() - 1, (size_t)((double)millis.size() * 0.99))];
    }
}
static void BM_Draw300Mobs(benchmark::State& state)
{
    drawMobs(state, true);
}
BENCHMARK(BM_Draw300Mobs)->Unit(benchmark::kMillisecond)->Iterations(200);

static void BM_Draw300MobsOneByOne(benchmark::State& state)
{
    drawMobs(state, false);
}
BENCHMARK(BM_Draw300MobsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(200);

BENCHMARK_MAIN();

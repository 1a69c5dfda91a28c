// What the chunk renderer leaves out: the same pictures with and without it
// on the probe's level (still and turning), and hand-built scenes of chunks
// behind a wall, behind glass, and coming into view.
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/math_tables.h"
#include "entity/world_sim.h"
#include "mesh/block_shapes.h"
#include "render/chunk_renderer.h"
#include "render/frame.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "support/gl_window.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "world/block.h"
#include "world/hit_result.h"
#include "world/level.h"

namespace {

struct Place {
    const char* what;
    float x, y, z, yaw, pitch;
};

uint32_t terrain, rock, water;

// The game's fixed GL state and its start-up textures.
void setUpGl()
{
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    terrain = Textures_get("resources/terrain.png");
    rock = Textures_get("resources/rock.png");
    water = Textures_get("resources/water.png");
}

void place(Player* p, const Place& at)
{
    Entity_setPos(&p->e, at.x, at.y, at.z);
    p->e.yRot = at.yaw;
    p->e.xRot = at.pitch;
    Entity_beginTick(&p->e);
}

// One frame of the game's renderer, read back as RGBA.
std::vector<uint8_t> drawFrame(Renderer* r, Player* p, Level* level, int32_t* quads = nullptr,
                               bool anaglyph = false)
{
    HitResult hit{};
    FrameView v{};
    v.player = p;
    v.level = level;
    v.framebufferWidth = 854;
    v.framebufferHeight = 480;
    v.hit = &hit;
    v.noHit = true;
    v.heldBlock = -1;
    v.anaglyph = anaglyph;
    v.textureTerrain = terrain;
    v.textureRock = rock;
    v.textureWater = water;
    Frame_render(r, &v);
    const RenderCounts counts = Render_counts(r);
    if (quads) *quads = counts.quadsDrawn;
    if (getenv("CULL_DEBUG")) {
        int vis = 0, occ = 0, pend = 0, geo = 0;
        for (int i = 0; i < r->chunks.chunkCount; i++) {
            const Chunk* c = &r->chunks.chunks[i];
            if (!c->visible || (c->skipPass[0] && c->skipPass[1])) continue;
            vis++, occ += c->occluded, pend += c->queryPending;
        }
        fprintf(stderr, "visible %d occluded %d pending %d drawn %d quads %d\n", vis, occ, pend, counts.chunksDrawn,
                counts.quadsDrawn);
        (void)geo;
    }
    std::vector<uint8_t> rgba(854 * 480 * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 854, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4) n += memcmp(&a[i], &b[i], 3) != 0;
    return n;
}

// Keeps a picture that did not match for whoever looks into the failure.
void keep(const std::string& name, const std::vector<uint8_t>& rgba)
{
    std::vector<uint8_t> flipped(rgba.size());
    for (int y = 0; y < 480; y++) memcpy(&flipped[(size_t)y * 854 * 4], &rgba[(size_t)(479 - y) * 854 * 4], 854 * 4);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    std::string path = Test_tempDir("culling") + "/" + name + ".png";
    Png_write(path, 854, 480, flipped);
    fprintf(stderr, "kept %s\n", path.c_str());
}

// The probe's level with three renderers: one leaving nothing out, one
// culling, and one culling from display lists in place of buffer objects.
class ProbeLevel : public ::testing::Test {
protected:
    static WorldSim world;  // the level and the player whose eye looks at it
    static Level& level;
    static Renderer plain, culled, listed;
    static Player& player;
    static float spawnX, spawnY, spawnZ;  // where the player starts, whatever a test left
    static void SetUpTestSuite()
    {
        if (!GlWindow_get()) return;
        Math_initTables();
        BlockTypes_init();
        BlockShapes_install();
        setUpGl();
        LevelGenConfig config = LevelGenConfig_defaults();
        config.fixedSeed = 1;
        config.seed = 20260101;  // the frame-rate probe's level
        WorldSim_init(&world, nullptr);
        Level_generateNew(&level, 256, 256, 64, &config);
        Level_calcLightDepths(&level, 0, 0, level.width, level.height);
        // (The per-quad step on every frame, even where the defaults leave it off or rest it.)
        const RendererSettings nothingLeftOut{false, false, -1, false, false}, fromLists{true, true, 0, false, false},
            everything{true, true, -1, true, false};
        Render_init(&plain, &nothingLeftOut);
        Render_init(&culled, &everything);
        Render_init(&listed, &fromLists);
        Player_init(&player, &world);
        spawnX = player.e.x, spawnY = player.e.y, spawnZ = player.e.z;
        for (Renderer* r : {&plain, &culled, &listed}) {
            Render_attachLevel(r, &level, terrain);
            Render_buildAll(r, player.e.x, player.e.y, player.e.z);
        }
    }
    static void TearDownTestSuite()
    {
        if (!GlWindow_get()) return;
        for (Renderer* r : {&plain, &culled, &listed}) Render_shutdown(r);
        WorldSim_destroy(&world);
    }
};
WorldSim ProbeLevel::world;
Level& ProbeLevel::level = ProbeLevel::world.level;
Renderer ProbeLevel::plain, ProbeLevel::culled, ProbeLevel::listed;
Player& ProbeLevel::player = ProbeLevel::world.player;
float ProbeLevel::spawnX, ProbeLevel::spawnY, ProbeLevel::spawnZ;

}  // namespace

TEST_F(ProbeLevel, StillViewsAreTheSamePixelForPixel)
{
    REQUIRE_GL_WINDOW();
    const Place places[] = {
        {"spawn", spawnX, spawnY, spawnZ, 45.0f, 15.0f},
        {"spawn, turned round", spawnX, spawnY, spawnZ, 200.0f, 25.0f},
        {"water", 40.5f, 38.0f, 200.5f, 225.0f, 30.0f},
        {"cave", 150.5f, 13.6f, 166.5f, 30.0f, 10.0f},
        {"mountain top", 53.5f, 49.6f, 155.5f, 70.0f, 10.0f},
    };
    for (const Place& at : places) {
        // Each view is come to by a jump, as by a respawn: a turn on the spot
        // may lack for a frame a chunk that was hidden before it (the turning
        // test), a jump asks everything anew.
        place(&player, Place{"away", at.x + 8.0f, at.y, at.z, at.yaw, at.pitch});
        drawFrame(&culled, &player, &level);
        place(&player, at);
        int32_t plainQuads = 0, culledQuads = 0;
        drawFrame(&plain, &player, &level);
        std::vector<uint8_t> want = drawFrame(&plain, &player, &level, &plainQuads);
        // The first frames rebuild lists for the new eye and find what is
        // hidden; every one of them must already be the same picture.
        for (int frame = 0; frame < 3; frame++) {
            std::vector<uint8_t> got = drawFrame(&culled, &player, &level, &culledQuads);
            int diff = differingPixels(want, got);
            EXPECT_EQ(diff, 0) << at.what << ", frame " << frame;
            if (diff || (frame == 2 && getenv("CULLING_KEEP"))) {
                keep(std::string(at.what) + "-plain", want);
                keep(std::string(at.what) + "-culled", got);
            }
        }
        EXPECT_LT(culledQuads, plainQuads / 2) << at.what;
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ProbeLevel, DisplayListsAndBufferObjectsDrawTheSamePicture)
{
    REQUIRE_GL_WINDOW();
    ASSERT_TRUE(culled.chunks.useBuffers);
    ASSERT_FALSE(listed.chunks.useBuffers);
    const Place places[] = {
        {"spawn", spawnX, spawnY, spawnZ, 45.0f, 15.0f},
        {"water", 40.5f, 38.0f, 200.5f, 225.0f, 30.0f},
        {"cave", 150.5f, 13.6f, 166.5f, 30.0f, 10.0f},
        {"mountain top", 53.5f, 49.6f, 155.5f, 70.0f, 10.0f},
    };
    for (const Place& at : places) {
        place(&player, at);
        std::vector<uint8_t> want, got;
        // (Three frames each: the first ones may still rebuild face groups and
        // ask what is hidden. The quads drawn differ with what each renderer
        // saw before, which groups its chunks hold; the pixels may not.)
        for (int frame = 0; frame < 3; frame++) want = drawFrame(&listed, &player, &level);
        for (int frame = 0; frame < 3; frame++) got = drawFrame(&culled, &player, &level);
        int diff = differingPixels(want, got);
        EXPECT_EQ(diff, 0) << at.what;
        if (diff) {
            keep(std::string(at.what) + "-lists", want);
            keep(std::string(at.what) + "-buffers", got);
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ProbeLevel, TurningNoChunkIsMissingForMoreThanAFrame)
{
    REQUIRE_GL_WINDOW();
    Place at{"turning", spawnX, spawnY, spawnZ, 0.0f, 5.0f};
    place(&player, at);
    drawFrame(&culled, &player, &level);
    drawFrame(&culled, &player, &level);
    for (int step = 1; step <= 12; step++) {
        at.yaw = 35.0f * (float)step;
        place(&player, at);
        std::vector<uint8_t> first = drawFrame(&culled, &player, &level);
        std::vector<uint8_t> second = drawFrame(&culled, &player, &level);
        std::vector<uint8_t> want = drawFrame(&plain, &player, &level);
        (void)first;  // may lack a chunk that was out of sight a moment ago
        int diff = differingPixels(want, second);
        EXPECT_EQ(diff, 0) << "yaw " << at.yaw;
        if (diff) keep("turning-" + std::to_string(step), second);
    }
}

TEST_F(ProbeLevel, WalkingNoQuadIsMissingForMoreThanAFrame)
{
    REQUIRE_GL_WINDOW();
    // From the spawn toward the hills, a fifth of a block a frame, with a
    // slow turn: the eye moves every frame, as it does when walking, and
    // each frame draws from the last one's run. Every other step the walk
    // pauses for a frame: one drawn from the run of its very view, which
    // lacks nothing.
    Place at{"walking", spawnX, spawnY, spawnZ, 60.0f, 12.0f};
    place(&player, at);
    drawFrame(&culled, &player, &level);
    int fromLastRun = 0;
    for (int step = 1; step <= 24; step++) {
        at.x += 0.2f * std::sin(at.yaw * 3.14159265f / 180.0f);
        at.z -= 0.2f * std::cos(at.yaw * 3.14159265f / 180.0f);
        at.yaw += 1.0f;
        place(&player, at);
        std::vector<uint8_t> moved = drawFrame(&culled, &player, &level);
        const bool waited = culled.chunks.quadRunWaited;
        // After a pause the paused frame's run allowed for no other view:
        // this one waits for its own. (It may still lack a chunk the move
        // uncovered, as any moving frame may.)
        if (step % 2 && step > 1) {
            EXPECT_TRUE(waited) << "step " << step;
        }
        if (step % 2) continue;
        fromLastRun += waited ? 0 : 1;  // may lack a quad uncovered by the move
        std::vector<uint8_t> paused = drawFrame(&culled, &player, &level);
        std::vector<uint8_t> want = drawFrame(&plain, &player, &level);
        int diff = differingPixels(want, paused);
        EXPECT_EQ(diff, 0) << "step " << step;
        if (diff) keep("walking-" + std::to_string(step), paused);
    }
    // The even steps' moves follow a move: those draw from its run.
    EXPECT_GE(fromLastRun, 10);
}

namespace {

// A 48-block cube of a level seen from z = 44.5 looking toward -z, with a
// wall across the whole level at z = 32 and one stone block far behind it.
class WallScene : public ::testing::Test {
protected:
    std::unique_ptr<WorldSim> world = std::make_unique<WorldSim>();
    Level& level = world->level;
    Renderer renderer{};
    Player& player = world->player;
    void SetUp() override
    {
        ASSERT_NE(GlWindow_get(), nullptr) << "these tests need an X display; run scripts/test";
        Math_initTables();
        BlockTypes_init();
        BlockShapes_install();
        setUpGl();
        WorldSim_init(world.get(), nullptr);
        Level_init(&level, 48, 48, 48);
        const RendererSettings everything{true, true, -1, true, false};
        Render_init(&renderer, &everything);
        Render_attachLevel(&renderer, &level, terrain);
        Player_init(&player, world.get());
        look(0.0f);
    }
    void TearDown() override
    {
        Render_shutdown(&renderer);
        WorldSim_destroy(world.get());
    }
    void wall(int id)
    {
        for (int x = 0; x < 48; x++)
            for (int y = 0; y < 48; y++) Level_setTileNotifyNone(&level, x, y, 32, id);
        Level_setTileNotifyNone(&level, 24, 24, 8, BLOCK_STONE);
        Level_calcLightDepths(&level, 0, 0, 48, 48);
        ChunkRenderer_allChanged(&renderer.chunks);
        Render_buildAll(&renderer, 24.5f, 24.5f, 44.5f);
    }
    void look(float yaw) { place(&player, Place{"", 24.5f, 24.5f, 44.5f, yaw, 0.0f}); }
    void frame(bool anaglyph = false) { drawFrame(&renderer, &player, &level, nullptr, anaglyph); }
    Chunk* behind() { return &renderer.chunks.chunks[(1 * 3 + 1) * 3 + 0]; }  // holds the block at z = 8
    Chunk* wallChunk() { return &renderer.chunks.chunks[(1 * 3 + 1) * 3 + 2]; }
};

}  // namespace

TEST_F(WallScene, AChunkBehindAWallIsNotDrawnOneBehindGlassIs)
{
    struct Case {
        const char* what;
        int wallId;
        bool drawn;
    } cases[] = {{"stone", BLOCK_STONE, false}, {"glass", BLOCK_GLASS, true}};
    for (const Case& c : cases) {
        wall(c.wallId);
        for (int i = 0; i < 3; i++) frame();
        EXPECT_TRUE(behind()->visible) << c.what;
        EXPECT_EQ(behind()->drawn != 0, c.drawn) << c.what;
        EXPECT_TRUE(wallChunk()->drawn) << c.what;
    }
    // The two eyes of anaglyph 3D see round the wall differently: everything in view is drawn.
    wall(BLOCK_STONE);
    for (int i = 0; i < 3; i++) frame();
    ASSERT_FALSE(behind()->drawn);
    frame(true);
    EXPECT_TRUE(behind()->drawn);
    // With the culling switched off the hidden chunk is drawn again.
    wall(BLOCK_STONE);
    renderer.chunks.cullHidden = false;
    frame();
    EXPECT_TRUE(behind()->drawn);
}

TEST_F(WallScene, AChunkComingIntoViewIsDrawnByTheNextFrame)
{
    wall(BLOCK_STONE);
    for (int i = 0; i < 3; i++) frame();
    ASSERT_FALSE(behind()->drawn);
    // A hole through the wall: the frame after the wall's own rebuild shows it.
    for (int x = 22; x < 27; x++)
        for (int y = 22; y < 27; y++) Level_setTileNotifyAllOffline(&level, x, y, 32, 0);
    frame();  // the wall rebuilt with its hole, the hidden chunk asked about again
    frame();
    EXPECT_TRUE(behind()->drawn);

    // Turned away, then back: a chunk entering the view is drawn at once.
    wall(BLOCK_STONE);
    for (int x = 22; x < 27; x++)
        for (int y = 22; y < 27; y++) Level_setTileNotifyNone(&level, x, y, 32, 0);
    ChunkRenderer_allChanged(&renderer.chunks);
    Render_buildAll(&renderer, 24.5f, 24.5f, 44.5f);
    look(180.0f);
    for (int i = 0; i < 3; i++) frame();
    EXPECT_FALSE(behind()->visible);
    look(0.0f);
    frame();
    EXPECT_TRUE(behind()->drawn);
}

TEST_F(WallScene, QuadsBehindAWallAreLeftOutNoneBehindGlassOrLeaves)
{
    // A wall with a 3 x 3 hole, and a 9 x 9 slab of stone behind it: through
    // a stone wall only the slab's faces seen through the hole are drawn;
    // glass and leaves hide nothing, so of the slab's chunk as many quads are
    // drawn as with no wall at all. Every picture is the one drawn with no
    // quad left out.
    Renderer whole{};
    const RendererSettings chunksOnly{true, true, -1, false, false};
    Render_init(&whole, &chunksOnly);
    Render_attachLevel(&whole, &level, terrain);
    Chunk* slab = &renderer.chunks.chunks[(1 * 3 + 1) * 3 + 1];
    struct Case {
        const char* what;
        int wallId;
    } cases[] = {{"no wall", 0}, {"stone", BLOCK_STONE}, {"glass", BLOCK_GLASS}, {"leaves", BLOCK_LEAVES}};
    int32_t openSlabQuads = -1;
    for (const Case& c : cases) {
        for (int x = 0; x < 48; x++)
            for (int y = 0; y < 48; y++) Level_setTileNotifyNone(&level, x, y, 32, (x / 3 == 8 && y / 3 == 8) ? 0 : c.wallId);
        for (int x = 20; x < 29; x++)
            for (int y = 20; y < 29; y++) Level_setTileNotifyNone(&level, x, y, 20, BLOCK_STONE);
        Level_calcLightDepths(&level, 0, 0, 48, 48);
        for (Renderer* r : {&renderer, &whole}) {
            ChunkRenderer_allChanged(&r->chunks);
            Render_buildAll(r, 24.5f, 24.5f, 44.5f);
        }
        std::vector<uint8_t> got, want;
        int32_t quads = 0, allQuads = 0;
        for (int i = 0; i < 3; i++) got = drawFrame(&renderer, &player, &level, &quads);
        ASSERT_TRUE(slab->drawn) << c.what;
        const int32_t slabQuads = slab->keptQuads >= 0 ? slab->keptQuads : slab->quads[0];
        for (int i = 0; i < 3; i++) want = drawFrame(&whole, &player, &level, &allQuads);
        EXPECT_EQ(differingPixels(want, got), 0) << c.what;
        if (c.wallId == 0) {
            openSlabQuads = slabQuads;
            EXPECT_GE(openSlabQuads, 81) << "the slab's top";
        } else if (c.wallId == BLOCK_STONE) {
            EXPECT_LT(slabQuads, openSlabQuads - 40) << c.what;
            EXPECT_LT(quads, allQuads - 40) << c.what;
        } else {
            EXPECT_EQ(slabQuads, openSlabQuads) << c.what;
        }
    }
    Render_shutdown(&whole);
}

TEST_F(WallScene, QuadsFacingAwayFromTheEyeAreLeftOut)
{
    // Two blocks in the eye's own chunk, one either side of it and level
    // with it: each side group faces the eye with one block's face and away
    // with the other's, so both groups are in the list, and the eye is
    // between the planes of the top and bottom faces. The GPU drops all but
    // the fronts and the two inner sides, and so does the step (each of the
    // others is turned away by more than the next frame may move); the
    // picture is the same.
    Renderer whole{};
    const RendererSettings chunksOnly{true, true, -1, false, false};
    Render_init(&whole, &chunksOnly);
    Render_attachLevel(&whole, &level, terrain);
    Level_setTileNotifyNone(&level, 22, 24, 40, BLOCK_STONE);
    Level_setTileNotifyNone(&level, 27, 24, 40, BLOCK_STONE);
    Level_calcLightDepths(&level, 0, 0, 48, 48);
    for (Renderer* r : {&renderer, &whole}) {
        ChunkRenderer_allChanged(&r->chunks);
        Render_buildAll(r, 24.5f, 24.5f, 44.5f);
    }
    std::vector<uint8_t> got, want;
    for (int i = 0; i < 3; i++) got = drawFrame(&renderer, &player, &level, nullptr);
    for (int i = 0; i < 3; i++) want = drawFrame(&whole, &player, &level, nullptr);
    EXPECT_EQ(differingPixels(want, got), 0);
    const Chunk* eyeChunk = wallChunk();
    ASSERT_TRUE(eyeChunk->drawn);
    EXPECT_EQ(eyeChunk->quads[0], 10);
    EXPECT_EQ(eyeChunk->keptQuads, 4);
    Render_shutdown(&whole);
}

TEST_F(WallScene, TheQuadStepRestsWhenItLeavesNothingOut)
{
    // Behind glass nothing is left out, so any wait for the step costs more
    // than it saves: after two such frames the next ones go without it, then
    // it is tried again. (Each frame waits for its own run here: a run beside
    // the frame is not waited for.)
    wall(BLOCK_GLASS);
    renderer.chunks.quadsOnlyWhenPaying = true;
    renderer.chunks.quadsBesideFrame = false;
    frame();
    ASSERT_GT(Render_counts(&renderer).quadsTested, 0);
    EXPECT_EQ(renderer.chunks.quadSkipFrames, 0);
    frame();
    ASSERT_GT(Render_counts(&renderer).quadsTested, 0);
    EXPECT_GT(renderer.chunks.quadSkipFrames, 0);
    const int rest = renderer.chunks.quadSkipFrames;
    for (int i = 0; i < rest; i++) {
        frame();
        EXPECT_EQ(Render_counts(&renderer).quadsTested, 0) << "frame " << i;
    }
    frame();
    EXPECT_GT(Render_counts(&renderer).quadsTested, 0);
}

TEST(ChunkWorkers, AnEditDuringARebuildEndsWithTheEditShown)
{
    REQUIRE_GL_WINDOW();
    Math_initTables();
    BlockTypes_init();
    BlockShapes_install();
    Level level{};
    Level_init(&level, 48, 48, 48);
    for (int x = 0; x < 48; x++)
        for (int z = 0; z < 48; z++)
            for (int y = 0; y < 20; y++) Level_setTileNotifyNone(&level, x, y, z, (x + y + z) % 7 ? BLOCK_STONE : 0);
    Level_calcLightDepths(&level, 0, 0, 48, 48);
    ChunkRenderer r{};
    ChunkRenderer_init(&r, &level, 0);
    r.workerThreads = 2;  // two even on a small machine, so they race each other too
    Entity eye{};
    Entity_init(&eye, &level);
    Entity_setPos(&eye, 24.5f, 30.5f, 24.5f);
    ChunkRenderer_beginFrame(&r, eye.x, eye.y, eye.z, true);
    ChunkRenderer_buildAll(&r, eye.x, eye.y, eye.z);
    // Every chunk in view, so none waits to come into view for its rebuild.
    for (int i = 0; i < r.chunkCount; i++) r.chunks[i].visible = 1;
    for (int round = 0; round < 12; round++) {
        ChunkRenderer_allChanged(&r);
        ChunkRenderer_updateDirtyChunks(&r, &eye);
        EXPECT_GT(r.buildingCount, 0);
        // Edits while the workers tessellate their copy of the level.
        int x = 3 + (round * 13) % 42, z = 5 + (round * 7) % 40;
        Level_setTileNotifyAllOffline(&level, x, 30 + round % 10, z, BLOCK_STONE);
        Level_setTileNotifyAllOffline(&level, 47 - x, 10, 47 - z, 0);
        // Frames until the workers are through (generously timed for a loaded machine).
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!ChunkRenderer_allBuilt(&r) && std::chrono::steady_clock::now() < deadline) {
            ChunkRenderer_updateDirtyChunks(&r, &eye);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(ChunkRenderer_allBuilt(&r));
        // Every list is what the level holds now.
        for (int i = 0; i < r.chunkCount; i++) {
            Chunk* c = &r.chunks[i];
            int quads[2] = {c->skipPass[0] ? 0 : c->quads[0], c->skipPass[1] ? 0 : c->quads[1]};
            Chunk_rebuild(c, r.compiler, eye.x, eye.y, eye.z, true);
            EXPECT_EQ(quads[0], c->skipPass[0] ? 0 : c->quads[0]) << "round " << round << ", chunk " << i;
            EXPECT_EQ(quads[1], c->skipPass[1] ? 0 : c->quads[1]) << "round " << round << ", chunk " << i;
        }
    }
    ChunkRenderer_destroy(&r);
    Level_destroy(&level);
}

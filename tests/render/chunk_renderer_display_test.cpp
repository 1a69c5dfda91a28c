// The chunk renderer with real display lists: dirty marking from the level's
// notifications, the three-per-frame rebuild order and the empty passes.
#include <set>

#include "base/math_tables.h"
#include "entity/entity.h"
#include "mesh/block_shapes.h"
#include "render/chunk_renderer.h"
#include "support/gl_window.h"
#include "world/block.h"
#include "world/level.h"

namespace {

// A 48x48x48 level (27 chunks) with its renderer, every chunk compiled once.
class ChunkRendererTest : public ::testing::Test {
protected:
    Level level{};
    ChunkRenderer renderer{};
    Entity player{};
    void SetUp() override
    {
        ASSERT_NE(GlWindow_get(), nullptr) << "these tests need an X display; run scripts/test";
        Math_initTables();
        BlockTypes_init();
        BlockShapes_install();
        Level_init(&level, 48, 48, 48);
        Level_calcLightDepths(&level, 0, 0, 48, 48);
        ChunkRenderer_init(&renderer, &level, 0);
        renderer.workerThreads = 0;  // every rebuild here, three a frame
        Entity_init(&player, &level);
        for (int i = 0; i < renderer.chunkCount; i++) renderer.chunks[i].visible = 1;
        while (renderer.dirtyCount > 0) ChunkRenderer_updateDirtyChunks(&renderer, &player);
    }
    void TearDown() override
    {
        ChunkRenderer_destroy(&renderer);
        Level_destroy(&level);
    }
    Chunk* chunk(int cx, int cy, int cz) { return &renderer.chunks[(cy * 3 + cx) * 3 + cz]; }
    std::set<Chunk*> dirtyList()
    {
        std::set<Chunk*> s(renderer.dirtyChunks, renderer.dirtyChunks + renderer.dirtyCount);
        EXPECT_EQ(s.size(), (size_t)renderer.dirtyCount) << "a chunk is listed twice";
        for (Chunk* c : s) EXPECT_TRUE(c->dirty);
        return s;
    }
};

}  // namespace

TEST_F(ChunkRendererTest, GridAndInitialMarking)
{
    EXPECT_EQ(renderer.chunkCount, 27);
    EXPECT_EQ(level.renderer, &renderer.listener);
    Chunk* c = chunk(2, 1, 0);
    EXPECT_EQ(c->x0, 32);
    EXPECT_EQ(c->y0, 16);
    EXPECT_EQ(c->z1, 16);
    EXPECT_FLOAT_EQ(c->box.x1, 48.0f);
    // Nothing in the level: every pass is empty and skipped.
    for (int i = 0; i < 27; i++) {
        EXPECT_TRUE(renderer.chunks[i].skipPass[0]);
        EXPECT_TRUE(renderer.chunks[i].skipPass[1]);
    }
    const float blocks[4] = {512.0f, 128.0f, 32.0f, 8.0f};
    for (int d = 0; d < 4; d++) EXPECT_EQ(ChunkRenderer_viewDistanceBlocks(d), blocks[d]) << d;
}

TEST_F(ChunkRendererTest, EditsMarkTheChunksAroundThemOnce)
{
    // A block at a chunk corner: the box one block around it reaches eight chunks
    // (the light column it changes lies in the same two layers).
    Level_setTileNotifyAllOffline(&level, 16, 16, 16, BLOCK_STONE);
    std::set<Chunk*> expected;
    for (int cx = 0; cx < 2; cx++)
        for (int cy = 0; cy < 2; cy++)
            for (int cz = 0; cz < 2; cz++) expected.insert(chunk(cx, cy, cz));
    EXPECT_EQ(dirtyList(), expected);
    // Another edit inside the same chunks lists none of them again.
    Level_setTileNotifyAllOffline(&level, 15, 15, 15, BLOCK_STONE);
    EXPECT_EQ(dirtyList(), expected);
    EXPECT_EQ(renderer.dirtyCount, 8);

    // A range beyond the level marks only chunks that exist.
    while (renderer.dirtyCount > 0) ChunkRenderer_updateDirtyChunks(&renderer, &player);
    ChunkRenderer_setDirty(&renderer, -100, -100, -100, 1000, 1000, 1000);
    EXPECT_EQ(dirtyList().size(), 27u);
    while (renderer.dirtyCount > 0) ChunkRenderer_updateDirtyChunks(&renderer, &player);
    ChunkRenderer_setDirty(&renderer, -15, 40, 47, -1, 47, 60);  // -15 / 16 is 0; -1 / 16 is 0
    EXPECT_EQ(dirtyList(), (std::set<Chunk*>{chunk(0, 2, 2)}));
    while (renderer.dirtyCount > 0) ChunkRenderer_updateDirtyChunks(&renderer, &player);
    ChunkRenderer_setDirty(&renderer, -40, 0, 0, -17, 5, 5);  // wholly beside the level
    EXPECT_EQ(renderer.dirtyCount, 0);
}

TEST_F(ChunkRendererTest, RebuildsThreeNearestVisibleChunksPerFrame)
{
    ChunkRenderer_allChanged(&renderer);
    ASSERT_EQ(renderer.dirtyCount, 27);
    // Only the bottom layer is visible; the player stands in the corner chunk.
    for (int i = 0; i < 27; i++) renderer.chunks[i].visible = renderer.chunks[i].y0 == 0;
    Entity_setPos(&player, 1.0f, 1.0f, 1.0f);
    const std::set<Chunk*> frames[3] = {
        {chunk(0, 0, 0), chunk(1, 0, 0), chunk(0, 0, 1)},
        {chunk(1, 0, 1), chunk(2, 0, 0), chunk(0, 0, 2)},
        {chunk(2, 0, 1), chunk(1, 0, 2), chunk(2, 0, 2)},
    };
    for (const std::set<Chunk*>& frame : frames) {
        std::set<Chunk*> before = dirtyList();
        EXPECT_EQ(ChunkRenderer_updateDirtyChunks(&renderer, &player), 3);
        std::set<Chunk*> after = dirtyList();
        std::set<Chunk*> built;
        for (Chunk* c : before)
            if (!after.count(c)) built.insert(c);
        EXPECT_EQ(built, frame);
    }
    // The invisible ones came last.
    EXPECT_EQ(renderer.dirtyCount, 18);
    for (Chunk* c : dirtyList()) EXPECT_FALSE(c->visible);
}

// A block that changes where no pixel of its chunk can show (out of view, or
// hidden behind other chunks) is not rebuilt until the chunk may show: then
// in that very frame. Meanwhile it does not count as unbuilt.
TEST_F(ChunkRendererTest, ChunksThatCannotShowWaitForTheirRebuild)
{
    struct Case {
        const char* what;
        bool visible, occluded, geometry;
        bool waits;
    } cases[] = {
        {"out of view", false, false, true, true},
        {"hidden behind others", true, true, true, true},
        {"hidden, but never asked (nothing in it)", true, true, false, false},
        {"in view", true, false, true, false},
    };
    Entity_setPos(&player, 1.0f, 1.0f, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chunk* far = chunk(2, 2, 2);
        // Stone fills the chunk's corner when it should have geometry, else nothing is there.
        Level_setTileNotifyNone(&level, 40, 40, 40, c.geometry ? BLOCK_STONE : 0);
        ChunkRenderer_tileChanged(&renderer, 40, 40, 40);
        while (ChunkRenderer_updateDirtyChunks(&renderer, &player) > 0) {
        }
        ASSERT_EQ(renderer.dirtyCount, 0);
        ASSERT_EQ(far->skipPass[0] == 0, c.geometry);

        far->visible = c.visible;
        far->occluded = c.occluded;
        Level_setTileNotifyNone(&level, 41, 41, 41, BLOCK_WOOD);
        ChunkRenderer_tileChanged(&renderer, 41, 41, 41);
        for (int frame = 0; frame < 3; frame++) ChunkRenderer_updateDirtyChunks(&renderer, &player);
        EXPECT_EQ(far->dirty != 0, c.waits);
        EXPECT_TRUE(ChunkRenderer_allBuilt(&renderer));

        // In view and seen: rebuilt in the first frame.
        far->visible = 1;
        far->occluded = 0;
        EXPECT_EQ(ChunkRenderer_updateDirtyChunks(&renderer, &player), c.waits ? 1 : 0);
        EXPECT_FALSE(far->dirty);
        Level_setTileNotifyNone(&level, 41, 41, 41, 0);
        ChunkRenderer_tileChanged(&renderer, 41, 41, 41);
        while (ChunkRenderer_updateDirtyChunks(&renderer, &player) > 0) {
        }
    }
    // A chunk never built is built even out of view.
    Chunk* unseen = chunk(1, 2, 2);
    unseen->built = 0;
    unseen->visible = 0;
    ChunkRenderer_tileChanged(&renderer, 24, 40, 40);
    EXPECT_FALSE(ChunkRenderer_allBuilt(&renderer));
    while (ChunkRenderer_updateDirtyChunks(&renderer, &player) > 0) {
    }
    EXPECT_FALSE(unseen->dirty);
}

TEST_F(ChunkRendererTest, TranslucentPassOnlyWhereThereIsWater)
{
    Level_setTileNotifyAllOffline(&level, 3, 3, 3, BLOCK_STONE);
    Level_setTileNotifyAllOffline(&level, 20, 3, 3, BLOCK_STILL_WATER);
    while (renderer.dirtyCount > 0) ChunkRenderer_updateDirtyChunks(&renderer, &player);
    Chunk* stone = chunk(0, 0, 0);
    Chunk* water = chunk(1, 0, 0);
    EXPECT_FALSE(stone->skipPass[0]);
    EXPECT_TRUE(stone->skipPass[1]);
    EXPECT_TRUE(water->skipPass[0]);
    EXPECT_FALSE(water->skipPass[1]);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(ChunkRendererSmallLevel, LevelUnderSixteenHasNoChunks)
{
    ASSERT_NE(GlWindow_get(), nullptr);
    BlockTypes_init();
    Level level{};
    Level_init(&level, 8, 8, 8);
    ChunkRenderer r{};
    ChunkRenderer_init(&r, &level, 0);
    EXPECT_EQ(r.chunkCount, 0);
    EXPECT_EQ(r.dirtyCount, 0);
    Level_setTileNotifyAllOffline(&level, 1, 1, 1, BLOCK_STONE);  // notifications reach no chunk
    Entity player{};
    EXPECT_EQ(ChunkRenderer_updateDirtyChunks(&r, &player), 0);
    ChunkRenderer_render(&r, &player, 0);
    ChunkRenderer_destroy(&r);
    EXPECT_EQ(level.renderer, nullptr);
    Level_destroy(&level);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

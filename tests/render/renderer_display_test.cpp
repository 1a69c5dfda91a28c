// The renderer's record: a level attached in place of another, and what
// Render_shutdown lets go of.
#include <memory>
#include <vector>

#include "base/math_tables.h"
#include "entity/item.h"
#include "entity/mob_kinds.h"
#include "entity/world_sim.h"
#include "mesh/block_shapes.h"
#include "render/renderer.h"
#include "support/gl_window.h"
#include "world/block.h"
#include "world/level.h"

namespace {

// The GL objects the renderer holds that OpenGL knows as made.
struct HeldNames {
    std::vector<GLuint> lists, buffers, queries;
};

void addList(HeldNames* h, GLuint first, int count)
{
    for (int i = 0; i < count; i++)
        if (first && glIsList(first + (GLuint)i)) h->lists.push_back(first + (GLuint)i);
}

void addModel(HeldNames* h, const Model& m)
{
    for (int i = 0; i < m.partCount; i++)
        if (m.parts[i].compiled) addList(h, m.parts[i].list, 1);
}

HeldNames held(const Renderer& r)
{
    HeldNames h;
    const ChunkRenderer& cr = r.chunks;
    for (int i = 0; i < cr.chunkCount; i++) {
        const Chunk& c = cr.chunks[i];
        addList(&h, c.lists, 2);
        for (GLuint b : c.buffers)
            if (b && glIsBuffer(b)) h.buffers.push_back(b);
        if (c.query && glIsQuery(c.query)) h.queries.push_back(c.query);
    }
    addList(&h, cr.lists, 2);  // the ground and the sea
    if (cr.quadIndices && glIsBuffer(cr.quadIndices)) h.buffers.push_back(cr.quadIndices);
    addList(&h, r.entities.itemCubes, 256);
    for (const MobBody& body : r.mobs.kinds) addModel(&h, body.model);
    addModel(&h, r.mobs.armour.model);
    if (r.hand.compiled) addList(&h, r.hand.list, 1);
    return h;
}

void append(HeldNames* to, const HeldNames& from)
{
    to->lists.insert(to->lists.end(), from.lists.begin(), from.lists.end());
    to->buffers.insert(to->buffers.end(), from.buffers.begin(), from.buffers.end());
    to->queries.insert(to->queries.end(), from.queries.begin(), from.queries.end());
}

// Stone with a pool of water on it: both passes of some chunks hold quads.
void buildLevel(Level* level)
{
    Level_init(level, 32, 32, 32);
    for (int x = 0; x < 32; x++)
        for (int z = 0; z < 32; z++) {
            for (int y = 0; y < 10; y++) Level_setTileNotifyNone(level, x, y, z, BLOCK_STONE);
            if (x > 8 && x < 20 && z > 8 && z < 20) Level_setTileNotifyNone(level, x, 10, z, BLOCK_WATER);
        }
    Level_calcLightDepths(level, 0, 0, 32, 32);
}

}  // namespace

TEST(Renderer, AttachingAgainAndShuttingDownLetGoOfEveryGlObject)
{
    REQUIRE_GL_WINDOW();
    Math_initTables();
    BlockTypes_init();
    BlockShapes_install();
    GlWindow_setSolidDrawing();
    // The second level is a world's, for the item and the mob drawn on it.
    Level first{};
    std::unique_ptr<WorldSim> world = std::make_unique<WorldSim>();
    WorldSim_init(world.get(), nullptr);
    Level& second = world->level;
    buildLevel(&first);
    buildLevel(&second);

    Renderer r{};
    Render_init(&r, nullptr);
    Render_attachLevel(&r, &first, 0);
    Render_buildAll(&r, 16.0f, 20.0f, 16.0f);
    ASSERT_TRUE(Render_allBuilt(&r));
    HeldNames all = held(r);
    EXPECT_FALSE(all.lists.empty());
    EXPECT_FALSE(all.buffers.empty());

    // A second level in place of the first: the first no longer reports to the renderer.
    Render_attachLevel(&r, &second, 0);
    EXPECT_EQ(first.renderer, nullptr);
    EXPECT_EQ(second.renderer, &r.chunks.listener);
    Render_buildAll(&r, 16.0f, 20.0f, 16.0f);
    // What is compiled on a first draw: an item's cube, a zombie in armour, the hand.
    Item item;
    Item_init(&item, world.get(), 8.5f, 11.0f, 8.5f, BLOCK_STONE);
    ItemRenderer_render(&r.entities, &item, 0.0f);
    Mob zombie;
    ASSERT_TRUE(Mob_create(&zombie, MOB_ZOMBIE, world.get(), 12.5f, 11.0f, 12.5f));
    zombie.helmet = zombie.armor = 1;
    MobRenderer_render(&r.mobs, &zombie, 0.0f);
    ModelPart_render(&r.hand);
    EXPECT_TRUE(glIsList(r.entities.itemCubes + blockTypes[BLOCK_STONE]->textureId));
    EXPECT_TRUE(r.hand.compiled);
    append(&all, held(r));

    Render_shutdown(&r);
    EXPECT_EQ(second.renderer, nullptr);
    EXPECT_FALSE(r.levelAttached);
    for (GLuint n : all.lists) EXPECT_FALSE(glIsList(n)) << "list " << n;
    for (GLuint n : all.buffers) EXPECT_FALSE(glIsBuffer(n)) << "buffer " << n;
    for (GLuint n : all.queries) EXPECT_FALSE(glIsQuery(n)) << "query " << n;
    Level_destroy(&first);
    WorldSim_destroy(world.get());
}

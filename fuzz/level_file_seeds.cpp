// Writes the level file fuzzer's seeds: real saved files of every version, each
// also uncompressed (zlib reads a plain file as it is, and plain bytes mutate well).
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/math_tables.h"
#include "entity/entity_tables.h"
#include "entity/mob_kinds.h"
#include "entity/player.h"
#include "persist/level_file.h"
#include "support/file_bytes.h"
#include "world/block.h"
#include "world/level.h"

static Entity* head(Entity* e, Level* level, float x, float y, float z, float w, float h)
{
    Entity_init(e, level);
    Entity_setSize(e, w, h);
    Entity_setPos(e, x, y, z);
    e->xd = 0.05f, e->yd = -0.1f, e->zd = 0.02f;
    return e;
}

// A 16 x 16 x 16 level with the player and one entity of every kind, linked.
static bool writeVersion2(const std::string& path)
{
    static WorldSim world;
    Level& level = world.level;
    Player& player = world.player;
    EntityTables& t = world.entities;
    WorldSim_init(&world, nullptr);
    Level_init(&level, 16, 16, 16);
    for (int x = 0; x < 16; x++)
        for (int z = 0; z < 16; z++) {
            Level_setTileNotifyNone(&level, x, 0, z, BLOCK_STONE);
            Level_setTileNotifyNone(&level, x, 1, z, BLOCK_GRASS);
        }
    Level_setSpawn(&level, 8, 3, 8, 90.0f);
    snprintf(level.name, sizeof level.name, "Seed");
    Player_init(&player, &world);
    player.inventory.slots[0] = BLOCK_STONE, player.inventory.count[0] = 12;
    player.inventory.slots[8] = BLOCK_TNT, player.inventory.count[8] = 10;
    for (int kind = 0; kind < MOB_KIND_COUNT; kind++) {
        Mob* m = &t.mobs[t.mobCount++];
        Mob_create(m, kind, &world, 2.5f + 2 * kind, 3.0f, 4.5f);
        m->e.xd = 0.05f, m->e.yd = -0.1f, m->e.zd = 0.02f;
        m->ai.attackTarget = kind == 0 ? &player.e : &t.mobs[kind - 1].e;
        Random_setSeed(&m->ai.random, 99 + kind);
    }
    Item* item = &t.items[t.itemCount++];
    *item = Item{};
    head(&item->e, &level, 5.5f, 2.5f, 9.5f, 0.25f, 0.25f);
    item->resource = BLOCK_DIRT;
    Arrow* arrow = &t.arrows[t.arrowCount++];
    *arrow = Arrow{};
    head(&arrow->e, &level, 7.5f, 4.0f, 9.5f, 0.3f, 0.5f);
    arrow->e.owner = &t.mobs[MOB_SKELETON].e, arrow->gravity = 1.0f, arrow->type = 1, arrow->damage = 3;
    PrimedTnt* tnt = &t.primedTnt[t.primedTntCount++];
    *tnt = PrimedTnt{};
    head(&tnt->e, &level, 9.5f, 2.5f, 11.5f, 0.98f, 0.98f);
    tnt->life = 40, tnt->yd = 0.2f;
    SaveContext ctx = SaveContext_of(&world);
    return LevelFile_save(&ctx, path.c_str());
}

// The raw layout of versions 0 and 1: names, creation time, sizes, blocks.
static std::vector<uint8_t> rawLevel(int version)
{
    std::vector<uint8_t> f = {0x27, 0x1B, 0xB7, 0x88, (uint8_t)version, 0, 4, 'R', 'a', 'w', '!', 0, 2, 'm', 'e'};
    for (int i = 0; i < 8; i++) f.push_back((uint8_t)(i * 17));
    for (int size : {8, 8, 8}) f.push_back(0), f.push_back((uint8_t)size);
    for (int i = 0; i < 512; i++) f.push_back((uint8_t)(i < 64 ? BLOCK_STONE : (i % 7 == 0 ? BLOCK_SAND : 0)));
    return f;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: write_level_seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    Math_initTables();
    BlockTypes_init();
    bool ok = writeVersion2(dir + "/v2.dat");
    ok = ok && writeFile(dir + "/v2-plain.dat", gunzipFile(dir + "/v2.dat"));
    for (int version : {0, 1}) {
        std::string name = dir + "/v" + std::to_string(version);
        ok = ok && gzipFile(name + ".dat", rawLevel(version)) && writeFile(name + "-plain.dat", rawLevel(version));
    }
    if (!ok) perror(dir.c_str());
    return ok ? 0 : 1;
}

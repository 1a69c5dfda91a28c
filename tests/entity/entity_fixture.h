// A 16 x 16 x 16 level with a stone floor at y = 0 in a world record, and
// entities to move in it. The world's player stands far outside the level
// until a test brings it in.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "base/math_tables.h"
#include "entity/entity.h"
#include "entity/world_sim.h"
#include "world/block.h"
#include "world/level.h"

class EntityLevel : public ::testing::Test {
protected:
    std::unique_ptr<WorldSim> world = std::make_unique<WorldSim>();
    Level& level = world->level;

    void SetUp() override
    {
        Math_initTables();
        BlockTypes_init();
        WorldSim_init(world.get(), nullptr);
        Level_init(&level, 16, 16, 16);
        fill(0, 0, 0, 15, 0, 15, BLOCK_STONE);
        Entity_setPos(&world->player.e, -1000.0f, -1000.0f, -1000.0f);
    }
    void TearDown() override { WorldSim_destroy(world.get()); }

    void fill(int x0, int y0, int z0, int x1, int y1, int z1, int id)
    {
        for (int x = x0; x <= x1; x++)
            for (int y = y0; y <= y1; y++)
                for (int z = z0; z <= z1; z++) Level_setTileNotifyNone(&level, x, y, z, id);
    }
    // A plain entity whose box bottom is at feetY, centred on (x, z).
    Entity at(float x, float feetY, float z, float footSize = 0.0f)
    {
        Entity e;
        Entity_init(&e, &level);
        Entity_setPos(&e, x, feetY + e.bbHeight / 2.0f, z);
        e.footSize = footSize;
        return e;
    }
};

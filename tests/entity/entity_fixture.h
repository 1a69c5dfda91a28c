// A 16 x 16 x 16 level with a stone floor at y = 0 and entities to move in it.
#pragma once
#include <gtest/gtest.h>

#include "base/math_tables.h"
#include "entity/entity.h"
#include "world/block.h"
#include "world/level.h"

class EntityLevel : public ::testing::Test {
protected:
    Level level{};

    void SetUp() override
    {
        Math_initTables();
        BlockTypes_init();
        Level_init(&level, 16, 16, 16);
        fill(0, 0, 0, 15, 0, 15, BLOCK_STONE);
    }
    void TearDown() override { Level_destroy(&level); }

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

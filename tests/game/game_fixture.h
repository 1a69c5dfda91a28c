// The game record on a 16 x 16 x 16 level with a stone floor (y = 0..3), the
// player standing in a corner, no window: ticks' input steps run headless.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>

#include "base/math_tables.h"
#include "game/block_editing.h"
#include "game/game.h"
#include "game/input.h"
#include "game/net_play.h"
#include "game/tick.h"
#include "support/process.h"
#include "world/block.h"

class GameLevel : public ::testing::Test {
protected:
    static constexpr int kFloorTop = 3;  // highest stone layer

    void SetUp() override
    {
        Math_initTables();
        BlockTypes_init();
        // Every field zero as at process start (no thread uses the record in
        // these tests), with default options, the timer, the input and the hand.
        Shell_resetHeadless();
        NetPlay_setState(NET_OFF);
        // A key that changes a setting saves it: into this test's own folder,
        // not the working directory's options.txt.
        snprintf(game.options.path, sizeof game.options.path, "%s/options.txt", Test_tempDir("game-level").c_str());
        WorldSim_init(&game.world, nullptr);
        Level_init(&game.world.level, 16, 16, 16);
        fill(0, 0, 0, 15, kFloorTop, 15, BLOCK_STONE);
        WorldSim_levelIn(&game.world, WORLD_LEVEL_LOADED, nullptr);
        Entity_setPos(&game.world.player.e, 1.5f, kFloorTop + 1.0f + 0.9f, 1.5f);
        Input_grabMouse();
    }
    void TearDown() override { WorldSim_destroy(&game.world); }
    // A fresh game for the next case of a table.
    void reset()
    {
        TearDown();
        SetUp();
    }

    void fill(int x0, int y0, int z0, int x1, int y1, int z1, int id)
    {
        for (int x = x0; x <= x1; x++)
            for (int y = y0; y <= y1; y++)
                for (int z = z0; z <= z1; z++) Level_setTileNotifyNone(&game.world.level, x, y, z, id);
    }
    int tile(int x, int y, int z) { return Level_getTile(&game.world.level, x, y, z); }
    void aimAt(int x, int y, int z, int face = FACE_TOP)
    {
        HitResult hit{};
        HitResult_setBlock(&hit, x, y, z, face);
        Game_setPick(&hit, nullptr);
    }
    void aimAtEntity(Entity* e)
    {
        HitResult hit{};
        HitResult_setEntity(&hit);
        Game_setPick(&hit, e);
    }
    void aimAtNothing() { Game_setPick(nullptr, nullptr); }
    const BlockEditingState& editing() { return *BlockEditing_state(); }
    const InputState& input() { return *Input_state(); }
    void give(int slot, int id, int count)
    {
        game.world.player.inventory.slots[slot] = id;
        game.world.player.inventory.count[slot] = count;
    }
    // One tick's input step, as the tick runs it.
    void tick()
    {
        game.tickCount++;
        Game_tickInput();
    }
    void press(int kind, int code) { Input_queue(kind, code, true); }
    void release(int kind, int code) { Input_queue(kind, code, false); }
};

// The game tick while connected: no mob comes to a server's level, and death
// on one has a way back through the game-over screen's "Respawn".
#include "game_fixture.h"

#include "game/net_play.h"
#include "ui/menus.h"
#include "ui/ui_hooks.h"

namespace {

using MultiplayerTick = GameLevel;

// Shelves of stone every third layer under a roof: dark floors with two free
// cells above, where the spawning step finds room on most of its tries.
void makeShelves(Level* level)
{
    Level_destroy(level);
    Level_init(level, 128, 128, 64);
    for (int y = 0; y < 64; y += 3)
        for (int z = 0; z < 128; z++)
            for (int x = 0; x < 128; x++) Level_setTileRaw(level, x, y, z, BLOCK_STONE);
    Level_calcLightDepths(level, 0, 0, 128, 128);
}

TEST_F(MultiplayerTick, MobsSpawnInSinglePlayerOnlyNeverWhileConnected)
{
    struct Case {
        const char* name;
        bool connected;
    };
    for (const Case c : {Case{"single-player", false}, Case{"connected", true}}) {
        reset();
        makeShelves(&game.level);
        Entity_setPos(&game.player.e, 64.5f, 1.0f + 1.62f, 64.5f);
        game.noLevelTicks = c.connected;  // as the connection sets it up
        game.netActive = c.connected;
        for (int t = 0; t < 1000 && game.entities.mobCount == 0; t++) Game_tick();
        EXPECT_EQ(game.entities.mobCount > 0, !c.connected) << c.name;
        game.netActive = false;
    }
}

TEST_F(MultiplayerTick, RespawnBringsThePlayerBackAliveAtTheSpawn)
{
    Game_installUiHooks();
    Level_setSpawn(&game.level, 8, kFloorTop + 1, 8, 90.0f);
    game.noLevelTicks = true;
    game.netActive = true;
    Entity* e = &game.player.e;
    Mob_hurt(e, nullptr, 50);
    ASSERT_LE(e->health, 0);
    ASSERT_TRUE(e->dead);
    for (int t = 0; t < 30; t++) Game_tick();  // lies dead; the game-over screen opens
    GameOverScreen* over = GameOver_get();
    ASSERT_EQ(game.currentScreen, &over->screen);
    const Button& respawn = over->buttons[0];
    EXPECT_STREQ(respawn.text, "Respawn");
    ASSERT_TRUE(respawn.enabled);

    over->screen.mouseClicked(&over->screen, respawn.x + 1, respawn.y + 1, 0);
    EXPECT_EQ(game.currentScreen, nullptr);
    EXPECT_EQ(e->health, 20);
    EXPECT_FLOAT_EQ(e->x, 8.5f);
    EXPECT_FLOAT_EQ(e->z, 8.5f);
    EXPECT_FLOAT_EQ(e->yRot, 90.0f);
    EXPECT_FLOAT_EQ(e->bbHeight, 1.8f);
    for (int t = 0; t < 40; t++) Game_tick();  // and the game goes on
    EXPECT_EQ(game.currentScreen, nullptr);
    EXPECT_EQ(e->health, 20);
    EXPECT_NEAR(e->y - e->heightOffset, kFloorTop + 1.0f, 0.01f) << "standing on the floor";

    // A second death runs the death hook again: the camera drops to the floor.
    Mob_hurt(e, nullptr, 50);
    EXPECT_FLOAT_EQ(e->heightOffset, 0.1f);
    game.netActive = false;

    // Alone, the game-over screen keeps its new level.
    game.noLevelTicks = false;
    Game_openScreen(nullptr);
    EXPECT_STREQ(over->buttons[0].text, "Generate new level...");
    EXPECT_EQ(over->buttons[0].id, GAME_OVER_NEW_LEVEL);
}

}  // namespace

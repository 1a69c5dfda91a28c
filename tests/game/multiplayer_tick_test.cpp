// The game tick while connected: no mob comes to a server's level, and death
// on one has a way back through the game-over screen's "Respawn".
#include "game_fixture.h"

#include "game/net_play.h"
#include "game/screen_control.h"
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
            for (int x = 0; x < 128; x++) Level_setTileNotifyNone(level, x, y, z, BLOCK_STONE);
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
        makeShelves(&game.world.level);
        Entity_setPos(&game.world.player.e, 64.5f, 1.0f + 1.62f, 64.5f);
        game.world.rules.levelTicksOnServer = c.connected;  // as the connection sets it up
        NetPlay_setState(c.connected ? NET_PLAYING : NET_OFF);
        for (int t = 0; t < 1000 && game.world.entities.mobCount == 0; t++) Game_tick();
        EXPECT_EQ(game.world.entities.mobCount > 0, !c.connected) << c.name;
        NetPlay_setState(NET_OFF);
    }
}

TEST_F(MultiplayerTick, RespawnBringsThePlayerBackAliveAtTheSpawn)
{
    Game_installUiHooks();
    Level_setSpawn(&game.world.level, 8, kFloorTop + 1, 8, 90.0f);
    game.world.rules.levelTicksOnServer = 1;
    NetPlay_setState(NET_PLAYING);
    Entity* e = &game.world.player.e;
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
    NetPlay_setState(NET_OFF);

    // Alone, the game-over screen keeps its new level.
    game.world.rules.levelTicksOnServer = 0;
    Game_openScreen(nullptr);
    EXPECT_STREQ(over->buttons[0].text, "Generate new level...");
    EXPECT_EQ(over->buttons[0].id, GAME_OVER_NEW_LEVEL);
}

int hotbarCount(int id)
{
    int n = 0;
    for (int i = 0; i < INVENTORY_SLOTS; i++)
        if (game.world.player.inventory.slots[i] == id) n += game.world.player.inventory.count[i];
    return n;
}

// A dig while connected drops its item at once; the server's answer decides
// whether it stays: the block sent back (refused) takes it back, from the
// ground or from the hotbar; the hole sent back, or no answer for two
// seconds, lets it stand.
TEST_F(MultiplayerTick, ARefusedDigTakesBackItsItemWhereverItIs)
{
    struct Case {
        const char* name;
        bool connected;
        bool underThePlayer;  // the player falls into the hole and collects the item
        int answerAfterTicks;
        int answer;  // the block the server sets there, after the hole if that is sent first
        bool holeFirst;
        bool itemStays;
    };
    const Case cases[] = {
        {"refused, on the ground", true, false, 2, BLOCK_STONE, false, false},
        {"refused, in the hotbar", true, true, 30, BLOCK_STONE, false, false},
        {"accepted, then built on", true, false, 2, BLOCK_STONE, true, true},
        {"answered too late", true, false, 45, BLOCK_STONE, false, true},
        {"single-player", false, false, 2, BLOCK_STONE, false, true},
    };
    const int x = 8, y = kFloorTop, z = 8;
    for (const Case& c : cases) {
        reset();
        Game_forgetPendingDigs();
        NetPlay_setState(c.connected ? NET_PLAYING : NET_OFF);
        if (c.underThePlayer) Entity_setPos(&game.world.player.e, x + 0.5f, kFloorTop + 1.0f + 0.9f, z + 0.5f);
        Game_destroyBlock(x, y, z);
        ASSERT_EQ(game.world.entities.itemCount, 1) << c.name;
        int resource = game.world.entities.items[0].resource;
        for (int t = 0; t < c.answerAfterTicks; t++) Game_tick();
        if (c.underThePlayer) {
            ASSERT_EQ(hotbarCount(resource), 1) << c.name << ": collected before the answer";
        }
        if (c.holeFirst) Game_blockSetByServer(x, y, z, BLOCK_AIR);
        Level_setTileNotifyAll(&game.world.level, x, y, z, c.answer);
        Game_blockSetByServer(x, y, z, c.answer);
        for (int t = 0; t < 5; t++) Game_tick();
        int items = game.world.entities.itemCount + hotbarCount(resource);
        EXPECT_EQ(items, c.itemStays ? 1 : 0) << c.name;
        NetPlay_setState(NET_OFF);
    }
}

}  // namespace

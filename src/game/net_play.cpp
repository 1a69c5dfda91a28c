// The game's side of multiplayer: starting and servicing the connection, and
// the hooks through which the server's packets reach the screens, the chat,
// the renderer and the player.
#include "game/net_play.h"

#include <cstdio>
#include <cstdlib>

#include "game/block_editing.h"
#include "game/game.h"
#include "game/screen_control.h"
#include "ui/progress_screen.h"
#include "world/block.h"

static NetSession session;

NetSessionState NetPlay_state()
{
    return session.state;
}

bool NetPlay_connected()
{
    return session.state == NET_AWAITING_LEVEL || session.state == NET_PLAYING;
}

bool NetPlay_waitingForLevel()
{
    return session.state == NET_CONNECTING || session.state == NET_AWAITING_LEVEL;
}

const NetworkClient* NetPlay_client()
{
    return &session.client;
}

void NetPlay_end()
{
    session.state = NET_OFF;
}

void NetPlay_setState(NetSessionState state)
{
    session.state = state;
}

// The error screen, and the same words on standard error for whoever started the game.
static void showError(void*, const char* title, const char* text)
{
    fprintf(stderr, "%s: %s\n", title, text);
    Game_showError(title, text);
}

static void showClientError(void*)
{
    Game_showClientError();
}

static void enableLevelTicks(void*)
{
    Game_enableLevelTicks();
}

// Into the chat history, and onto standard output as a record of the session
// (there without the "&x" colour codes, which only the game's font reads).
static void addChatLine(void*, const char* text)
{
    Chat_addLine(&game.chat, text);
    char plain[CHAT_LINE_BYTES];
    NetworkPlayer_displayName(text, plain, (int)sizeof plain);
    printf("%s\n", plain);
    fflush(stdout);
}

void NetPlay_respawnPlayer()
{
    WorldSim_respawnPlayer(&game.world);
}

static void blockSet(void*, int x, int y, int z, int id)
{
    Game_blockSetByServer(x, y, z, id);
}

// The server's level is in the world, with its entities afresh: rebuild what
// draws it, forget the digs the old level's server never answered, and show the world.
static void levelInstalled(void*)
{
    Render_attachLevel(&game.renderer, &game.world.level, game.textureTerrain);
    Game_forgetPendingDigs();
    Game_releaseMemorySoon();
    session.state = NET_PLAYING;
}

// The remote players' turn in the world's tick.
static void tickRemotePlayers(void*)
{
    NetPlay_tickPlayers();
}

void NetPlay_start()
{
    if (!game.cmd.host[0]) return;
    const char* user = game.cmd.userName[0] ? game.cmd.userName : "guest";
    NetworkClient_start(&session.client, game.cmd.host, game.cmd.port, user);
}

void NetPlay_showConnecting()
{
    NetworkHooks hooks{};
    hooks.showError = showError;
    hooks.showClientError = showClientError;
    hooks.enableLevelTicks = enableLevelTicks;
    hooks.addChatLine = addChatLine;
    hooks.levelInstalled = levelInstalled;
    hooks.blockSet = blockSet;
    hooks.progress = ProgressScreen_sink();
    NetworkClient_attach(&session.client, &game.world, &hooks);
    game.world.rules.levelTicksOnServer = 1;
    game.world.remotePlayers = WorldRemotePlayers{nullptr, tickRemotePlayers};
    NetworkClient_showConnecting(&session.client);
    // The title alone draws nothing: draw the page once so the wait shows.
    Progress_setPercent(-1);
    session.state = NET_CONNECTING;
}

bool NetPlay_tick()
{
    if (session.state == NET_CONNECTING && NetworkClient_poll(&session.client)) {
        // A failure to connect has shown its error screen, which ended the session already.
        if (session.state == NET_CONNECTING) session.state = session.client.connected ? NET_AWAITING_LEVEL : NET_OFF;
    }
    if (!NetPlay_connected()) return true;
    if (NetworkClient_tick(&session.client) == NET_TICK_BROKEN) return false;
    if (NetPlay_connected() && session.client.levelReceived) {
        const Entity* e = &game.world.player.e;
        NetworkClient_sendPosition(&session.client, e->x, e->y, e->z, e->yRot, e->xRot);
    }
    return true;
}

void NetPlay_tickPlayers()
{
    // The mob tick (health, air, walking animation) joins once mobs have one;
    // until then each runs its own tick hook, which moves it along its queue.
    NetworkClient_tickPlayers(&session.client, nullptr);
}

// For the end-to-end tests, which compare a game's copy of the server's level
// with the server's own file: with STONEWICK_TEST_LEVEL_DUMP naming a file,
// shutdown writes three text lines (sizes; mobs and dropped items in the
// tables; the player's health) and then the blocks, one byte each, in the
// level's own order.
static void dumpLevelForTests()
{
    const char* path = getenv("STONEWICK_TEST_LEVEL_DUMP");
    if (!path || !path[0] || !session.client.levelReceived || !game.world.level.blocks) return;
    FILE* f = fopen(path, "wb");
    if (!f) return;
    const Level* l = &game.world.level;
    fprintf(f, "size %d %d %d\nmobs %d items %d\nhealth %d\n", (int)l->width, (int)l->height, (int)l->depth,
            (int)game.world.entities.mobCount, (int)game.world.entities.itemCount, (int)game.world.player.e.health);
    fwrite(l->blocks, 1, (size_t)l->width * l->height * l->depth, f);
    fclose(f);
}

void NetPlay_shutdown()
{
    dumpLevelForTests();
    if (NetPlay_connected()) NetworkClient_close(&session.client);
}

void Net_sendSetBlock(int x, int y, int z, int mode, int blockId)
{
    if (NetPlay_connected()) NetworkClient_sendSetBlock(&session.client, x, y, z, mode, blockId);
}

void Game_sendChat(const char* text)
{
    if (NetPlay_connected()) NetworkClient_sendMessage(&session.client, text);
}

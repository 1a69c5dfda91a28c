// The game's side of multiplayer: starting and servicing the connection, and
// the hooks through which the server's packets reach the screens, the chat,
// the renderer and the player.
//
// The error screen and the chat history are not built yet. Until they are,
// an error is shown on the progress page (kept up every tick, the world not
// drawn behind it) and written to standard error, and chat lines are written
// to standard output.
#include "game/net_play.h"

#include <cstdio>

#include "game/game.h"
#include "ui/progress_screen.h"
#include "world/block.h"

// The error shown, if any: redrawn every tick, since nothing else draws meanwhile.
static bool errorShown;

static void showError(void*, const char* title, const char* text)
{
    fprintf(stderr, "%s: %s\n", title, text);
    game.netActive = false;
    errorShown = true;
    // The stand-in keeps the world hidden behind the page.
    game.connecting = true;
    Progress_setTitle(title);
    progressScreen.lastDraw = 0;   // shown now, however recent the last draw
    Progress_setText(text);
}

static void showClientError(void* context)
{
    showError(context, "Client error", "The game broke! [java.lang.NullPointerException]");
    game.noLevelTicks = false;
    game.abortTick = true;
}

static void enableLevelTicks(void*)
{
    game.noLevelTicks = false;
}

static void addChatLine(void*, const char* text)
{
    printf("%s\n", text);
    fflush(stdout);
}

static void respawnPlayer()
{
    Entity* e = &game.player.e;
    e->heightOffset = 1.62f;
    Entity_setSize(e, 0.6f, 1.8f);
    Entity_resetPos(e);
    e->health = 20;
    e->deathTime = 0;
    e->hasOldPos = 0;
    e->inBlockMap = 1;
    Entity_beginTick(e);
}

// The server's level is in place and its remote players gone: rebuild what
// draws it, start the entities afresh and show the world.
static void levelInstalled(void*)
{
    ChunkRenderer_destroy(&game.chunkRenderer);
    ChunkRenderer_init(&game.chunkRenderer, &game.level, (int)game.textureTerrain);
    game.chunkRenderer.viewDistance = game.options.viewDistance;
    game.entities.mobCount = 0;
    game.entities.itemCount = 0;
    game.entities.arrowCount = 0;
    game.entities.primedTntCount = 0;
    respawnPlayer();
    game.player.inventory.slots[8] = BLOCK_TNT;
    game.player.inventory.count[8] = 10;
    game.connecting = false;
}

void NetPlay_start()
{
    if (!game.cmd.host[0]) return;
    const char* user = game.cmd.userName[0] ? game.cmd.userName : "guest";
    NetworkClient_start(&game.net, game.cmd.host, game.cmd.port, user);
}

void NetPlay_showConnecting()
{
    NetworkHooks hooks{};
    hooks.showError = showError;
    hooks.showClientError = showClientError;
    hooks.enableLevelTicks = enableLevelTicks;
    hooks.addChatLine = addChatLine;
    hooks.levelInstalled = levelInstalled;
    hooks.progress = ProgressScreen_sink();
    NetworkClient_attach(&game.net, &game.level, &game.player, &game.entities, &hooks);
    game.noLevelTicks = true;
    NetworkClient_showConnecting(&game.net);
    // The title alone draws nothing: draw the page once so the wait shows.
    Progress_setPercent(-1);
    game.awaitingConnection = true;
    game.connecting = true;
}

bool NetPlay_tick()
{
    if (errorShown) Progress_setPercent(-1);
    if (game.awaitingConnection && NetworkClient_poll(&game.net)) {
        game.netActive = game.net.connected;
        game.awaitingConnection = false;
    }
    if (!game.netActive) return true;
    NetworkClient_tick(&game.net);
    if (game.abortTick) {
        game.abortTick = false;
        return false;
    }
    if (game.netActive && game.net.levelReceived) {
        const Entity* e = &game.player.e;
        NetworkClient_sendPosition(&game.net, e->x, e->y, e->z, e->yRot, e->xRot);
    }
    return true;
}

void NetPlay_tickPlayers()
{
    // The mob tick (health, air, walking animation) joins once mobs have one;
    // until then each runs its own tick hook, which moves it along its queue.
    NetworkClient_tickPlayers(&game.net, nullptr);
}

void NetPlay_shutdown()
{
    if (game.netActive) NetworkClient_close(&game.net);
}

void Net_sendSetBlock(int x, int y, int z, int mode, int blockId)
{
    if (game.netActive) NetworkClient_sendSetBlock(&game.net, x, y, z, mode, blockId);
}

void Game_sendChat(const char* text)
{
    if (game.netActive) NetworkClient_sendMessage(&game.net, text);
}

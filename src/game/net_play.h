// Multiplayer in the game shell: the connection started from the command
// line, the tick's network step, and what the server's packets do to the
// game (the hooks the network client is given). The session, with its
// client, is net_play.cpp's own record: the rest of the shell asks through
// the calls below.
#pragma once

#include "net/network_client.h"

// Where the session stands: it runs one way, off to connecting (the connect
// thread's result awaited) to awaiting the level (connected, no level yet) to
// playing, and the error screen ends it from any of them.
enum NetSessionState { NET_OFF = 0, NET_CONNECTING, NET_AWAITING_LEVEL, NET_PLAYING };

struct NetSession {
    NetSessionState state;
    NetworkClient client;
};

NetSessionState NetPlay_state();
// Connected to a server (its level in or not): edits and chat go to it.
bool NetPlay_connected();
// Between "Connecting.." and the server's level: the game draws no frame.
bool NetPlay_waitingForLevel();
// The client, to read the remote players' names from.
const NetworkClient* NetPlay_client();
// The error screen ends network play.
void NetPlay_end();
// For tests, which play through a session's states without a server.
void NetPlay_setState(NetSessionState state);

// Start-up, before the window: starts the connect thread when a host is given.
void NetPlay_start();
// Start-up, once the window and the placeholder level exist: the client is
// pointed at the game, "Connecting.." shown, and the connect result awaited.
void NetPlay_showConnecting();
// The tick's network step: takes the connect result when it is there,
// services the connection and sends the player's position. False when the
// tick must end here (the connection broke).
bool NetPlay_tick();
// The tick's remote players, in active-list order.
void NetPlay_tickPlayers();
// The player back at the level's spawn with full health, as when a server's
// level arrives; the game-over screen's "Respawn" in multiplayer.
void NetPlay_respawnPlayer();
// Shutdown: closes the connection if one is up.
void NetPlay_shutdown();

// A block edit of the player's, sent before the local change while connected
// (mode 0 destroyed, 1 placed). The digging and placing code calls it.
void Net_sendSetBlock(int x, int y, int z, int mode, int blockId);
// A chat line typed by the player: sent while connected, otherwise nothing.
void Game_sendChat(const char* text);

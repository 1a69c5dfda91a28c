// One client's session, inside the server: its send queue, the packets it
// sends, joining and leaving. Used by server.cpp.
#pragma once
#include <cstdint>

#include "server/server.h"

// Queues a whole packet for the client; a loading client's block changes wait
// in its deferred queue instead. A packet that does not fit drops the client
// as too slow. False when it was not queued.
bool Session_queue(Server* s, ServerClient* c, const uint8_t* packet, int length);
// The same packet to every playing client but except (may be null).
void Session_broadcast(Server* s, const uint8_t* packet, int length, const ServerClient* except);
// A changed block to every client: playing ones at once, loading ones after their level.
void Session_broadcastChange(Server* s, int x, int y, int z, int id);
// A message from the server itself (shown highlighted) to every playing client.
void Session_announce(Server* s, const char* text);
// Handles up to SERVER_PACKETS_PER_TICK whole packets from the receive buffer.
void Session_handlePackets(Server* s, ServerClient* c);
// Tells the client why, sends what is queued, then closes; one line on stderr.
void Session_disconnect(Server* s, ServerClient* c, const char* reason);
// The connection is gone (closed by the client, failed, or too slow): the
// others are told, one line on stderr; the socket closes at once.
void Session_drop(Server* s, ServerClient* c, const char* reason);
// Sends the next pieces of a loading client's level while its queue has room;
// once it is all sent, spawns the player.
void Session_streamLevel(Server* s, ServerClient* c);
// Ends the session: the socket closed, the slot free. Its queues stay with the
// slot for the next connection, so joining and leaving do not churn memory.
void Session_free(ServerClient* c);
// Session_free, and the slot's queues freed too (the server closes).
void Session_release(ServerClient* c);

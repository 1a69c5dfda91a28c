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
// A connection that has no slot (or is leaving one) is told why at once on
// its socket (a new socket's buffer takes the packet whole); its end is shut
// and it is read, so that closing does not reset it, until the peer closes or
// the time is up.
void Session_refuseSocket(Server* s, int socket, const char* peer, const char* reason);
// An unidentified connection refused: as Session_refuseSocket, and its slot
// free at once. Once identified (or without a socket, in tests), as
// Session_disconnect.
void Session_sendAway(Server* s, ServerClient* c, const char* reason);
// The connection is gone (closed by the client, failed, or too slow): the
// others are told, one line on stderr; the socket closes at once.
void Session_drop(Server* s, ServerClient* c, const char* reason);
// Gives the players who wait for the level a compressed copy (shared, made
// off the tick) and queues the next pieces of it for each while its queue has
// room, a bounded number in all each tick; once a player's level has all
// gone, spawns it.
void Session_streamLevels(Server* s);
// Ends the session: the socket closed, the slot free and its queues given back.
void Session_free(ServerClient* c);

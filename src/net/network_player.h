// Remote players: an entity per server player, moved smoothly by a queue of
// halfway and final positions filled from the movement packets.
#pragma once
#include <cstdint>

#include "entity/entity.h"
#include "net/packet.h"

struct WorldSim;

struct MoveRecord {
    float x, y, z;          // blocks
    float yRot, xRot;       // degrees
    uint8_t hasRotation;
    uint8_t hasPosition;
};

// Each packet adds two records and a tick takes at most six, so a server
// sending faster than that would grow the queue without end: it is bounded,
// and a full queue lets go of its oldest records (the newest say where the
// player is now).
enum { MOVE_QUEUE_CAPACITY = 128 };

struct MoveQueue {
    MoveRecord records[MOVE_QUEUE_CAPACITY];   // a ring from head
    int32_t head;
    int32_t count;
};

struct NetworkPlayer {
    Entity e;
    int32_t playerId;                          // 0..127
    char name[PACKET_TEXT_LENGTH + 1];         // as received, colour codes included
    char displayName[PACKET_TEXT_LENGTH + 1];  // without "&x" colour codes
    int32_t lastX, lastY, lastZ;               // last known position, 1/32 block
    MoveQueue moves;
    uint8_t present;                           // holds the player of a current id
    uint8_t listed;                            // in the active list: ticked and drawn
};

void MoveQueue_clear(MoveQueue* q);
// Appends; a full queue first drops its oldest record.
void MoveQueue_push(MoveQueue* q, const MoveRecord* r);
// Takes the oldest record; false when empty.
bool MoveQueue_take(MoveQueue* q, MoveRecord* out);

// Removes every "&" with the character after it (a final lone "&" too).
void NetworkPlayer_displayName(const char* name, char* out, int capacity);

// A new remote player at (x, y, z) in 1/32 block, facing yaw and pitch
// (degrees), with an empty queue. Its tick hook is NetworkPlayer_tick.
void NetworkPlayer_init(NetworkPlayer* p, WorldSim* world, int playerId, const char* name, int x, int y, int z,
                        float yaw, float pitch);
// Queue moves: each adds a halfway and a final record.
void NetworkPlayer_teleport(NetworkPlayer* p, int x, int y, int z, float yaw, float pitch);
void NetworkPlayer_moveRotate(NetworkPlayer* p, int dx, int dy, int dz, float yaw, float pitch);
void NetworkPlayer_move(NetworkPlayer* p, int dx, int dy, int dz);
void NetworkPlayer_rotate(NetworkPlayer* p, float yaw, float pitch);
// Applies the oldest queued record, and more while 11 or more wait, up to six
// in one tick; then the player stands on the ground.
void NetworkPlayer_tick(NetworkPlayer* p);

// a - b brought into [-180, 180).
float NetworkPlayer_turn(float a, float b);

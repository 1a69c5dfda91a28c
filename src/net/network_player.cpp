// Remote players and their move queues.
#include "net/network_player.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "entity/mob_kinds.h"
#include "entity/world_sim.h"

void MoveQueue_clear(MoveQueue* q)
{
    q->head = 0;
    q->count = 0;
}

void MoveQueue_push(MoveQueue* q, const MoveRecord* r)
{
    if (q->count == MOVE_QUEUE_CAPACITY) {
        q->head = (q->head + 1) % MOVE_QUEUE_CAPACITY;
        q->count--;
    }
    q->records[(q->head + q->count) % MOVE_QUEUE_CAPACITY] = *r;
    q->count++;
}

bool MoveQueue_take(MoveQueue* q, MoveRecord* out)
{
    if (q->count == 0) return false;
    *out = q->records[q->head];
    q->count--;
    q->head = q->count == 0 ? 0 : (q->head + 1) % MOVE_QUEUE_CAPACITY;
    return true;
}

void NetworkPlayer_displayName(const char* name, char* out, int capacity)
{
    int n = 0;
    for (const char* s = name; *s && n < capacity - 1; s++) {
        if (*s == '&') {
            if (s[1] == 0) break;
            s++;
            continue;
        }
        out[n++] = *s;
    }
    out[n] = 0;
}

float NetworkPlayer_turn(float a, float b)
{
    float d = a - b;
    if (!std::isfinite(d)) return 0.0f;
    // Whole turns first, so a far-off angle cannot make the loops below spin.
    if (d >= 3600.0f || d <= -3600.0f) d = std::fmod(d, 360.0f);
    while (d < -180.0f) d += 360.0f;
    while (d >= 180.0f) d -= 360.0f;
    return d;
}

static void tickHook(Entity* e)
{
    NetworkPlayer_tick((NetworkPlayer*)e);
}

// A remote player's y is its eye, as the local player's is, and its body is
// drawn from 1.62 below it: the box stands on those feet (Entity_setPos alone
// would centre it on the eye, above the body), so aiming at the body picks it.
static void placeAt(NetworkPlayer* p, float x, float y, float z)
{
    Entity* e = &p->e;
    Entity_setPos(e, x, y, z);
    float drop = e->heightOffset - e->bbHeight / 2.0f;
    e->bb.y0 -= drop;
    e->bb.y1 -= drop;
}

void NetworkPlayer_init(NetworkPlayer* p, WorldSim* world, int playerId, const char* name, int x, int y, int z,
                        float yaw, float pitch)
{
    Entity_initIn(&p->e, world);
    Mob_init(&p->e);   // the living fields every mob starts with
    p->e.tickHook = tickHook;
    p->e.heightOffset = 1.62f;
    p->playerId = playerId;
    snprintf(p->name, sizeof p->name, "%s", name);
    NetworkPlayer_displayName(p->name, p->displayName, (int)sizeof p->displayName);
    p->lastX = x;
    p->lastY = y;
    p->lastZ = z;
    placeAt(p, (float)x / 32.0f, (float)y / 32.0f, (float)z / 32.0f);
    p->e.yRot = yaw;
    p->e.xRot = pitch;
    p->e.xo = p->e.x;
    p->e.yo = p->e.y;
    p->e.zo = p->e.z;
    p->e.yRotO = yaw;
    p->e.xRotO = pitch;
    MoveQueue_clear(&p->moves);
    p->present = 0;
    p->listed = 0;
}

// Relative moves wrap rather than overflow when a server keeps pushing one way.
static int32_t addWrapping(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a + (uint32_t)b);
}

static void pushPair(NetworkPlayer* p, MoveRecord half, MoveRecord last)
{
    MoveQueue_push(&p->moves, &half);
    MoveQueue_push(&p->moves, &last);
}

void NetworkPlayer_teleport(NetworkPlayer* p, int x, int y, int z, float yaw, float pitch)
{
    MoveRecord half{(float)(x + p->lastX) / 64.0f, (float)(y + p->lastY) / 64.0f, (float)(z + p->lastZ) / 64.0f,
                    p->e.yRot + NetworkPlayer_turn(yaw, p->e.yRot) / 2.0f,
                    p->e.xRot + NetworkPlayer_turn(pitch, p->e.xRot) / 2.0f, 1, 1};
    p->lastX = x;
    p->lastY = y;
    p->lastZ = z;
    MoveRecord last{(float)x / 32.0f, (float)y / 32.0f, (float)z / 32.0f, yaw, pitch, 1, 1};
    pushPair(p, half, last);
}

static void moveBy(NetworkPlayer* p, int dx, int dy, int dz, float yaw, float pitch, bool rotate)
{
    MoveRecord half{((float)p->lastX + (float)dx / 2.0f) / 32.0f, ((float)p->lastY + (float)dy / 2.0f) / 32.0f,
                    ((float)p->lastZ + (float)dz / 2.0f) / 32.0f, 0.0f, 0.0f, 0, 1};
    if (rotate) {
        half.yRot = p->e.yRot + NetworkPlayer_turn(yaw, p->e.yRot) / 2.0f;
        half.xRot = p->e.xRot + NetworkPlayer_turn(pitch, p->e.xRot) / 2.0f;
        half.hasRotation = 1;
    }
    p->lastX = addWrapping(p->lastX, dx);
    p->lastY = addWrapping(p->lastY, dy);
    p->lastZ = addWrapping(p->lastZ, dz);
    MoveRecord last{(float)p->lastX / 32.0f, (float)p->lastY / 32.0f, (float)p->lastZ / 32.0f,
                    rotate ? yaw : 0.0f, rotate ? pitch : 0.0f, (uint8_t)rotate, 1};
    pushPair(p, half, last);
}

void NetworkPlayer_moveRotate(NetworkPlayer* p, int dx, int dy, int dz, float yaw, float pitch)
{
    moveBy(p, dx, dy, dz, yaw, pitch, true);
}

void NetworkPlayer_move(NetworkPlayer* p, int dx, int dy, int dz)
{
    moveBy(p, dx, dy, dz, 0.0f, 0.0f, false);
}

void NetworkPlayer_rotate(NetworkPlayer* p, float yaw, float pitch)
{
    MoveRecord half{0.0f, 0.0f, 0.0f, p->e.yRot + NetworkPlayer_turn(yaw, p->e.yRot) / 2.0f,
                    p->e.xRot + NetworkPlayer_turn(pitch, p->e.xRot) / 2.0f, 1, 0};
    MoveRecord last{0.0f, 0.0f, 0.0f, yaw, pitch, 1, 0};
    pushPair(p, half, last);
}

static void apply(NetworkPlayer* p, const MoveRecord* r)
{
    if (r->hasPosition) placeAt(p, r->x, r->y, r->z);
    else placeAt(p, p->e.x, p->e.y, p->e.z);
    if (r->hasRotation) {
        p->e.yRot = r->yRot;
        p->e.xRot = r->xRot;
    }
}

void NetworkPlayer_tick(NetworkPlayer* p)
{
    // One record a tick keeps pace with a server sending a move a tick; a
    // player who fell behind catches up, six at most, down to ten waiting.
    MoveRecord r;
    int taken = 0;
    if (MoveQueue_take(&p->moves, &r)) {
        apply(p, &r);
        taken++;
    }
    while (taken < 6 && p->moves.count >= 11 && MoveQueue_take(&p->moves, &r)) {
        apply(p, &r);
        taken++;
    }
    p->e.onGround = 1;
}

// The local player: creation and respawn, its tick from the held keys, death.
#include "entity/player.h"

#include <cmath>
#include <cstring>

#include "base/random.h"
#include "entity/arrow.h"
#include "entity/item.h"
#include "entity/mob.h"
#include "entity/mob_kinds.h"
#include "world/block.h"

void Inventory_init(Inventory* inv)
{
    for (int i = 0; i < INVENTORY_SLOTS; i++) {
        inv->slots[i] = -1;
        inv->count[i] = 0;
        inv->popTime[i] = 0;
    }
    inv->selected = 0;
}

bool Inventory_addResource(Inventory* inv, int32_t id)
{
    if (id <= 0) return false;
    int slot = -1;
    for (int i = 0; i < INVENTORY_SLOTS && slot < 0; i++)
        if (inv->slots[i] == id) slot = i;
    for (int i = 0; i < INVENTORY_SLOTS && slot < 0; i++)
        if (inv->slots[i] == -1) slot = i;
    if (slot < 0 || inv->count[slot] > 98) return false;
    inv->slots[slot] = id;
    inv->count[slot] += 1;
    inv->popTime[slot] = 5;
    return true;
}

void Player_init(Player* player, WorldSim* world)
{
    Entity* e = &player->e;
    Entity_initIn(e, world);
    e->heightOffset = 1.62f;
    e->typeId = ENTITY_TYPE_PLAYER;
    Entity_resetPos(e);
    memset(player->keys, 0, sizeof player->keys);
    player->userType = 0;
    player->score = 0;
    player->arrows = 20;
    player->bob = player->oBob = 0.0f;
    player->tilt = player->oTilt = 0.0f;
    Mob_init(e);
    e->dieHook = Player_die;
    Inventory_init(&player->inventory);
}

void Player_respawn(Player* player)
{
    Entity* e = &player->e;
    e->heightOffset = 1.62f;
    Entity_setSize(e, 0.6f, 1.8f);
    Entity_resetPos(e);
    e->health = 20;
    e->deathTime = 0;
    // Alive again: the next death runs the death hook again, and no fall
    // before this one is counted on landing.
    e->dead = 0;
    e->fallDistance = 0.0f;
}

void Player_setKey(Player* player, int index, bool down)
{
    if (index < 0 || index >= PLAYER_KEY_COUNT) return;
    player->keys[index] = down ? 1 : 0;
}

void Player_releaseAllKeys(Player* player)
{
    memset(player->keys, 0, sizeof player->keys);
}

void Player_addScore(Player* player, int32_t points)
{
    player->score += points;
}

void Player_giveStartingTnt(Player* player)
{
    player->inventory.slots[8] = BLOCK_TNT;
    player->inventory.count[8] = 10;
}

void Player_die(Entity* e, Entity* killer)
{
    Entity_setSize(e, 0.2f, 0.2f);
    Entity_setPos(e, e->x, e->y, e->z);
    e->yd = 0.1f;
    if (killer) {
        float a = (e->hurtDir + e->yRot) * (float)M_PI / 180.0f;
        e->xd = -std::cos(a) * 0.1f;
        e->zd = -std::sin(a) * 0.1f;
    } else {
        e->xd = e->zd = 0.0f;
    }
    e->heightOffset = 0.1f;  // the camera drops to the floor
}

void Player_tick(Player* player)
{
    Entity* e = &player->e;
    Entity_beginTick(e);
    Mob_tick(e);
    Inventory_tick(&player->inventory);
    player->oTilt = player->tilt;
    player->oBob = player->bob;

    // Held keys to input; the dead get none but still fall and slide.
    float xa = 0.0f, za = 0.0f;
    bool alive = e->health > 0;
    bool inWater = Entity_isInWater(e), inLava = Entity_isInLava(e);
    if (alive) {
        if (player->keys[PLAYER_KEY_FORWARD]) za = -1.0f;
        if (player->keys[PLAYER_KEY_BACK]) za += 1.0f;
        if (player->keys[PLAYER_KEY_LEFT]) xa = -1.0f;
        if (player->keys[PLAYER_KEY_RIGHT]) xa += 1.0f;
        xa *= 0.98f;
        za *= 0.98f;
        // Swimming up a little each tick in a liquid; a jump only from the ground.
        if (player->keys[PLAYER_KEY_JUMP]) {
            if (inWater || inLava) e->yd += 0.04f;
            else if (e->onGround) e->yd = 0.42f;
        }
    }
    Mob_travel(e, xa, za);
    Entity_pushEntities(e);

    if (alive) {
        Player_pickUpItems(player);
        Player_pickUpArrows(player);
    }

    float speed = std::sqrt(e->xd * e->xd + e->zd * e->zd);
    float bobTarget = e->onGround && alive ? (speed < 0.1f ? speed : 0.1f) : 0.0f;
    float tiltTarget = !e->onGround && alive ? std::atan(-0.2f * e->yd) * 15.0f : 0.0f;
    player->bob += (bobTarget - player->bob) * 0.4f;
    player->tilt += (tiltTarget - player->tilt) * 0.8f;
}

void Player_turn(Player* player, float dx, float dy)
{
    // The frame recentres the cursor right after, so it is not moved here.
    Entity_turn(&player->e, dx, dy);
}

// The local player: creation at the spawn point and mouse look.
#include "entity/player.h"

#include <cstring>

#include "base/random.h"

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

// The living-entity fields every mob starts with (three random draws, in this order).
static void initMobFields(Entity* e)
{
    e->footSize = 0.5f;
    e->rotA = (float)(Math_random() + 1.0) * 0.01f;
    e->timeOffs = (float)Math_random() * 12398.0f;
    e->rot = (float)(Math_random() * 3.141592653589793 * 2.0);
    e->isMob = 1;
    e->health = e->lastHealth = 20;
    e->invulnerableTime = e->hurtTime = e->hurtDuration = 0;
    e->hurtDir = 0.0f;
    e->deathTime = e->attackTime = 0;
    e->airSupply = 300;
    e->dead = 0;
}

void Player_init(Player* player, Level* level)
{
    Entity* e = &player->e;
    Entity_init(e, level);
    e->heightOffset = 1.62f;
    e->typeId = ENTITY_TYPE_PLAYER;
    Entity_resetPos(e);
    memset(player->keys, 0, sizeof player->keys);
    player->userType = 0;
    player->score = 0;
    player->arrows = 20;
    player->bob = player->oBob = 0.0f;
    player->tilt = player->oTilt = 0.0f;
    initMobFields(e);
    Inventory_init(&player->inventory);
}

void Player_turn(Player* player, float dx, float dy)
{
    // The frame recentres the cursor right after, so it is not moved here.
    Entity_turn(&player->e, dx, dy);
}

// The player's block editing: attacking and breaking with the left button,
// using mushrooms and placing blocks with the right, picking a block with the
// middle one, and digging while the left button is held; the pick under the
// crosshair they act on, and the hand that swings and shows the block.
#include <cstdio>

#include <cstring>

#include "audio/sound.h"
#include "entity/block_effects.h"
#include "entity/mob.h"
#include "entity/mob_kinds.h"
#include "entity/pick.h"
#include "game/block_editing.h"
#include "game/game.h"
#include "game/input.h"
#include "game/net_play.h"
#include "world/block.h"

static BlockEditingState editing;

const BlockEditingState* BlockEditing_state()
{
    return &editing;
}

void Game_resetBlockEditing()
{
    memset((void*)&editing, 0, sizeof editing);
    editing.noHit = 1;
    editing.heldBlockShown = -1;
    editing.swingTime = -1;
    editing.lastBreakX = editing.lastBreakY = editing.lastBreakZ = -1;
}

void Game_pickUnderCrosshair(float partialTick)
{
    bool hit =
        Pick_underCrosshair(&game.world, &game.world.player.e, partialTick, &editing.hitResult, &editing.pickedEntity);
    editing.noHit = hit ? 0 : 1;
    editing.pickRemovals = game.world.entities.removals;
}

void Game_setPick(const HitResult* hit, Entity* entity)
{
    editing.noHit = hit ? 0 : 1;
    if (hit) editing.hitResult = *hit;
    editing.pickedEntity = entity;
    editing.pickRemovals = game.world.entities.removals;
}

static bool insideLevel(int x, int y, int z)
{
    const Level& l = game.world.level;
    return x >= 0 && y >= 0 && z >= 0 && x < l.width && y < l.depth && z < l.height;
}

static bool isPrimedTnt(const Entity* e)
{
    const PrimedTnt* t = game.world.entities.primedTnt;
    return (const void*)e >= (const void*)&t[0] && (const void*)e < (const void*)&t[PRIMED_TNT_CAPACITY];
}

Entity* Game_pickedEntity()
{
    if (editing.noHit || editing.hitResult.kind != HIT_ENTITY) return nullptr;
    Entity* e = editing.pickedEntity;
    // A frame may run several ticks on one pick; once a table has moved entries
    // the pointer may hold another entity, so it is not acted on.
    if (!e || e->removed || game.world.entities.removals != editing.pickRemovals) return nullptr;
    return e;
}

static void attackEntity()
{
    Entity* e = Game_pickedEntity();
    if (!e) return;
    if (isPrimedTnt(e)) {
        PrimedTnt_hit((PrimedTnt*)e, &game.world.player, true);  // defused, it lies as an item
        return;
    }
    Mob_hurt(e, &game.world.player.e, 4);
}

static void clickLeft()
{
    if (editing.attackCooldown > 0) return;
    editing.swinging = 1;
    editing.swingTime = -1;
    if (editing.noHit) {
        editing.attackCooldown = 10;
        return;
    }
    if (editing.hitResult.kind == HIT_ENTITY) {
        attackEntity();
        return;
    }
    const HitResult& h = editing.hitResult;
    int id = Level_getTile(&game.world.level, h.x, h.y, h.z);
    if (id == BLOCK_BASE_ROCK && game.world.player.userType < 100) return;
    const BlockType* type = Block_type(id);
    // Blocks with a hardness are dug by holding the button.
    if (!type || type->hardness != 0) return;
    Game_destroyBlock(h.x, h.y, h.z);
}

// Mushrooms are eaten, not placed, while the hotbar has one.
static bool useMushroom(int id)
{
    Inventory* inv = &game.world.player.inventory;
    if (id == BLOCK_MUSHROOM_2 && Inventory_removeResource(inv, BLOCK_MUSHROOM_2)) {
        Mob_hurt(&game.world.player.e, nullptr, 3);
    } else if (id == BLOCK_MUSHROOM_1 && Inventory_removeResource(inv, BLOCK_MUSHROOM_1)) {
        Mob_heal(&game.world.player.e, 5);
    } else {
        return false;
    }
    editing.itemHeight = 0.0f;
    return true;
}

static void clickRight()
{
    int id = Inventory_getSelected(&game.world.player.inventory);
    if (useMushroom(id)) return;
    if (editing.noHit || editing.hitResult.kind == HIT_ENTITY) return;
    const HitResult& h = editing.hitResult;
    int face = h.face >= 0 && h.face < 6 ? h.face : FACE_TOP;
    int x = h.x + faceOffsets[face][0], y = h.y + faceOffsets[face][1], z = h.z + faceOffsets[face][2];
    // Nothing is taken from the hotbar or sent for a cell outside the level.
    if (!insideLevel(x, y, z)) return;
    const BlockType* type = Block_type(id);
    if (id <= 0 || !type) return;
    int there = Level_getTile(&game.world.level, x, y, z);
    bool replaceable = there == BLOCK_AIR || (there >= BLOCK_WATER && there <= BLOCK_STILL_LAVA);
    if (!replaceable) return;
    AABB box;
    if (type->getAABB && type->getAABB(type, x, y, z, &box) && !Game_isFreeOfEntities(&box)) return;
    if (!Inventory_removeResource(&game.world.player.inventory, id)) return;
    Net_sendSetBlock(x, y, z, 1, id);  // while connected
    Level_setTileNotifyAll(&game.world.level, x, y, z, id);
    editing.itemHeight = 0.0f;
    if (type->onPlacedByPlayer) type->onPlacedByPlayer(type, &game.world.level, x, y, z);
}

void Game_clickMouse(int button)
{
    if (button == 0) clickLeft();
    else if (button == 1) clickRight();
}

void Game_playerClick(int button)
{
    Game_clickMouse(button);
    editing.lastClickTick = game.tickCount;
}

void Game_repeatHeldClicks()
{
    const InputState* in = Input_state();
    int repeat = (int)(0.25f * game.timer.ticksPerSecond);
    for (int button = 0; button < 2; button++) {
        if (in->buttonHeld[button] && !in->buttonFromScreen[button] &&
            game.tickCount - editing.lastClickTick >= repeat && in->mouseGrabbed) {
            Game_playerClick(button);
        }
    }
}

void Game_holdBackRepeats()
{
    editing.lastClickTick = game.tickCount + 10000;
}

void Game_coolDownAttack()
{
    if (editing.attackCooldown > 0) editing.attackCooldown--;
}

// While connected, the server may refuse a dig (its copy of the cell was not
// what ours was) and sends the block back. The game cannot know before that
// answer, so it drops the items at once as always and remembers the dig for
// two seconds: the server's hole (air) there lets it stand, the block sent
// back takes its items back, from the ground or from the hotbar.
enum { PENDING_DIGS = 16, PENDING_DIG_TICKS = 40 };
struct PendingDig {
    int x, y, z;
    int32_t tick;      // when it was dug; 0 for a free record
    int32_t tag;       // the netDig of its items
    int32_t resource;  // what they are
    int32_t dropped;   // how many
};
static PendingDig pendingDigs[PENDING_DIGS];
static int32_t lastDigTag;

static void rememberDig(int x, int y, int z, int32_t firstItem)
{
    const EntityTables* t = &game.world.entities;
    if (t->itemCount <= firstItem) return;  // nothing dropped: nothing to take back
    PendingDig* slot = &pendingDigs[0];
    for (PendingDig& d : pendingDigs)
        if (d.tick < slot->tick) slot = &d;  // a free record, or else the oldest
    *slot = PendingDig{x, y, z, game.tickCount, ++lastDigTag, t->items[firstItem].resource, t->itemCount - firstItem};
    if (slot->tick == 0) slot->tick = 1;
    for (int32_t i = firstItem; i < t->itemCount; i++) game.world.entities.items[i].netDig = slot->tag;
}

static void takeBackDig(const PendingDig& d)
{
    Inventory* inv = &game.world.player.inventory;
    int32_t onGround = 0;
    for (int32_t i = 0; i < game.world.entities.itemCount; i++) {
        Item* item = &game.world.entities.items[i];
        if (item->netDig != d.tag || item->e.removed) continue;
        onGround++;
        if (item->taken) Inventory_removeResource(inv, item->resource);  // already counted in the hotbar
        Entity_remove(&item->e);
    }
    for (int32_t i = onGround; i < d.dropped; i++) Inventory_removeResource(inv, d.resource);
}

void Game_blockSetByServer(int x, int y, int z, int id)
{
    for (PendingDig& d : pendingDigs) {
        if (d.tick == 0 || d.x != x || d.y != y || d.z != z) continue;
        if (game.tickCount - d.tick <= PENDING_DIG_TICKS && id != BLOCK_AIR) takeBackDig(d);
        d.tick = 0;
    }
}

void Game_forgetPendingDigs()
{
    for (PendingDig& d : pendingDigs) d.tick = 0;
}

void Game_destroyBlock(int x, int y, int z)
{
    int id = Level_getTile(&game.world.level, x, y, z);
    const BlockType* type = Block_type(id);
    if (!type) {
        Level_setTileNotifyAll(&game.world.level, x, y, z, 0);
        return;
    }
    int32_t firstItem = game.world.entities.itemCount;
    Block_dropItems(type, &game.world, x, y, z, 1.0f);  // nothing in creative mode
    if (!Level_setTileNotifyAll(&game.world.level, x, y, z, 0)) return;
    if (NetPlay_connected()) {
        Net_sendSetBlock(x, y, z, 0, Inventory_getSelected(&game.world.player.inventory));
        rememberDig(x, y, z, firstItem);
    }
    if (type->stepSound != STEP_NONE && type->stepSound < STEP_SOUND_COUNT) {
        char name[32];
        snprintf(name, sizeof name, "step.%s", stepSounds[type->stepSound].name);
        float pitch = StepSound_getPitch((int)type->stepSound) * 0.8f;
        float volume = (StepSound_getVolume((int)type->stepSound) + 1.0f) * 0.5f;
        Sound_playAt(name, (float)x, (float)y, (float)z, volume, pitch);
    }
    Block_destroyEffect(type, &game.world, x, y, z);
}

bool Game_isFreeOfEntities(const AABB* box)
{
    return WorldSim_isFreeOfEntities(&game.world, box);
}

void Game_pickBlock()
{
    // Only a block hit picks; an entity under the crosshair picks nothing.
    if (editing.noHit || editing.hitResult.kind != HIT_BLOCK) return;
    int id = Level_getTile(&game.world.level, editing.hitResult.x, editing.hitResult.y, editing.hitResult.z);
    if (id == BLOCK_GRASS) id = BLOCK_DIRT;
    if (id == BLOCK_DOUBLE_SLAB) id = BLOCK_SLAB;
    if (id == BLOCK_BASE_ROCK) id = BLOCK_STONE;
    Inventory_selectId(&game.world.player.inventory, id);
}

static void stopDigging()
{
    editing.breakProgress = 0;
    editing.breakDelay = 0;
}

void Game_stopDiggingUnderScreen()
{
    if (editing.attackCooldown < 1) stopDigging();
}

void Game_dig()
{
    // A press that began on a screen digs nothing, however long it is held.
    const InputState* in = Input_state();
    if (!(in->buttonHeld[0] && !in->buttonFromScreen[0] && in->mouseGrabbed)) {
        if (editing.attackCooldown < 1) stopDigging();
        return;
    }
    if (editing.attackCooldown >= 1) return;
    if (editing.noHit || editing.hitResult.kind == HIT_ENTITY) {
        stopDigging();
        return;
    }
    if (editing.breakDelay > 0) {
        editing.breakDelay--;
        return;
    }
    const HitResult& h = editing.hitResult;
    if (h.x != editing.lastBreakX || h.y != editing.lastBreakY || h.z != editing.lastBreakZ) {
        editing.lastBreakX = h.x;
        editing.lastBreakY = h.y;
        editing.lastBreakZ = h.z;
        editing.breakProgress = 0;
        return;
    }
    int id = Level_getTile(&game.world.level, h.x, h.y, h.z);
    // Base rock holds against digging as against clicks, but for user type 100 and up.
    if (id == BLOCK_BASE_ROCK && game.world.player.userType < 100) return;
    const BlockType* type = Block_type(id);
    if (!type) return;
    editing.breakHardness = (int32_t)type->hardness;
    Block_hitEffect(type, &game.world, h.x, h.y, h.z, h.face);
    // A block that turned softer while dug breaks as soon as it is dug enough.
    if (editing.breakProgress >= editing.breakHardness) {
        Game_destroyBlock(h.x, h.y, h.z);
        editing.breakDelay = 5;
        editing.breakProgress = 0;
    } else {
        editing.breakProgress++;
    }
}

static float clampStep(float v)
{
    return v < -0.4f ? -0.4f : (v > 0.4f ? 0.4f : v);
}

void Game_tickHand()
{
    editing.itemHeightO = editing.itemHeight;
    if (editing.swinging) {
        if (editing.swingTime == 6) {
            editing.swingTime = 0;
            editing.swinging = 0;
        } else {
            editing.swingTime++;
        }
    }
    // A newly selected block: the hand goes down, the block is swapped at the
    // bottom, and the hand comes back up.
    int id = Inventory_getSelected(&game.world.player.inventory);
    if (id != editing.heldBlockShown) editing.itemHeight += clampStep(-editing.itemHeight);
    else editing.itemHeight += clampStep(1.0f - editing.itemHeight);
    if (editing.itemHeight < 0.1f) editing.heldBlockShown = id;
}

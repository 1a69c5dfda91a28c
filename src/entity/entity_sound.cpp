// The entity sound calls, through the hooks of the entity's world.
#include "entity/entity_sound.h"

#include "entity/world_sim.h"

// Forwards sound requests to optional hooks: a null hook is skipped, as is an entity without a
// world, while detachAll takes the hook table itself because no entity is involved.
void EntitySound_playAtEntity(const char* name, Entity* entity, float volume, float pitch)
{
    const WorldSim* w = entity->world;
    if (w && w->sounds.playAtEntity) w->sounds.playAtEntity(name, entity, volume, pitch);
}

void EntitySound_moveSource(Entity* from, Entity* to)
{
    const WorldSim* w = from->world;
    if (w && w->sounds.moveSource) w->sounds.moveSource(from, to);
}

void EntitySound_detachAll(const EntitySoundHooks* hooks)
{
    if (hooks->detachAll) hooks->detachAll();
}

// The entity sound hooks and the calls that go through them.
#include "entity/entity_sound.h"

EntitySoundHooks entitySoundHooks;

void EntitySound_playAtEntity(const char* name, Entity* entity, float volume, float pitch)
{
    if (entitySoundHooks.playAtEntity) entitySoundHooks.playAtEntity(name, entity, volume, pitch);
}

void EntitySound_moveSource(Entity* from, Entity* to)
{
    if (entitySoundHooks.moveSource) entitySoundHooks.moveSource(from, to);
}

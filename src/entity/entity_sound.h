// How entities make sounds without knowing the mixer: the audio layer sits
// above the entities, so the game fills these hooks in at start-up. A null
// hook is silent.
#pragma once

struct Entity;

struct EntitySoundHooks {
    // A sound that follows the entity (footsteps).
    void (*playAtEntity)(const char* name, Entity* entity, float volume, float pitch);
    // Sounds following `from` follow `to` from now on (null: they stay where they are).
    void (*moveSource)(Entity* from, Entity* to);
};
extern EntitySoundHooks entitySoundHooks;

void EntitySound_playAtEntity(const char* name, Entity* entity, float volume, float pitch);
void EntitySound_moveSource(Entity* from, Entity* to);

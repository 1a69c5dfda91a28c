// How entities make sounds without knowing the mixer: the audio layer sits
// above the entities, so the game fills these hooks into its world record. A
// null hook is silent.
#pragma once

struct Entity;

struct EntitySoundHooks {
    // A sound that follows the entity (footsteps).
    void (*playAtEntity)(const char* name, Entity* entity, float volume, float pitch);
    // Sounds following `from` follow `to` from now on (null: they stay where they are).
    void (*moveSource)(Entity* from, Entity* to);
    // No sound follows any entity any more (the tables are emptied).
    void (*detachAll)();
};

// Through the hooks of the entity's world; an entity outside one is silent.
void EntitySound_playAtEntity(const char* name, Entity* entity, float volume, float pitch);
void EntitySound_moveSource(Entity* from, Entity* to);
void EntitySound_detachAll(const EntitySoundHooks* hooks);

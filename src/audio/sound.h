// Sounds the game plays. Until the audio output runs every call does nothing;
// the calls that only update state (moving sources) are safe at any time.
#pragma once

struct Entity;

// A sound that follows an entity, if the entity is within 32 blocks of the listener.
void Sound_playAtEntity(const char* name, Entity* entity, float volume, float pitch);
// Sounds following `from` follow `to` from now on (null: they stay where they are).
void Sound_moveSource(Entity* from, Entity* to);
// A sound at a fixed point, following nothing.
void Sound_playAt(const char* name, float x, float y, float z, float volume, float pitch);

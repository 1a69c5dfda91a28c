// Sound effects. No audio output runs yet, so nothing plays and no voice
// follows any entity.
#include "audio/sound.h"

void Sound_playAtEntity(const char* name, Entity* entity, float volume, float pitch) {}

void Sound_moveSource(Entity* from, Entity* to) {}

void Sound_playAt(const char* name, float x, float y, float z, float volume, float pitch) {}

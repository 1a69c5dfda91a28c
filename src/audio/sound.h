// What the game calls to play sounds. Without an output device every call is
// silent and loads nothing; the calls that only keep state (options, listener,
// sources) are safe at any time.
#pragma once

struct Entity;

// Opens the output and starts the music loader; audio stays off for the run
// when there is no device (nothing is reported).
void Sound_init(bool musicOn, bool soundOn);
// Stops the loader and the output (both joined), then frees every sound and piece.
void Sound_shutdown();
// The two option switches; called every frame.
void Sound_setOptions(bool musicOn, bool soundOn);
// Hears from this entity (or nobody); voices following entities take their
// current positions. Called every frame with the player.
void Sound_setListener(Entity* entity);
// Sounds following `from` follow `to` from now on (null: they stay where they are).
void Sound_moveSource(Entity* from, Entity* to);
// No sound follows any entity any more; they play on where they are.
void Sound_detachSources();

// Plays one variant of a "step." sound: at a fixed point when `source` is null,
// else following that entity from (x, y, z).
void Sound_play(const char* name, float volume, float pitch, Entity* source, float x, float y, float z);
// A sound at a fixed point (a broken block).
void Sound_playAt(const char* name, float x, float y, float z, float volume, float pitch);
// A sound that follows an entity, if the entity is within 32 blocks of the listener.
void Sound_playAtEntity(const char* name, Entity* entity, float volume, float pitch);

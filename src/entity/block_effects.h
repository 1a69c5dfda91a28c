// Block hooks that make entities or particles: drops of broken blocks, TNT
// priming, and the fragments of breaking and digging.
#pragma once

struct BlockType;
struct Level;
struct ParticleEngine;

// Plugs the entity-making hooks into the block table (TNT's onExploded). The
// game calls it at start-up after BlockTypes_init.
void BlockEffects_install();

// The items of a broken block, each kept with the given chance (1 for the
// player's break, 0.3 for explosions); nothing in creative mode.
void Block_dropItems(const BlockType* type, Level* level, int x, int y, int z, float chance);
// A block broken by the player: 4 x 4 x 4 fragments, or TNT primed with the
// default fuse (outside creative mode).
void Block_destroyEffect(const BlockType* type, Level* level, int x, int y, int z, ParticleEngine* engine);
// One small fragment just outside the face being dug.
void Block_hitEffect(const BlockType* type, Level* level, int x, int y, int z, int face, ParticleEngine* engine);
// TNT caught in an explosion primes with a fuse of 5 to 14 ticks (nothing in creative mode).
void Tnt_onExploded(const BlockType* type, Level* level, int x, int y, int z);

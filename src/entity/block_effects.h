// Block hooks that make entities or particles: drops of broken blocks, TNT
// priming, and the fragments of breaking and digging.
#pragma once

struct BlockType;
struct WorldSim;

// The items of a broken block into the world, each kept with the given chance
// (1 for the player's break, 0.3 for explosions); nothing in creative mode.
void Block_dropItems(const BlockType* type, WorldSim* world, int x, int y, int z, float chance);
// A block broken by the player: 4 x 4 x 4 fragments, or TNT primed with the
// default fuse (outside creative mode).
void Block_destroyEffect(const BlockType* type, WorldSim* world, int x, int y, int z);
// One small fragment just outside the face being dug.
void Block_hitEffect(const BlockType* type, WorldSim* world, int x, int y, int z, int face);
// A block blown out by an explosion: TNT primes with a fuse of 5 to 14 ticks
// (nothing in creative mode); other blocks do nothing more.
void Block_explodedEffect(const BlockType* type, WorldSim* world, int x, int y, int z);

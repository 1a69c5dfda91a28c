// What blocks do on their own: grass and plants, saplings, the four liquids
// with the sponge, falling sand and gravel, slabs merging. Hooks that make
// entities or particles (TNT, drops, break effects) belong to the entity layer.
#pragma once

struct BlockType;
struct Level;

// Plugs the hooks below into the block table (BlockTypes_init calls it).
void Block_installBehaviours();

void Grass_update(const BlockType* type, Level* level, int x, int y, int z);
void Flower_update(const BlockType* type, Level* level, int x, int y, int z);
void Mushroom_update(const BlockType* type, Level* level, int x, int y, int z);
void Sapling_update(const BlockType* type, Level* level, int x, int y, int z);

void Liquid_update(const BlockType* type, Level* level, int x, int y, int z);
void Liquid_neighbourChangedMoving(const BlockType* type, Level* level, int x, int y, int z, int changedId);
void Liquid_neighbourChangedStill(const BlockType* type, Level* level, int x, int y, int z, int changedId);
void Liquid_onPlacedByPlayer(const BlockType* type, Level* level, int x, int y, int z);
// Spreads the liquid into (x, y, z) when that is air (and, for water, no sponge
// is near); true when it did.
bool Liquid_flowInto(const BlockType* type, Level* level, int x, int y, int z);
// A sponge within two blocks on every axis.
bool Sponge_isNear(const Level* level, int x, int y, int z);

// Drops the block at (x, y, z) through air and liquids to the floor in one step.
void FallingBlock_fall(Level* level, int x, int y, int z);

void Sponge_onAdded(const BlockType* type, Level* level, int x, int y, int z);
void Sponge_onRemoved(const BlockType* type, Level* level, int x, int y, int z);
void Slab_onAdded(const BlockType* type, Level* level, int x, int y, int z);

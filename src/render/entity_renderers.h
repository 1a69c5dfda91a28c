// Drawing arrows, dropped items and primed TNT, each at its interpolated place.
#pragma once
#include <cstdint>

struct Arrow;
struct Item;
struct PrimedTnt;

// What these renderers keep between frames: the item cubes' display lists
// (one per atlas tile, each compiled on its first draw) and the two textures
// they draw with, taken from the cache on first use.
struct EntityDrawing {
    uint32_t itemCubes;  // 256 lists, 0 until made
    bool cubeCompiled[256];
    uint32_t arrowTexture, terrainTexture;
};

// Deletes the item cubes' lists (the textures stay in the cache).
void EntityDrawing_release(EntityDrawing* d);

void ArrowRenderer_render(EntityDrawing* d, const Arrow* arrow, float pt);
// The block as a small spinning cube with a pulsing glow.
void ItemRenderer_render(EntityDrawing* d, const Item* item, float pt);
// The TNT block flashing white, faster as its fuse runs out.
void PrimedTntRenderer_render(EntityDrawing* d, const PrimedTnt* tnt, float pt);

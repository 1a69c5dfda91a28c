// Drawing arrows, dropped items and primed TNT, each at its interpolated place.
#pragma once

struct Arrow;
struct Item;
struct PrimedTnt;

void ArrowRenderer_render(const Arrow* arrow, float pt);
// The block as a small spinning cube with a pulsing glow.
void ItemRenderer_render(const Item* item, float pt);
// The TNT block flashing white, faster as its fuse runs out.
void PrimedTntRenderer_render(const PrimedTnt* tnt, float pt);

// The block under the crosshair, and the view from inside a solid block.
#pragma once

struct ChunkRenderer;
struct HitResult;
struct Level;

// The pulsing highlight, with the crack overlay while digging (progress 0..1).
void ChunkRenderer_renderHit(ChunkRenderer* r, const HitResult* hit, float progress);
void ChunkRenderer_renderHitOutline(Level* level, const HitResult* hit);
void ChunkRenderer_renderDarkBlock(ChunkRenderer* r, int x, int y, int z);

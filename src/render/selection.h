// The block under the crosshair, and the view from inside a solid block.
#pragma once

struct ChunkRenderer;
struct HitResult;
struct Level;

// The pulsing highlight, with the crack overlay while digging (progress 0..1).
void Selection_renderHit(const ChunkRenderer* r, const HitResult* hit, float progress);
void Selection_renderOutline(const Level* level, const HitResult* hit);
// A block around a camera inside a solid one, dark, with its inside faces.
void Selection_renderDarkBlock(const ChunkRenderer* r, int x, int y, int z);

// The world around the level: ground, walls and sea in two display lists
// compiled with the chunk renderer, and the clouds.
#pragma once

struct ChunkRenderer;

// Compiles the ground and sea lists for the renderer's level (at init).
void Sky_compileOutsideLists(ChunkRenderer* r);
void ChunkRenderer_renderGround(ChunkRenderer* r);
void ChunkRenderer_renderOuterWater(ChunkRenderer* r);
void ChunkRenderer_renderClouds(ChunkRenderer* r, float partialTick, bool anaglyph);

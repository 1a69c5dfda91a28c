// The world around the level: ground, walls and sea in two display lists
// compiled with the chunk renderer, and the clouds.
#pragma once

struct ChunkRenderer;

// Compiles the ground and sea lists for the renderer's level (at init).
void Sky_compileOutsideLists(ChunkRenderer* r);
void Sky_renderGround(const ChunkRenderer* r);
void Sky_renderOuterWater(const ChunkRenderer* r);
// The clouds and the sky plane above them, drifting with the renderer's ticks.
void Sky_renderClouds(const ChunkRenderer* r, float partialTick, bool anaglyph);

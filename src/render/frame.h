// One drawn frame of the world: one pass (two with anaglyph 3D, one per eye)
// of camera, fog, blocks, the world around the level, selection, water, rain
// and the hand. The shell hands in what the frame shows and takes back what
// the frame found out; the renderer never writes the game's state, and the
// game never writes the renderer's.
#pragma once
#include <cstdint>

#include "world/hit_result.h"

struct Entity;
struct EntityTables;
struct Font;
struct Frustum;
struct Level;
struct ParticleEngine;
struct Player;
struct Renderer;

// Everything one frame draws.
struct FrameView {
    Player* player;  // the camera
    Level* level;  // the level attached to the renderer
    EntityTables* entities;
    const ParticleEngine* particles;  // null: none drawn
    float partialTick;
    int32_t framebufferWidth, framebufferHeight;
    // Options that change the picture.
    int32_t viewDistance;  // 0 FAR .. 3 TINY
    bool anaglyph;
    bool bobView;
    // The pick of this frame.
    const HitResult* hit;
    bool noHit;
    // Digging and the hand.
    int32_t breakProgress;  // digging ticks on the picked block, 0 none
    int32_t breakHardness;
    bool swinging;
    int32_t swingTime;
    float itemHeight, itemHeightO;
    int32_t heldBlock;  // block id shown in the hand, -1 none
    // Weather.
    bool raining;
    int32_t rainTick;
    // The remote player under the crosshair gets a name tag (null: none).
    const Entity* pickedPlayer;
    const char* pickedPlayerName;
    Font* font;
    // Textures loaded at start-up.
    uint32_t textureTerrain, textureRock, textureWater;
};

// What the frame hands back to the shell.
struct FrameResult {
    float fogRed, fogGreen, fogBlue;  // the clear colour of the last pass
    int32_t chunkUpdates;             // chunks recompiled this frame
};

FrameResult Frame_render(Renderer* r, const FrameView* view);

// The fixed directional light for entities and the hand.
void Render_enableLighting();

// Frustum and distance test of one entity seen from (cx, cy, cz).
bool Render_isEntityVisible(const Frustum* frustum, const Entity* e, float cx, float cy, float cz);

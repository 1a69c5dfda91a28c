// One drawn frame of the world: per-frame input (mouse look), the pick under
// the crosshair, then one pass (two with anaglyph 3D, one per eye) of camera,
// fog, blocks, the world around the level, selection, water and the hand.
#pragma once

struct AABB;
struct Entity;
struct Frustum;

// Draws the world for this frame with partialTick pt (the HUD follows).
void Frame_render(float pt);

// Fog colour, mode and ambient light for what is drawn next.
void Render_setupFog();
// The fixed directional light for entities and the hand.
void Render_enableLighting();
// The camera roll of a hurt or dead player, and the walking bob.
void Render_hurtTilt(float pt);
void Render_bobView(float pt);

// The block or entity under the crosshair, into game.hitResult / game.noHit.
void Game_pick(float pt);
// Tests one entity against the view segment and keeps it in game.pickedEntity
// when it is nearer than *bestDistance (or nothing was picked yet, 0).
bool Game_pickEntity(Entity* e, const AABB* searchBox, const float rayStart[3], const float rayEnd[3],
                     float* bestDistance);
// Frustum and distance test of one entity seen from (cx, cy, cz).
bool Game_isEntityVisible(const Frustum* frustum, const Entity* e, float cx, float cy, float cz);

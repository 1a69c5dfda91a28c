// The pick under the crosshair: the nearest block within reach along the
// view, or an entity in front of it.
#pragma once

#include "world/aabb.h"
#include "world/hit_result.h"

struct Entity;
struct WorldSim;

enum { PICK_REACH = 4 };

// Looks from the interpolated eye of `eye` at partialTick pt over the world's
// level and entities. Fills *hit and returns true when a block or an entity
// was hit; *picked is the entity hit, or null.
bool Pick_underCrosshair(WorldSim* world, const Entity* eye, float pt, HitResult* hit, Entity** picked);
// Tests one entity against the view segment and keeps it in *picked when it is
// nearer than *bestDistance (or nothing was picked yet, 0).
bool Pick_entity(Entity* e, const AABB* searchBox, const float rayStart[3], const float rayEnd[3], float* bestDistance,
                 Entity** picked);

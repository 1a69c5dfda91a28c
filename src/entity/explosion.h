// Explosions: the blocks blown out of a sphere (with their drops and chain
// reactions) and the damage to everything living nearby.
#pragma once

struct Entity;
struct WorldSim;

// Removes the explodable blocks whose centres lie strictly inside the sphere,
// dropping each one's items with chance 0.3 (TNT among them primes),
// then hurts the entities around. In network mode the server removes blocks:
// nothing is removed here, so nothing drops and no hook runs.
void Explosion_explode(WorldSim* world, Entity* source, float x, float y, float z, float radius);
// Every listed mob, remote player and the player within the radius (never the
// source) takes (1 - distance/radius) * 15 + 1 damage.
void Explosion_hurtEntities(WorldSim* world, Entity* source, float x, float y, float z, float radius);

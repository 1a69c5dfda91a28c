// Drawing mobs and remote players as posed box models: interpolation, the
// walking bob, the hurt and death tilt, the hurt flash, and each kind's skin
// and extras (creeper pulse, sheep grazing and wool, the armour layer).
#pragma once

struct Entity;
struct Font;
struct Mob;

// One mob, drawn now; a kind outside the known six is not drawn.
void MobRenderer_render(const Mob* mob, float pt);
// The same picture for many mobs at less cost: each mob is posed on the CPU
// into one vertex array per skin (the far faces of opaque boxes left out),
// and MobRenderer_drawBatch draws each array in one call, then the hurt
// flashes over them, and empties the arrays. Call it with the model-view
// matrix the mobs were added under. A flashing zombie or skeleton, whose
// flash is drawn in a state of its own, is drawn at once instead.
void MobRenderer_add(const Mob* mob, float pt);
void MobRenderer_drawBatch();
// A remote player's body (the player skin, humanoid model).
void NetworkPlayerRenderer_render(const Entity* player, float pt);
// The name tag over a remote player, turned to face the camera, also seen
// faintly through walls. name is the name as received, colour codes and all.
void NetworkPlayerRenderer_renderName(const Entity* player, const char* name, float pt, float cameraYaw, Font* font);

// The name without its "&x" colour codes, into out (silently truncated).
void NameTag_stripCodes(const char* name, char* out, int capacity);
// The name tag's colour: yellow for one special name, white for the rest.
unsigned NameTag_colour(const char* name);

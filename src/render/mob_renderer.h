// Drawing mobs and remote players as posed box models: interpolation, the
// walking bob, the hurt and death tilt, the hurt flash, and each kind's skin
// and extras (creeper pulse, sheep grazing and wool, the armour layer).
#pragma once
#include <vector>

#include "entity/mob.h"
#include "mesh/model_batch.h"
#include "mesh/models.h"
#include "render/model_render.h"

struct Entity;
struct Font;

// Which parts of a model show only opaque texels of its skin: their far
// faces can be left out of a batch. Worked out from the skin's pixels on first use.
struct PartOpacity {
    bool known;
    bool opaque[MODEL_MAX_PARTS];
};

// One kind's body: its skin, its model and what the skin shows of each part.
struct MobBody {
    Skin skin;
    Model model;
    PartOpacity opacity;
};

// One vertex array per skin, in the order the skins were first met; eight
// skins in all.
struct SkinBatch {
    Skin* skin;
    std::vector<BatchVertex> vertices;  // kept between frames: grown, never shrunk
};
struct SkinBatches {
    SkinBatch skins[8];
    int count;
};

// What drawing mobs and remote players keeps between frames: the models and
// skins of every kind and layer (made by MobRendering_init, their display lists
// and the batches' memory let go by MobRendering_release), and the batch.
struct MobRendering {
    MobBody kinds[MOB_KIND_COUNT];
    MobBody armour, wool, player;
    // The bodies, and the hurt flashes drawn over them once they are all in.
    SkinBatches bodyBatch, flashBatch;
    SkinBatches* batchTarget;
    // The eye in the coordinates of the batch, taken once per batch.
    bool eyeKnown;
    float eye[3];
    // Each face as two triangles, grown to the largest batch drawn.
    std::vector<uint32_t> quadIndices;
};

// Builds every model and names every skin (loaded on first bind).
void MobRendering_init(MobRendering* m);
// Deletes the models' display lists and frees the batches (the skins stay in
// the texture cache).
void MobRendering_release(MobRendering* m);

// One mob, drawn now; a kind outside the known six is not drawn.
void MobRenderer_render(MobRendering* m, const Mob* mob, float pt);
// The same picture for many mobs at less cost: each mob is posed on the CPU
// into one vertex array per skin (the far faces of opaque boxes left out),
// and MobRenderer_drawBatch draws each array in one call, then the hurt
// flashes over them, and empties the arrays. Call it with the model-view
// matrix the mobs were added under. A flashing zombie or skeleton, whose
// flash is drawn in a state of its own, is drawn at once instead.
void MobRenderer_add(MobRendering* m, const Mob* mob, float pt);
void MobRenderer_drawBatch(MobRendering* m);
// A remote player's body (the player skin, humanoid model).
void NetworkPlayerRenderer_render(MobRendering* m, const Entity* player, float pt);
// The name tag over a remote player, turned to face the camera, also seen
// faintly through walls. name is the name as received, colour codes and all.
void NetworkPlayerRenderer_renderName(const Entity* player, const char* name, float pt, float cameraYaw, Font* font);

// The name without its "&x" colour codes, into out (silently truncated).
void NameTag_stripCodes(const char* name, char* out, int capacity);
// The name tag's colour: yellow for one special name, white for the rest.
unsigned NameTag_colour(const char* name);

// The renderer: the one owner of what the world's drawing keeps between
// frames (the attached level's chunks and the world around it, the mob, item
// and hand models with their display lists, the textures it takes for
// itself), made by Render_init and all let go by Render_shutdown. The game
// hands it a level through Render_attachLevel, draws with Frame_render
// (frame.h), reads the probe's counts through Render_counts, and writes none
// of its fields.
#pragma once
#include <cstdint>

#include "mesh/frustum.h"
#include "mesh/model_part.h"
#include "render/chunk_renderer.h"
#include "render/entity_renderers.h"
#include "render/mob_renderer.h"
#include "render/model_render.h"

struct Level;

// What the renderer leaves out and how it keeps chunks; the frame-rate probe
// changes them for comparison.
struct RendererSettings {
    bool cullBackFaces;  // faces that cannot face the eye
    bool cullHidden;     // chunks found hidden behind others last frame
    int32_t geometry;    // chunks in buffer objects (1) or display lists (0); -1 the renderer's choice
};
RendererSettings RendererSettings_defaults();

struct Renderer {
    RendererSettings settings;
    bool levelAttached;
    ChunkRenderer chunks;  // the attached level's, with the ground, sea and clouds around it
    Frustum frustum;       // of the pass being drawn
    MobRendering mobs;
    EntityDrawing entities;
    ModelPart hand;  // the bare first-person arm
    Skin handSkin;
    uint32_t rainTexture, particleSheet;  // taken from the texture cache on first need
};

// On a new or shut-down record; needs the GL context current (and kept
// current until Render_shutdown).
// settings null: the defaults.
void Render_init(Renderer* r, const RendererSettings* settings);
// Lets go of every GL object and buffer the renderer made, the attached
// level's chunks included; the record is then as new.
void Render_shutdown(Renderer* r);

// Draws level from now on: its chunks, all waiting for a build, and the
// ground and sea around it. A level attached before is let go first.
void Render_attachLevel(Renderer* r, Level* level, uint32_t terrainTexture);
// Lets the attached level go (before it is replaced or freed).
void Render_detachLevel(Renderer* r);
// Builds every chunk now, faces chosen for an eye at (x, y, z) (start-up,
// behind the progress screen).
void Render_buildAll(Renderer* r, float eyeX, float eyeY, float eyeZ);
// No chunk of the attached level waits for a build.
bool Render_allBuilt(const Renderer* r);
// One game tick: the clouds drift.
void Render_tick(Renderer* r);

// What the frame-rate probe reads after a frame.
struct RenderCounts {
    int32_t quadsDrawn;   // by the chunk passes of the last frame
    int32_t chunksDrawn;  // chunks with a list called in the last frame
    int64_t quadsStored;  // kept in every chunk's lists
};
RenderCounts Render_counts(const Renderer* r);

// Making and letting go of what the renderer owns, and attaching a level.
#include "render/renderer.h"

#include <thread>

#include <GL/glew.h>

#include "mesh/models.h"

// The -1 leaves the geometry choice open, so Render_attachLevel skips ChunkRenderer_setBuffers.
// hardware_concurrency may return 0 when the count is unknown; that is below 4 and turns the
// per-quad step off.
RendererSettings RendererSettings_defaults()
{
    // The per-quad step pays only with cores to spare beside the main
    // thread and the software renderer's: on two it would cost more than it saves.
    const bool spareCores = std::thread::hardware_concurrency() >= 4;
    return RendererSettings{true, true, -1, spareCores, true};
}

// Overwrites the record without releasing what it held, so a live renderer must go through
// Render_shutdown first or its GL objects are lost.
void Render_init(Renderer* r, const RendererSettings* settings)
{
    r->settings = settings ? *settings : RendererSettings_defaults();
    // Must be false before the first attach, whose own detach would otherwise destroy chunks that
    // were not set up.
    r->levelAttached = false;
    r->chunks = ChunkRenderer{};
    r->frustum = Frustum{};
    MobRendering_init(&r->mobs);
    r->entities = EntityDrawing{};
    Model_buildHand(&r->hand);
    r->handSkin = Skin{"resources/char.png", 0, 0};
    r->rainTexture = 0;
    r->particleSheet = 0;
}

void Render_shutdown(Renderer* r)
{
    Render_detachLevel(r);
    MobRendering_release(&r->mobs);
    EntityDrawing_release(&r->entities);
    // The list exists only once the hand has been compiled.
    if (r->hand.compiled) glDeleteLists(r->hand.list, 1);
    r->hand = ModelPart{};
    r->handSkin = Skin{};
    r->rainTexture = 0;
    r->particleSheet = 0;
}

void Render_attachLevel(Renderer* r, Level* level, uint32_t terrainTexture)
{
    Render_detachLevel(r);
    ChunkRenderer_init(&r->chunks, level, (int)terrainTexture);
    r->chunks.cullBackFaces = r->settings.cullBackFaces;
    // Runs after ChunkRenderer_init, which has left its own value here: the AND lets the setting
    // turn this culling off but not force it on.
    r->chunks.cullHidden = r->chunks.cullHidden && r->settings.cullHidden;
    r->chunks.cullQuads = r->settings.cullQuads;
    r->chunks.quadsOnlyWhenPaying = r->settings.quadsOnlyWhenPaying;
    if (r->settings.geometry >= 0) ChunkRenderer_setBuffers(&r->chunks, r->settings.geometry == 1);
    r->levelAttached = true;
}

void Render_detachLevel(Renderer* r)
{
    if (!r->levelAttached) return;
    ChunkRenderer_destroy(&r->chunks);
    r->levelAttached = false;
}

void Render_buildAll(Renderer* r, float eyeX, float eyeY, float eyeZ)
{
    if (r->levelAttached) ChunkRenderer_buildAll(&r->chunks, eyeX, eyeY, eyeZ);
}

bool Render_allBuilt(const Renderer* r)
{
    // With no level nothing waits for a build, so the answer is true.
    return !r->levelAttached || ChunkRenderer_allBuilt(&r->chunks);
}

void Render_tick(Renderer* r)
{
    if (r->levelAttached) ChunkRenderer_tick(&r->chunks);
}

RenderCounts Render_counts(const Renderer* r)
{
    RenderCounts counts{0, 0, 0, 0, 0, 0, -1};
    if (!r->levelAttached) return counts;
    const ChunkRenderer* cr = &r->chunks;
    counts.quadsDrawn = cr->quadsDrawn;
    counts.chunksDrawn = cr->chunksDrawn;
    counts.quadsTested = cr->quadsTested;
    counts.cullWorkNanos = cr->cullWorkNanos;
    counts.cullWaitNanos = cr->cullWaitNanos;
    counts.quadsOwningPixels = cr->quadsOwningPixels;
    for (int i = 0; i < cr->chunkCount; i++) {
        const Chunk* c = &cr->chunks[i];
        // A skipped pass counts as 0 whatever its quad count says: quads of 120 and 30 with the
        // second pass skipped add 120.
        counts.quadsStored += (c->skipPass[0] ? 0 : c->quads[0]) + (c->skipPass[1] ? 0 : c->quads[1]);
    }
    return counts;
}

void Render_countOwningQuads(Renderer* r)
{
    if (r->levelAttached) r->chunks.oracleNext = true;
}

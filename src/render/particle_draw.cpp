// Particles drawn as quads turned toward the viewer, layer by layer in list
// order: the particle sheet first, then the terrain fragments.
#include "render/particle_draw.h"

#include <GL/glew.h>

#include "base/math_tables.h"
#include "entity/particle.h"
#include "render/tessellator_gl.h"
#include "render/textures.h"

// Turns each particle into one textured quad facing the viewer. ParticleEngine_render works out a
// single pair of direction vectors from the viewer's angles, then goes through the layers, binding
// one texture for each that has particles. Between the tessellator's begin and end, emit adds four
// lit, interpolated corners per particle.
static const float kDegToRad = 3.1415927f / 180.0f;

// The viewer's right and up vectors on the ground plane, as the quads need them.
struct Billboard {
    // (xa, 0, za) runs across the quad and (xa2, ya, za2) up it, both of unit length. With both
    // angles 0 they are (-1, 0, 0) and (0, 1, 0).
    float xa, ya, za, xa2, za2;
};

static void emit(Tessellator* t, const Particle* p, const Billboard& b, float pt)
{
    // The sheet is 16 by 16 tiles: index 35 is column 3, row 2, so ua = 0.1875 and va = 0.125.
    float ua = (float)(p->texIndex % 16) / 16.0f;
    float va = (float)(p->texIndex / 16) / 16.0f;
    float w = 0.0624375f;  // a whole tile, pulled in slightly
    if (p->particleType == PARTICLE_TERRAIN) {
        // Offsets count in quarter tiles: a uOffset of 2 moves ua by 0.03125, half a tile.
        ua += p->uOffset / 4.0f / 16.0f;
        va += p->vOffset / 4.0f / 16.0f;
        w = 0.015609375f;  // a quarter tile
    }
    float ub = ua + w, vb = va + w;
    const Entity* e = &p->e;
    float light = Entity_getBrightness(e);
    Tessellator_color(t, p->red * light, p->green * light, p->blue * light);
    float x = e->xo + (e->x - e->xo) * pt;
    float y = e->yo + (e->y - e->yo) * pt;
    float z = e->zo + (e->z - e->zo) * pt;
    // Half the quad's side: size 1 gives a quad 0.2 across.
    float r = 0.1f * p->size;
    Tessellator_vertexUV(t, x - b.xa * r - b.xa2 * r, y - b.ya * r, z - b.za * r - b.za2 * r, ua, vb);
    Tessellator_vertexUV(t, x - b.xa * r + b.xa2 * r, y + b.ya * r, z - b.za * r + b.za2 * r, ua, va);
    Tessellator_vertexUV(t, x + b.xa * r + b.xa2 * r, y + b.ya * r, z + b.za * r + b.za2 * r, ub, va);
    Tessellator_vertexUV(t, x + b.xa * r - b.xa2 * r, y - b.ya * r, z + b.za * r - b.za2 * r, ub, vb);
}

void ParticleEngine_render(const ParticleEngine* engine, const Entity* viewer, float pt, uint32_t* sheet)
{
    if (!engine) return;
    float yRot = viewer->yRot * kDegToRad, xRot = viewer->xRot * kDegToRad;
    Billboard b;
    b.xa = -Math_cos(yRot);
    b.za = -Math_sin(yRot);
    b.ya = Math_cos(xRot);
    b.xa2 = Math_sin(yRot) * Math_sin(xRot);
    b.za2 = -Math_sin(xRot) * Math_cos(yRot);
    Tessellator* t = Tessellator_shared();
    for (int i = 0; i < PARTICLE_LAYER_COUNT; i++) {
        const ParticleLayer& layer = engine->layers[i];
        if (layer.count == 0) continue;
        uint32_t texture = layer.texture;
        // Only the sheet layer has this fallback; another layer's texture is bound as it stands,
        // even 0.
        if (texture == 0 && i == PARTICLE_LAYER_SHEET) {
            if (*sheet == 0) *sheet = Textures_get("resources/particles.png");
            texture = *sheet;
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        Tessellator_begin(t);
        for (int32_t k = 0; k < layer.count; k++) emit(t, &layer.particles[k], b, pt);
        Tessellator_end(t);
    }
}

// The world around the level: the ground and its walls, the sea beyond the
// edges, and the clouds drifting overhead.
#include "render/sky.h"

#include <GL/glew.h>

#include <algorithm>
#include <initializer_list>

#include "base/math_tables.h"
#include "mesh/anaglyph.h"
#include "mesh/block_shapes.h"
#include "render/chunk_renderer.h"
#include "render/tessellator_gl.h"
#include "world/block.h"
#include "world/hit_result.h"
#include "world/level.h"

// Immediate drawing goes through the shared batch.
static Tessellator& tess = *Tessellator_shared();

// Bakes the ground and walls into the first list and the sea into the second. The sizes and the
// ground and water levels are fixed at compile time, so a change to them shows only after this
// runs again. In Level, height is the extent along z, while y is the vertical axis.
void Sky_compileOutsideLists(ChunkRenderer* r)
{
    Level* level = r->level;
    int w = level->width, h = level->height;
    // Tiles are squares no larger than the level's shorter side. The floor of 1 keeps an empty
    // level from dividing by zero below and from looping with a step of 0.
    int s = std::min(std::min(w, h), 128);
    if (s <= 0) s = 1;
    // The margin is rounded down to a multiple of the tile size so that the grid lands exactly on
    // 0, where the level begins: a side of 128 gives 2048, a side of 100 gives 20 * 100 = 2000.
    int L = s * (2048 / s);
    float g = Level_getGroundLevel(level);
    float fs = (float)s;

    // GL_COMPILE records without drawing. No texture is bound inside either list, so the caller
    // binds the right one before calling it.
    glNewList(r->lists, GL_COMPILE);
    Tessellator_begin(&tess);
    Tessellator_color(&tess, 0.5f, 0.5f, 0.5f);
    for (int x = -L; x < w + L; x += s) {
        for (int z = -L; z < h + L; z += s) {
            // Tiles under the level lie at y = 0, those around it at ground level; the walls below
            // close the step between the two.
            bool inside = x >= 0 && z >= 0 && x < w && z < h;
            float gy = inside ? 0.0f : g;
            float fx = (float)x, fz = (float)z;
            // Texture coordinates run in blocks, so the image repeats once per block and needs a
            // repeating wrap mode. The corners go anticlockwise seen from above, which makes the
            // top the front face.
            Tessellator_vertexUV(&tess, fx, gy, fz + fs, 0.0f, fs);
            Tessellator_vertexUV(&tess, fx + fs, gy, fz + fs, fs, fs);
            Tessellator_vertexUV(&tess, fx + fs, gy, fz, fs, 0.0f);
            Tessellator_vertexUV(&tess, fx, gy, fz, 0.0f, 0.0f);
        }
    }
    Tessellator_color(&tess, 0.8f, 0.8f, 0.8f);
    // The walls at z = 0 and z = h, from the floor up to ground level. Their corner orders differ
    // so that both face into the level; swapping one would make it vanish under back-face culling.
    for (int x = 0; x < w; x += s) {
        float fx = (float)x, fh = (float)h;
        Tessellator_vertexUV(&tess, fx, 0.0f, 0.0f, 0.0f, 0.0f);
        Tessellator_vertexUV(&tess, fx + fs, 0.0f, 0.0f, fs, 0.0f);
        Tessellator_vertexUV(&tess, fx + fs, g, 0.0f, fs, g);
        Tessellator_vertexUV(&tess, fx, g, 0.0f, 0.0f, g);
        Tessellator_vertexUV(&tess, fx, g, fh, 0.0f, g);
        Tessellator_vertexUV(&tess, fx + fs, g, fh, fs, g);
        Tessellator_vertexUV(&tess, fx + fs, 0.0f, fh, fs, 0.0f);
        Tessellator_vertexUV(&tess, fx, 0.0f, fh, 0.0f, 0.0f);
    }
    Tessellator_color(&tess, 0.6f, 0.6f, 0.6f);
    // The same for the walls at x = 0 and x = w, again wound to face inwards.
    for (int z = 0; z < h; z += s) {
        float fz = (float)z, fw = (float)w;
        Tessellator_vertexUV(&tess, 0.0f, g, fz, 0.0f, 0.0f);
        Tessellator_vertexUV(&tess, 0.0f, g, fz + fs, fs, 0.0f);
        Tessellator_vertexUV(&tess, 0.0f, 0.0f, fz + fs, fs, g);
        Tessellator_vertexUV(&tess, 0.0f, 0.0f, fz, 0.0f, g);
        Tessellator_vertexUV(&tess, fw, 0.0f, fz, 0.0f, g);
        Tessellator_vertexUV(&tess, fw, 0.0f, fz + fs, fs, g);
        Tessellator_vertexUV(&tess, fw, g, fz + fs, fs, 0.0f);
        Tessellator_vertexUV(&tess, fw, g, fz, 0.0f, 0.0f);
    }
    Tessellator_end(&tess);
    glEndList();

    glNewList(r->lists + 1, GL_COMPILE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The surface sits 0.1 below the water level.
    float y = Level_getWaterLevel(level) - 0.1f;
    Tessellator_begin(&tess);
    for (int x = -L; x < w + L; x += s) {
        for (int z = -L; z < h + L; z += s) {
            // The sea is left out over the level itself, using the same tile test as the ground.
            if (x >= 0 && z >= 0 && x < w && z < h) continue;
            float fx = (float)x, fz = (float)z;
            Tessellator_vertexUV(&tess, fx, y, fz + fs, 0.0f, fs);
            Tessellator_vertexUV(&tess, fx + fs, y, fz + fs, fs, fs);
            Tessellator_vertexUV(&tess, fx + fs, y, fz, fs, 0.0f);
            Tessellator_vertexUV(&tess, fx, y, fz, 0.0f, 0.0f);
            // And from below.
            Tessellator_vertexUV(&tess, fx, y, fz, 0.0f, 0.0f);
            Tessellator_vertexUV(&tess, fx + fs, y, fz, fs, 0.0f);
            Tessellator_vertexUV(&tess, fx + fs, y, fz + fs, fs, fs);
            Tessellator_vertexUV(&tess, fx, y, fz + fs, 0.0f, fs);
        }
    }
    Tessellator_end(&tess);
    glDisable(GL_BLEND);
    glEndList();
}

void Sky_renderGround(const ChunkRenderer* r)
{
    glCallList(r->lists);
}

void Sky_renderOuterWater(const ChunkRenderer* r)
{
    glCallList(r->lists + 1);
}

// Takes a colour packed as 0xRRGGBB to floats from 0 to 1: 0x99CCFF becomes 0.6, 0.8, 1.0. For
// anaglyph drawing the three are then converted in place.
static void splitColour(int32_t rgb, bool anaglyph, float* r, float* g, float* b)
{
    *r = (float)((rgb >> 16) & 255) / 255.0f;
    *g = (float)((rgb >> 8) & 255) / 255.0f;
    *b = (float)(rgb & 255) / 255.0f;
    if (anaglyph) Anaglyph_convertFloat(r, g, b);
}

void Sky_renderClouds(const ChunkRenderer* r, float partialTick, bool anaglyph)
{
    const Level* level = r->level;
    glBindTexture(GL_TEXTURE_2D, (GLuint)r->cloudsTexture);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    float cr, cg, cb;
    splitColour(level->cloudColor, anaglyph, &cr, &cg, &cb);
    float y = (float)(level->depth + 2);
    // The first factor is 1/2048, and one texture repeat spans 2048 blocks, so the clouds drift
    // 0.03 blocks a tick: 1000 ticks move them 30 blocks. partialTick smooths the movement between
    // ticks.
    float t = ((float)r->cloudTicks + partialTick) * 0.00048828125f * 0.03f;
    const int w = level->width, h = level->height;
    Tessellator_begin(&tess);
    Tessellator_color(&tess, cr, cg, cb);
    // Tiles of 512 reach at least 2048 past each edge. A level 256 wide gets tiles starting at
    // -2048 up to 2048, nine along that axis.
    for (int x = -2048; x < w + 2048; x += 512) {
        for (int z = -2048; z < h + 2048; z += 512) {
            float x0 = (float)x, x1 = (float)(x + 512), z0 = (float)z, z1 = (float)(z + 512);
            // Adding the drift to u moves the pattern towards negative x while the tiles stay
            // still.
            float u0 = x0 / 2048.0f + t, u1 = x1 / 2048.0f + t, v0 = z0 / 2048.0f, v1 = z1 / 2048.0f;
            Tessellator_vertexUV(&tess, x0, y, z1, u0, v1);
            Tessellator_vertexUV(&tess, x1, y, z1, u1, v1);
            Tessellator_vertexUV(&tess, x1, y, z0, u1, v0);
            Tessellator_vertexUV(&tess, x0, y, z0, u0, v0);
            // The same quad wound the other way, so the clouds also show from below with back
            // faces culled.
            Tessellator_vertexUV(&tess, x0, y, z0, u0, v0);
            Tessellator_vertexUV(&tess, x1, y, z0, u1, v0);
            Tessellator_vertexUV(&tess, x1, y, z1, u1, v1);
            Tessellator_vertexUV(&tess, x0, y, z1, u0, v1);
        }
    }
    Tessellator_end(&tess);

    // The sky plane is a flat colour, so texturing goes off for it and must come back on
    // afterwards for whatever is drawn next.
    glDisable(GL_TEXTURE_2D);
    float sr, sg, sb;
    splitColour(level->skyColor, anaglyph, &sr, &sg, &sb);
    // Eight blocks above the clouds, so from below they lie in front of it.
    y = (float)(level->depth + 10);
    Tessellator_begin(&tess);
    Tessellator_color(&tess, sr, sg, sb);
    for (int x = -2048; x < w + 2048; x += 512) {
        for (int z = -2048; z < h + 2048; z += 512) {
            float x0 = (float)x, x1 = (float)(x + 512), z0 = (float)z, z1 = (float)(z + 512);
            // Wound to face downwards only: with back faces culled, an eye above the plane does
            // not see it.
            Tessellator_vertex(&tess, x0, y, z0);
            Tessellator_vertex(&tess, x1, y, z0);
            Tessellator_vertex(&tess, x1, y, z1);
            Tessellator_vertex(&tess, x0, y, z1);
        }
    }
    Tessellator_end(&tess);
    glEnable(GL_TEXTURE_2D);
}

// The block under the crosshair: its highlight and crack overlay, its
// outline, and the dark blocks around a camera inside a solid block.
#include "render/selection.h"

#include <GL/glew.h>

#include <algorithm>
#include <initializer_list>

#include "base/math_tables.h"
#include "mesh/anaglyph.h"
#include "mesh/block_shapes.h"
#include "platform/clock.h"
#include "render/chunk_renderer.h"
#include "render/tessellator_gl.h"
#include "world/block.h"
#include "world/hit_result.h"
#include "world/level.h"

// Immediate drawing goes through the shared batch.
static Tessellator& tess = *Tessellator_shared();

// Geometry is drawn only when progress is above 0; otherwise just GL state changes. Blending and
// the alpha test are off on return, but the blend function and colour stay as last set, so later
// drawing must set its own.
void Selection_renderHit(const ChunkRenderer* r, const HitResult* hit, float progress)
{
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The sine swings between -1 and 1, so the alpha runs from (0.4 - 0.2) * 0.5 = 0.1 to (0.4 +
    // 0.2) * 0.5 = 0.3.
    glColor4f(1.0f, 1.0f, 1.0f, (Math_sin((float)Clock_millis() / 100.0f) * 0.2f + 0.4f) * 0.5f);
    if (progress > 0.0f) {
        // Source times destination is added twice, giving 2 * texel * pixel: a texel of 0.5 leaves
        // the pixel as it was, darker ones darken it and brighter ones lighten it.
        glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
        glBindTexture(GL_TEXTURE_2D, (GLuint)r->terrainTexture);
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        glPushMatrix();
        int id = Level_getTile(r->level, hit->x, hit->y, hit->z);
        // A block that has gone (the crack outlives it for a frame) cracks as stone.
        const BlockType* type = id > 0 && blockTypes[id] ? blockTypes[id] : blockTypes[1];
        float cx = ((float)hit->x + (type->x0 + type->x1) * 0.5f);
        float cy = ((float)hit->y + (type->y0 + type->y1) * 0.5f);
        float cz = ((float)hit->z + (type->z0 + type->z1) * 0.5f);
        // GL applies these to a vertex in reverse order: block centre to the origin, scale, then
        // back. Scaling about the level's origin instead would push a block at x = 200 two blocks
        // away. The 1.01 lifts the faces of a full block by 0.005, clear of the block's own faces,
        // which would otherwise flicker through.
        glTranslatef(cx, cy, cz);
        glScalef(1.01f, 1.01f, 1.01f);
        glTranslatef(-cx, -cy, -cz);
        glDepthMask(GL_FALSE);
        Tessellator_begin(&tess);
        // Ten crack tiles; a block that turned softer while dug stays on the last.
        int stage = (int)(progress * 10.0f);
        // Progress 0.37 gives stage 3 and tile 243; progress 1.0 gives stage 10, held at 9, so
        // tile 249.
        int tile = 240 + (stage < 0 ? 0 : (stage > 9 ? 9 : stage));
        for (int face = 0; face < 6; face++) {
            Block_renderFaceWithTexture(type, &tess, hit->x, hit->y, hit->z, face, tile);
        }
        // The batch has to end before the matrix and depth mask are restored, as it is drawn with
        // the state current here.
        Tessellator_end(&tess);
        glDepthMask(GL_TRUE);
        glPopMatrix();
    }
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
}

void Selection_renderOutline(const Level* level, const HitResult* hit)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.4f);
    glLineWidth(2.0f);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    int id = Level_getTile(level, hit->x, hit->y, hit->z);
    const BlockType* type = id > 0 ? blockTypes[id] : nullptr;
    if (type) {
        // The box follows the block's own bounds, grown by 0.002 on each side so the lines do not
        // fight with its faces for depth: a full block at x = 5 spans 4.998 to 6.002.
        float x0 = (float)hit->x + type->x0 - 0.002f, x1 = (float)hit->x + type->x1 + 0.002f;
        float y0 = (float)hit->y + type->y0 - 0.002f, y1 = (float)hit->y + type->y1 + 0.002f;
        float z0 = (float)hit->z + type->z0 - 0.002f, z1 = (float)hit->z + type->z1 + 0.002f;
        // One closed loop round the bottom and one round the top; the first corner is repeated
        // because a line strip does not close itself. The four uprights follow as separate pairs.
        for (float y : {y0, y1}) {
            glBegin(GL_LINE_STRIP);
            glVertex3f(x0, y, z0);
            glVertex3f(x1, y, z0);
            glVertex3f(x1, y, z1);
            glVertex3f(x0, y, z1);
            glVertex3f(x0, y, z0);
            glEnd();
        }
        glBegin(GL_LINES);
        glVertex3f(x0, y0, z0);
        glVertex3f(x0, y1, z0);
        glVertex3f(x1, y0, z0);
        glVertex3f(x1, y1, z0);
        glVertex3f(x1, y0, z1);
        glVertex3f(x1, y1, z1);
        glVertex3f(x0, y0, z1);
        glVertex3f(x0, y1, z1);
        glEnd();
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void Selection_renderDarkBlock(const ChunkRenderer* r, int x, int y, int z)
{
    int id = Level_getTile(r->level, x, y, z);
    if (id <= 0) return;
    const BlockType* type = blockTypes[id];
    // Air, ids without a type, and types that are not opaque or have no opacity function draw
    // nothing.
    if (!type || !type->isOpaque || !type->isOpaque(type)) return;
    glColor4f(0.2f, 0.2f, 0.2f, 1.0f);
    // With GL_LESS a face at exactly the depth already stored is rejected, so what was drawn there
    // stays.
    glDepthFunc(GL_LESS);
    // The first pass relies on the caller having culling enabled with GL_BACK; both that and
    // GL_LEQUAL are put back as the expected state at the end.
    for (int side = 0; side < 2; side++) {
        // Outside faces first, then the inside ones (seen from within the block).
        if (side == 1) glCullFace(GL_FRONT);
        Tessellator_begin(&tess);
        for (int face = 0; face < 6; face++) BlockShape_of(type)->renderFace(type, &tess, x, y, z, face);
        Tessellator_end(&tess);
    }
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
}

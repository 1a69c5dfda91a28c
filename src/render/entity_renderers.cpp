// The renderers of arrows, dropped items and primed TNT.
#include "render/entity_renderers.h"

#include <GL/glew.h>

#include "base/math_tables.h"
#include "entity/arrow.h"
#include "entity/item.h"
#include "entity/primed_tnt.h"
#include "mesh/block_shapes.h"
#include "render/tessellator_gl.h"
#include "render/textures.h"
#include "world/block.h"
#include "world/level.h"

static float lerp(float old, float now, float pt)
{
    return old + (now - old) * pt;
}

static float brightnessAt(const Entity* e)
{
    return Level_getBrightness(e->level, Math_toIntSaturating(e->x), Math_toIntSaturating(e->y),
                               Math_toIntSaturating(e->z));
}

// The atlas the game loaded at start-up (the cache hands back its id).
static uint32_t terrainTexture(EntityDrawing* d)
{
    if (d->terrainTexture == 0) d->terrainTexture = Textures_get("resources/terrain.png");
    return d->terrainTexture;
}

void EntityDrawing_release(EntityDrawing* d)
{
    if (d->itemCubes) glDeleteLists(d->itemCubes, 256);
    *d = EntityDrawing{};
}

// ---- Arrows ----

struct ArrowVertex {
    float x, y, z, u, v;
};

// One quad with its own normal: vertices carry none, so each is a batch.
static void arrowQuad(Tessellator* t, float nx, float ny, float nz, const ArrowVertex (&q)[4])
{
    Tessellator_setNormal(nx, ny, nz);
    Tessellator_begin(t);
    for (const ArrowVertex& v : q) Tessellator_vertexUV(t, v.x, v.y, v.z, v.u, v.v);
    Tessellator_end(t);
}

void ArrowRenderer_render(EntityDrawing* d, const Arrow* arrow, float pt)
{
    if (d->arrowTexture == 0) d->arrowTexture = Textures_get("resources/item/arrows.png");
    const Entity* e = &arrow->e;
    glBindTexture(GL_TEXTURE_2D, d->arrowTexture);
    float b = brightnessAt(e);
    glPushMatrix();
    glColor4f(b, b, b, 1.0f);
    glTranslatef(lerp(e->xo, e->x, pt), lerp(e->yo, e->y, pt) - e->heightOffset * 0.5f, lerp(e->zo, e->z, pt));
    glRotatef(lerp(e->yRotO, e->yRot, pt) - 90.0f, 0.0f, 1.0f, 0.0f);
    glRotatef(lerp(e->xRotO, e->xRot, pt), 0.0f, 0.0f, 1.0f);
    glRotatef(45.0f, 1.0f, 0.0f, 0.0f);
    const float s = 0.05625f;
    glScalef(s, s, s);
    Tessellator* t = Tessellator_shared();
    // The texture row of the shooter's kind.
    int type = arrow->type == ARROW_MOB ? ARROW_MOB : ARROW_PLAYER;
    float ta = (float)(type * 10 + 5) / 32.0f, tb = (float)(type * 10 + 10) / 32.0f;
    arrowQuad(t, s, 0.0f, 0.0f,
              {{-7, -2, -2, 0.0f, ta}, {-7, -2, 2, 0.15625f, ta}, {-7, 2, 2, 0.15625f, tb}, {-7, 2, -2, 0.0f, tb}});
    arrowQuad(t, -s, 0.0f, 0.0f,
              {{-7, 2, -2, 0.0f, ta}, {-7, 2, 2, 0.15625f, ta}, {-7, -2, 2, 0.15625f, tb}, {-7, -2, -2, 0.0f, tb}});
    float s0 = (float)(type * 10) / 32.0f, s1 = (float)(type * 10 + 5) / 32.0f;
    for (int i = 0; i < 4; i++) {
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        arrowQuad(t, 0.0f, -s, 0.0f,
                  {{-8, -2, 0, 0.0f, s0}, {8, -2, 0, 0.5f, s0}, {8, 2, 0, 0.5f, s1}, {-8, 2, 0, 0.0f, s1}});
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glPopMatrix();
}

// ---- Dropped items ----

// Outward normal, then the right and up directions across each face, in the
// order the cube's faces are listed: x+, x-, y-, y+, z-, z+.
static const int kItemFaces[6][3][3] = {
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
};

// The cube of atlas tile `tile`, 4/16 of a block across, each face showing the
// middle half of the tile.
static void compileItemCube(int tile)
{
    float u0 = ((float)(tile % 16) + 0.25f) / 16.0f, u1 = ((float)(tile % 16) + 0.75f) / 16.0f;
    float vTop = ((float)(tile / 16) + 0.25f) / 16.0f, vBottom = ((float)(tile / 16) + 0.75f) / 16.0f;
    const float h = 2.0f / 16.0f;
    glBegin(GL_QUADS);
    for (const auto& f : kItemFaces) {
        const int* n = f[0];
        const int* r = f[1];
        const int* u = f[2];
        // Corners: left bottom, right bottom, right top, left top; the normal of
        // the first three is the outward one.
        const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const float tex[4][2] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
        glNormal3f((float)n[0], (float)n[1], (float)n[2]);
        for (int c = 0; c < 4; c++) {
            float cr = corner[c][0], cu = corner[c][1];
            glTexCoord2f(tex[c][0], tex[c][1]);
            glVertex3f(h * ((float)n[0] + cr * (float)r[0] + cu * (float)u[0]),
                       h * ((float)n[1] + cr * (float)r[1] + cu * (float)u[1]),
                       h * ((float)n[2] + cr * (float)r[2] + cu * (float)u[2]));
        }
    }
    glEnd();
}

// One display list per atlas tile, compiled the first time it is drawn.
static void callItemCube(EntityDrawing* d, int tile)
{
    if (d->itemCubes == 0) d->itemCubes = glGenLists(256);
    if (d->itemCubes == 0 || tile < 0 || tile > 255) return;
    if (!d->cubeCompiled[tile]) {
        glNewList(d->itemCubes + (uint32_t)tile, GL_COMPILE);
        compileItemCube(tile);
        glEndList();
        d->cubeCompiled[tile] = true;
    }
    glCallList(d->itemCubes + (uint32_t)tile);
}

void ItemRenderer_render(EntityDrawing* d, const Item* item, float pt)
{
    const Entity* e = &item->e;
    // Items come from files and servers: an id without a block draws nothing.
    const BlockType* type = (item->resource > 0 && item->resource < 256) ? blockTypes[item->resource] : nullptr;
    if (!type) return;
    int tile = (int)type->textureId;
    glBindTexture(GL_TEXTURE_2D, terrainTexture(d));
    float b = brightnessAt(e);
    glPushMatrix();
    glColor4f(b, b, b, 1.0f);
    float spin = ((float)item->tickCount + pt) * 3.0f + item->rot;
    float s = Math_sin(spin / 10.0f);
    glTranslatef(lerp(e->xo, e->x, pt), lerp(e->yo, e->y, pt) + s * 0.1f + 0.1f, lerp(e->zo, e->z, pt));
    glRotatef(spin, 0.0f, 1.0f, 0.0f);
    callItemCube(d, tile);
    float g = s * 0.5f + 0.5f;
    g = g * g;
    g = g * g;
    glColor4f(1.0f, 1.0f, 1.0f, g * 0.4f);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_ALPHA_TEST);
    callItemCube(d, tile);
    glEnable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glPopMatrix();
    glEnable(GL_TEXTURE_2D);
}

// ---- Primed TNT ----

void PrimedTntRenderer_render(EntityDrawing* d, const PrimedTnt* tnt, float pt)
{
    const Entity* e = &tnt->e;
    const BlockType* type = blockTypes[BLOCK_TNT];
    const BlockShape* shape = BlockShape_of(type);
    if (!shape || !shape->renderAsEntity) return;
    glBindTexture(GL_TEXTURE_2D, terrainTexture(d));
    float b = brightnessAt(e);
    glPushMatrix();
    glColor4f(b, b, b, 1.0f);
    glTranslatef(lerp(e->xo, e->x, pt) - 0.5f, lerp(e->yo, e->y, pt) - 0.5f, lerp(e->zo, e->z, pt) - 0.5f);
    glPushMatrix();
    Tessellator* t = Tessellator_shared();
    shape->renderAsEntity(type, t);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    float flash = (float)((tnt->life / 4 + 1) % 2) * 0.4f;
    if (tnt->life <= 16) flash = (float)((tnt->life + 1) % 2) * 0.6f;
    if (tnt->life <= 2) flash = 0.9f;
    glColor4f(1.0f, 1.0f, 1.0f, flash);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    shape->renderAsEntity(type, t);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glPopMatrix();
    glPopMatrix();
}

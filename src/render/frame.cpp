// The world part of every frame: fog and sky colours, the camera, the opaque
// and translucent chunk passes with everything drawn between them, rain and
// the first-person hand; twice for anaglyph 3D.
#include "render/frame.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include <GL/glew.h>
#include <GL/glu.h>

#include "base/math_tables.h"
#include "entity/entity.h"
#include "entity/entity_tables.h"
#include "entity/player.h"
#include "mesh/anaglyph.h"
#include "mesh/block_shapes.h"
#include "render/chunk_renderer.h"
#include "render/entity_renderers.h"
#include "render/frustum_gl.h"
#include "render/mob_renderer.h"
#include "render/model_render.h"
#include "render/particle_draw.h"
#include "render/renderer.h"
#include "render/selection.h"
#include "render/sky.h"
#include "render/tessellator_gl.h"
#include "render/textures.h"
#include "world/block.h"
#include "world/hit_result.h"
#include "world/level.h"

// Immediate drawing goes through the shared batch.
static Tessellator& tess = *Tessellator_shared();

// One pass of a frame: what it draws with, and the camera it places.
struct Pass {
    Renderer* r;
    const FrameView* view;
    // Shared by both eyes: the fog colours are rewritten by each pass, while chunkUpdates adds up
    // over them.
    FrameResult* result;
    int index;  // 0, or 1 for the second anaglyph eye
    float pt;
    // Zero until placeCamera fills them; the entity visibility tests read them afterwards.
    float cx, cy, cz;  // the interpolated camera
};

static float lerp(float old, float now, float pt)
{
    return old + (now - old) * pt;
}

static int liquidAtEye(const FrameView* view)
{
    const Entity* p = &view->player->e;
    // The cell is looked up 0.12 above the player's y, and the casts truncate: y = 31.95 becomes
    // 32.07 and reads cell 32. An id of 0 or less counts as no liquid.
    int id = Level_getTile(view->level, (int)p->x, (int)(p->y + 0.12f), (int)p->z);
    const BlockType* type = id > 0 ? blockTypes[id] : nullptr;
    return type ? (int)type->liquidType : 0;
}

// ---- Fog and light ----

// Fog colour, mode and ambient light for what is drawn next.
static void Render_setupFog(const Pass* pass)
{
    const FrameView* view = pass->view;
    const FrameResult* result = pass->result;
    float fog[4] = {result->fogRed, result->fogGreen, result->fogBlue, 1.0f};
    glFogfv(GL_FOG_COLOR, fog);
    // The normal and colour are GL state that other drawing changes, so each call puts them back
    // to known values along with the fog.
    glNormal3f(0.0f, -1.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    float ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int liquid = liquidAtEye(view);
    if (liquid != 0) {
        // Exponential fog keeps e^(-density * distance) of a colour. In water at 0.1, about 37% is
        // left after 10 blocks; at the density of 2 used for other liquids, about 14% after one
        // block.
        glFogi(GL_FOG_MODE, GL_EXP);
        if (liquid == LIQUID_WATER) {
            glFogf(GL_FOG_DENSITY, 0.1f);
            ambient[0] = 0.4f;
            ambient[1] = 0.4f;
            ambient[2] = 0.9f;
        } else {
            glFogf(GL_FOG_DENSITY, 2.0f);
            ambient[0] = 0.4f;
            ambient[1] = 0.3f;
            ambient[2] = 0.3f;
        }
        if (view->anaglyph) Anaglyph_convertFloat(&ambient[0], &ambient[1], &ambient[2]);
    } else {
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 0.0f);
        // The same distance is the far plane in setProjection, so geometry has faded fully into
        // the fog colour where it is clipped.
        glFogf(GL_FOG_END, ChunkRenderer_viewDistanceBlocks(view->viewDistance));
    }
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT);
}

void Render_enableLighting()
{
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_NORMALIZE);
    // The length of (0, -1, 0.5), as 1 + 0.25 = 1.25. Dividing by it gives the unit direction (0,
    // -0.894, 0.447); the last component of 0 makes the light directional.
    float s = Math_sqrt(1.25f);
    float position[4] = {0.0f, -1.0f / s, 0.5f / s, 0.0f};
    float diffuse[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float ambient[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    // GL transforms the position by the modelview matrix current at this call, so the caller's
    // matrix decides which way the light points.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    // Replaces the ambient light that Render_setupFog chose, so that function has to run again
    // before unlit drawing that counts on its values.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

// ---- Camera ----

// The camera roll of a hurt or dead player.
static void Render_hurtTilt(const FrameView* view, float pt)
{
    const Entity* p = &view->player->e;
    // Starts level and leans towards 40 degrees without reaching it: at death time 0 it is 40 -
    // 8000/200 = 0, at 200 it is 40 - 8000/400 = 20.
    if (p->health <= 0) glRotatef(40.0f - 8000.0f / ((float)p->deathTime + pt + 200.0f), 0.0f, 0.0f, 1.0f);
    float t = (float)p->hurtTime - pt;
    if (t >= 0.0f && p->hurtDuration > 0) {
        t /= (float)p->hurtDuration;
        // t falls from 1 to 0 as the hurt time runs out. The fourth power puts the peak early, at
        // t of about 0.84, so the view is thrown over quickly and settles slowly.
        float s = Math_sin(t * t * t * t * 3.1415927f);
        // Turning by hurtDir and back around the roll tips the view along the direction of the hit
        // and leaves its heading unchanged.
        glRotatef(-p->hurtDir, 0.0f, 1.0f, 0.0f);
        glRotatef(s * -14.0f, 0.0f, 0.0f, 1.0f);
        glRotatef(p->hurtDir, 0.0f, 1.0f, 0.0f);
    }
}

// The walking bob.
static void Render_bobView(const FrameView* view, float pt)
{
    const Player* pl = view->player;
    float bob = lerp(pl->oBob, pl->bob, pt);
    float tilt = lerp(pl->oTilt, pl->tilt, pt);
    // One unit of walked distance is half a sine wave. The sideways sway repeats every 2 units,
    // while the absolute cosine makes the vertical bounce repeat every unit.
    float w = lerp(pl->e.walkDistO, pl->e.walkDist, pt) * 3.1415927f;
    glTranslatef(Math_sin(w) * bob * 0.5f, -std::fabs(Math_cos(w) * bob), 0.0f);
    glRotatef(Math_sin(w) * bob * 3.0f, 0.0f, 0.0f, 1.0f);
    glRotatef(std::fabs(Math_cos(w + 0.2f) * bob) * 5.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(tilt, 1.0f, 0.0f, 0.0f);
}

// Goes from cheap tests to exact ones. The entity's block map cell, 16 blocks wide, is tested
// first: if it is outside the frustum the entity is rejected, if wholly inside it is accepted
// without a look at its own box. Only a cell crossing the edge leads to a test of e->bb. An entity
// outside the block map has no cell and is not drawn.
bool Render_isEntityVisible(const Frustum* f, const Entity* e, float cx, float cy, float cz)
{
    if (!e->inBlockMap || !Entity_shouldRender(e, cx, cy, cz)) return false;
    int32_t bx = 0, by = 0, bz = 0;
    Entity_getBlockMapCell(e, &bx, &by, &bz);
    // The cell is padded by 2 blocks on each side for entities reaching over its border: cell 3
    // spans 46 to 66 instead of 48 to 64.
    float x0 = (float)(16 * bx - 2), y0 = (float)(16 * by - 2), z0 = (float)(16 * bz - 2);
    float x1 = (float)(16 * bx + 18), y1 = (float)(16 * by + 18), z1 = (float)(16 * bz + 18);
    if (!Frustum_cubeInFrustum(f, x0, y0, z0, x1, y1, z1)) return false;
    if (Frustum_cubeFullyInFrustum(f, x0, y0, z0, x1, y1, z1)) return true;
    return Frustum_isVisible(f, &e->bb);
}

// ---- The passes ----

static void setFogColour(const Pass* pass)
{
    const FrameView* view = pass->view;
    const Level* level = view->level;
    // The share of sky colour mixed into the fog. viewDistance 0 gives 1 - 0.25^0.25, about 0.29;
    // 3 gives 0, the plain fog colour. The value must stay below 4, where the division breaks
    // down.
    float f = (float)(1.0 - std::pow(1.0 / (4 - view->viewDistance), 0.25));
    int sky = level->skyColor, fog = level->fogColor;
    float rgb[3];
    for (int c = 0; c < 3; c++) {
        // Shifts of 16, 8 and 0 pick red, green and blue out of a 0xRRGGBB colour.
        int shift = 16 - 8 * c;
        float S = (float)((sky >> shift) & 255) / 255.0f;
        float F = (float)((fog >> shift) & 255) / 255.0f;
        rgb[c] = F + (S - F) * f;
    }
    int liquid = liquidAtEye(view);
    if (liquid == LIQUID_WATER) {
        rgb[0] = 0.02f;
        rgb[1] = 0.02f;
        rgb[2] = 0.2f;
    } else if (liquid == LIQUID_LAVA) {
        rgb[0] = 0.6f;
        rgb[1] = 0.1f;
        rgb[2] = 0.0f;
    }
    if (view->anaglyph) Anaglyph_convertFloat(&rgb[0], &rgb[1], &rgb[2]);
    // Stored before anything is drawn, since both the clear in clearToFog and Render_setupFog read
    // the colour from the result.
    pass->result->fogRed = rgb[0];
    pass->result->fogGreen = rgb[1];
    pass->result->fogBlue = rgb[2];
}

static void drawRain(const Pass* pass)
{
    const FrameView* view = pass->view;
    const float pt = pass->pt;
    uint32_t& texture = pass->r->rainTexture;
    if (texture == 0) texture = Textures_get("resources/rain.png");
    const Entity* p = &view->player->e;
    // The crossed sheets of rain have to show from both sides.
    glDisable(GL_CULL_FACE);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, texture);
    int px = (int)p->x, py = (int)p->y, pz = (int)p->z;
    for (int x = px - 5; x <= px + 5; x++) {
        for (int z = pz - 5; z <= pz + 5; z++) {
            int top = Level_getHighestTile(view->level, x, z);
            // The column starts at the highest tile or 5 below the player, whichever is higher.
            // With the player at 40, a top of 38 gives rain from 38 to 45; a top of 50 puts both
            // ends at 50, and the column is skipped as under cover.
            int y0 = top > py - 5 ? top : py - 5;
            int y1 = top > py + 5 ? top : py + 5;
            if (y0 == y1) continue;
            float ddx = (float)x + 0.5f - p->x, ddz = (float)z + 0.5f - p->z;
            // Rain thins out with distance: at 3 blocks a is 0.6 and the opacity (1 - 0.36) * 0.7,
            // about 0.45. Past 5 blocks, in the corners of the square, it goes negative, which GL
            // clamps to fully transparent.
            float a = Math_sqrt(ddx * ddx + ddz * ddz) / 5.0f;
            glColor4f(1.0f, 1.0f, 1.0f, (1.0f - a * a) * 0.7f);
            // The multipliers give neighbouring columns different phases. A full run of 32 ticks
            // moves the texture by 2 whole repeats, so the wrap shows no jump.
            float s = ((float)((x * 3121 + z * 418711 + view->rainTick) % 32) + pt) * 0.03125f * 2.0f;
            float vLow = (float)y0 * 0.25f + s, vHigh = (float)y1 * 0.25f + s;
            float fx = (float)x, fz = (float)z, fy0 = (float)y0, fy1 = (float)y1;
            Tessellator_begin(&tess);
            // Two upright quads along the diagonals of the cell, forming a cross, so the rain has
            // width from any side.
            Tessellator_vertexUV(&tess, fx, fy0, fz, 0.0f, vLow);
            Tessellator_vertexUV(&tess, fx + 1.0f, fy0, fz + 1.0f, 2.0f, vLow);
            Tessellator_vertexUV(&tess, fx + 1.0f, fy1, fz + 1.0f, 2.0f, vHigh);
            Tessellator_vertexUV(&tess, fx, fy1, fz, 0.0f, vHigh);
            Tessellator_vertexUV(&tess, fx, fy0, fz + 1.0f, 0.0f, vLow);
            Tessellator_vertexUV(&tess, fx + 1.0f, fy0, fz, 2.0f, vLow);
            Tessellator_vertexUV(&tess, fx + 1.0f, fy1, fz, 2.0f, vHigh);
            Tessellator_vertexUV(&tess, fx, fy1, fz + 1.0f, 0.0f, vHigh);
            Tessellator_end(&tess);
        }
    }
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

static void drawHand(const Pass* pass)
{
    const FrameView* view = pass->view;
    const float pt = pass->pt;
    const Entity* p = &view->player->e;
    // Without the world's depth, nearby blocks cannot cut into the hand.
    glClear(GL_DEPTH_BUFFER_BIT);
    float h = lerp(view->itemHeightO, view->itemHeight, pt);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (view->anaglyph) glTranslatef((float)(2 * pass->index - 1) * 0.1f, 0.0f, 0.0f);
    Render_hurtTilt(view, pt);
    if (view->bobView) Render_bobView(view, pt);
    glPushMatrix();
    // These rotations are in force only while the light is placed, which keeps it fixed in the
    // level. They are popped again because the hand itself must stay fixed to the screen.
    glRotatef(lerp(p->xRotO, p->xRot, pt), 1.0f, 0.0f, 0.0f);
    glRotatef(lerp(p->yRotO, p->yRot, pt), 0.0f, 1.0f, 0.0f);
    Render_enableLighting();
    glPopMatrix();
    glPushMatrix();
    float t = 0.0f;
    if (view->swinging) {
        // t goes from 0 towards 1 over 7 ticks. Its square root makes the stroke fast at first:
        // sin(pi * sqrt(t)) already peaks at t = 0.25.
        t = ((float)view->swingTime + pt) / 7.0f;
        float st = Math_sqrt(t);
        glTranslatef(-0.4f * Math_sin(3.1415927f * st), 0.2f * Math_sin(3.1415927f * 2.0f * st),
                     -0.2f * Math_sin(3.1415927f * t));
    }
    // At h = 1 the hand rests at -0.52; at h = 0 it hangs 0.6 lower, so changing the height slides
    // it in and out of view.
    glTranslatef(0.56f, -0.52f - (1.0f - h) * 0.6f, -0.72f);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glEnable(GL_RESCALE_NORMAL);
    if (view->swinging) {
        glRotatef(Math_sin(3.1415927f * Math_sqrt(t)) * 80.0f, 0.0f, 1.0f, 0.0f);
        glRotatef(Math_sin(3.1415927f * t * t) * -20.0f, 1.0f, 0.0f, 0.0f);
    }
    float b = Level_getBrightness(view->level, (int)p->x, (int)p->y, (int)p->z);
    glColor4f(b, b, b, 1.0f);
    int id = view->heldBlock;
    if (id > 0) {
        glScalef(0.4f, 0.4f, 0.4f);
        // The later call acts on the vertices first: the block is shifted by half its size to
        // centre it, then shrunk to 0.4.
        glTranslatef(-0.5f, -0.5f, -0.5f);
        glBindTexture(GL_TEXTURE_2D, view->textureTerrain);
        const BlockType* type = Block_type(id);
        const BlockShape* shape = BlockShape_of(type);
        // A held block without a shape of its own draws nothing; the bare hand is only for an id
        // of 0 or less.
        if (shape && shape->renderAsEntity) shape->renderAsEntity(type, &tess);
    } else {
        Skin_bind(&pass->r->handSkin);
        glScalef(1.0f, -1.0f, -1.0f);
        glTranslatef(0.0f, 0.2f, 0.0f);
        glRotatef(-120.0f, 0.0f, 0.0f, 1.0f);
        glScalef(0.0625f, 0.0625f, 0.0625f);
        ModelPart_render(&pass->r->hand);
    }
    glDisable(GL_RESCALE_NORMAL);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}

// Arrows, dropped items and primed TNT that the camera can see.
static void drawSimpleEntities(const Pass* pass)
{
    // Not tested for null here: drawEntities returns early without tables, and a new caller would
    // have to do the same.
    const EntityTables* t = pass->view->entities;
    const Frustum* f = &pass->r->frustum;
    EntityDrawing* d = &pass->r->entities;
    const float pt = pass->pt, cx = pass->cx, cy = pass->cy, cz = pass->cz;
    for (int32_t i = 0; i < t->arrowCount; i++)
        if (Render_isEntityVisible(f, &t->arrows[i].e, cx, cy, cz)) ArrowRenderer_render(d, &t->arrows[i], pt);
    for (int32_t i = 0; i < t->itemCount; i++)
        if (Render_isEntityVisible(f, &t->items[i].e, cx, cy, cz)) ItemRenderer_render(d, &t->items[i], pt);
    for (int32_t i = 0; i < t->primedTntCount; i++)
        if (Render_isEntityVisible(f, &t->primedTnt[i].e, cx, cy, cz))
            PrimedTntRenderer_render(d, &t->primedTnt[i], pt);
}

// Mobs, remote players, then the simple entities, each only when the camera can see it.
static void drawEntities(const Pass* pass)
{
    EntityTables* t = pass->view->entities;
    if (!t) return;
    const Frustum* f = &pass->r->frustum;
    MobRendering* m = &pass->r->mobs;
    const float pt = pass->pt, cx = pass->cx, cy = pass->cy, cz = pass->cz;
    for (int32_t i = 0; i < t->mobCount; i++) {
        const Mob* mob = &t->mobs[i];
        if (Render_isEntityVisible(f, &mob->e, cx, cy, cz)) MobRenderer_add(m, mob, pt);
    }
    // The loop above only adds mobs to the batch, so this must follow it.
    MobRenderer_drawBatch(m);
    for (int32_t i = 0; i < t->networkPlayerCount; i++) {
        const Entity* e = t->networkPlayers[i];
        if (e && Render_isEntityVisible(f, e, cx, cy, cz)) NetworkPlayerRenderer_render(m, e, pt);
    }
    drawSimpleEntities(pass);
}

// ---- The phases of a pass ----

static void clearToFog(const Pass* pass)
{
    setFogColour(pass);
    const FrameResult* result = pass->result;
    glClearColor(result->fogRed, result->fogGreen, result->fogBlue, 0.0f);
    // The colour mask holds for clears too: the second eye clears only red and keeps the first
    // eye's green and blue. Depth is cleared entirely, so the eyes do not hide each other's
    // geometry.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
}

// The perspective narrows as a dead player's view fades; each anaglyph eye is shifted.
static void setProjection(const Pass* pass)
{
    const FrameView* view = pass->view;
    const Entity* p = &view->player->e;
    const float pt = pass->pt;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Eye 0 shifts the projection by +0.07 and, in placeCamera, the view by -0.1; eye 1 does the
    // reverse.
    if (view->anaglyph) glTranslatef((float)(2 * pass->index - 1) * -0.07f, 0.0f, 0.0f);
    double fov = 70.0;
    // At death time 0 the divisor is 1 and the angle stays at 70; at 500 it is 2, giving 35. It
    // closes in on 70/3, about 23 degrees.
    if (p->health <= 0) fov = 70.0 / ((1.0 - 500.0 / ((double)p->deathTime + pt + 500.0)) * 2.0 + 1.0);
    int fbw = view->framebufferWidth, fbh = view->framebufferHeight;
    gluPerspective(fov, (double)fbw / (double)(fbh > 0 ? fbh : 1), 0.05,
                   ChunkRenderer_viewDistanceBlocks(view->viewDistance));
}

static void placeCamera(Pass* pass)
{
    const FrameView* view = pass->view;
    const Entity* p = &view->player->e;
    const float pt = pass->pt;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (view->anaglyph) glTranslatef((float)(2 * pass->index - 1) * 0.1f, 0.0f, 0.0f);
    Render_hurtTilt(view, pt);
    if (view->bobView) Render_bobView(view, pt);
    // Placed before the rotations, this makes the view turn about a point 0.1 in front of the eye.
    glTranslatef(0.0f, 0.0f, -0.1f);
    glRotatef(lerp(p->xRotO, p->xRot, pt), 1.0f, 0.0f, 0.0f);
    glRotatef(lerp(p->yRotO, p->yRot, pt), 0.0f, 1.0f, 0.0f);
    // The player's position without the bob, tilt or eye shift applied above; cullAndRebuild takes
    // its eye from the model view instead.
    pass->cx = lerp(p->xo, p->x, pt);
    pass->cy = lerp(p->yo, p->y, pt);
    pass->cz = lerp(p->zo, p->z, pt);
    glTranslated(-(double)pass->cx, -(double)pass->cy, -(double)pass->cz);
}

// What is in view, and the chunk rebuilds of this frame.
static void cullAndRebuild(const Pass* pass)
{
    ChunkRenderer* cr = &pass->r->chunks;
    const Entity* p = &pass->view->player->e;
    Frustum_calculate(&pass->r->frustum);
    float eye[3];
    Frustum_eyeFromModelView(eye);  // in level coordinates
    ChunkRenderer_beginFrame(cr, eye[0], eye[1], eye[2], !pass->view->anaglyph);
    ChunkRenderer_cull(cr, &pass->r->frustum);
    // (Lists finished elsewhere come first: the face groups are checked on them too.)
    pass->result->chunkUpdates += ChunkRenderer_updateDirtyChunks(cr, p);
    // Added rather than assigned, so the updates of both anaglyph passes end up in one total.
    pass->result->chunkUpdates += ChunkRenderer_updateFaceGroups(cr);
}

// Opaque blocks, then which chunks they hide (the two anaglyph eyes see
// different things: every chunk in view is drawn for them).
static void drawOpaqueChunks(const Pass* pass)
{
    Render_setupFog(pass);
    // Stays on through the phases that follow until drawWater turns it off, so rain, name tag and
    // hand come after that point.
    glEnable(GL_FOG);
    ChunkRenderer_render(&pass->r->chunks, &pass->view->player->e, 0);
    ChunkRenderer_queryHidden(&pass->r->chunks);
}

// A camera inside a solid block sees the blocks around it dark, from inside.
static void darkenInsideBlock(const Pass* pass)
{
    const Entity* p = &pass->view->player->e;
    for (int i = 0; i < 8; i++) {
        // The bits of i pick one of 8 corners around the camera: i = 5, binary 101, tests +x, -y,
        // +z.
        float tx = p->x + ((i & 4) ? 0.1f : -0.1f);
        float ty = p->y + ((i & 2) ? 0.1f : -0.1f);
        float tz = p->z + ((i & 1) ? 0.1f : -0.1f);
        if (!Level_isSolidTile(pass->view->level, (int)tx, (int)ty, (int)tz)) continue;
        int bx = (int)p->x, by = (int)p->y, bz = (int)p->z;
        for (int x = bx - 1; x <= bx + 1; x++) {
            for (int y = by - 1; y <= by + 1; y++) {
                for (int z = bz - 1; z <= bz + 1; z++) Selection_renderDarkBlock(&pass->r->chunks, x, y, z);
            }
        }
        // One solid corner is enough. Going on would draw the same 27 blocks again for every
        // further one.
        break;
    }
}

static void drawEntitiesAndParticles(const Pass* pass)
{
    Render_enableLighting();
    drawEntities(pass);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    // Render_enableLighting changed the ambient light and colour material; this puts them back for
    // the particles.
    Render_setupFog(pass);
    ParticleEngine_render(pass->view->particles, &pass->view->player->e, pass->pt, &pass->r->particleSheet);
}

// The ground around the level, clouds and sky.
static void drawSurroundings(const Pass* pass)
{
    glBindTexture(GL_TEXTURE_2D, pass->view->textureRock);
    glEnable(GL_TEXTURE_2D);
    Sky_renderGround(&pass->r->chunks);
    Render_setupFog(pass);
    Sky_renderClouds(&pass->r->chunks, pass->pt, pass->view->anaglyph);
    Render_setupFog(pass);
}

// The block under the crosshair, cracking while it is dug.
static void drawSelection(const Pass* pass)
{
    const FrameView* view = pass->view;
    // noHit is tested first, so the hit is not read when nothing is targeted.
    if (view->noHit || view->hit->kind != HIT_BLOCK) return;
    glDisable(GL_ALPHA_TEST);
    bool digging = view->breakProgress > 0 && view->breakHardness > 0;
    // Runs one tick behind and is smoothed by the partial tick: progress 5 at 0.5 with hardness 10
    // gives 4.5/10 = 0.45.
    float progress = digging ? ((float)view->breakProgress + pass->pt - 1.0f) / (float)view->breakHardness : 0.0f;
    Selection_renderHit(&pass->r->chunks, view->hit, progress);
    Selection_renderOutline(view->level, view->hit);
    glEnable(GL_ALPHA_TEST);
}

// The sea around the level, then the water: depth first, then colour
// against it, so only the nearest surface shows.
static void drawWater(const Pass* pass)
{
    ChunkRenderer* cr = &pass->r->chunks;
    const Entity* p = &pass->view->player->e;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Render_setupFog(pass);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, pass->view->textureWater);
    Sky_renderOuterWater(cr);
    glDisable(GL_BLEND);

    glEnable(GL_BLEND);
    // With colour off, this draw only lays down depth. The second draw of the same surfaces then
    // relies on a depth test that accepts equal values.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    ChunkRenderer_render(cr, p, 1);
    // The mask has to go back to the channels of the current eye, green and blue for the first and
    // red for the second; opening all of them would paint over the other eye's image.
    if (!pass->view->anaglyph) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    else if (pass->index == 0) glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE);
    else glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    ChunkRenderer_render(cr, p, 1);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
}

// The name tag of the remote player under the crosshair.
static void drawNameTag(const Pass* pass)
{
    const FrameView* view = pass->view;
    if (!view->pickedPlayer || !view->pickedPlayerName || !view->font) return;
    NetworkPlayerRenderer_renderName(view->pickedPlayer, view->pickedPlayerName, pass->pt, view->player->e.yRot,
                                     view->font);
}

static void drawPass(Pass* pass)
{
    // The first steps build on each other: the fog colour is stored for later phases, and both
    // matrices are set before the frustum and eye are worked out from the camera.
    clearToFog(pass);
    setProjection(pass);
    placeCamera(pass);
    cullAndRebuild(pass);
    drawOpaqueChunks(pass);
    darkenInsideBlock(pass);
    drawEntitiesAndParticles(pass);
    drawSurroundings(pass);
    drawSelection(pass);
    drawWater(pass);
    if (pass->view->raining) drawRain(pass);
    drawNameTag(pass);
    // Last, because it clears the depth buffer and replaces the camera matrix that the world
    // drawing depends on.
    drawHand(pass);
}

FrameResult Frame_render(Renderer* r, const FrameView* view)
{
    FrameResult result{};
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, view->framebufferWidth, view->framebufferHeight);

    int passCount = view->anaglyph ? 2 : 1;
    if (view->anaglyph) glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE);
    for (int index = 0; index < passCount; index++) {
        Pass pass{r, view, &result, index, view->partialTick, 0.0f, 0.0f, 0.0f};
        drawPass(&pass);
        if (index + 1 < passCount) glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    // Opens the three colours again for whatever is drawn after the frame; alpha stays masked.
    if (view->anaglyph) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // Later drawing starts with empty depth, so neither the world nor the hand can hide it.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_FOG);
    return result;
}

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
#include "render/selection.h"
#include "render/sky.h"
#include "render/tessellator_gl.h"
#include "render/textures.h"
#include "world/block.h"
#include "world/hit_result.h"
#include "world/level.h"

// Immediate drawing goes through the shared batch.
static Tessellator& tess = *Tessellator_shared();
static Frustum frustum;
// The frame being drawn and what it reports back.
static const FrameView* view;
static FrameResult result;
static uint32_t textureRain;  // loaded the first time it rains
// The bare first-person arm, built and its skin loaded on first use.
static ModelPart handModel;
static bool handBuilt;
static Skin handSkin{"resources/char.png", 0, 0};

static float lerp(float old, float now, float pt)
{
    return old + (now - old) * pt;
}

static int liquidAtEye()
{
    const Entity* p = &view->player->e;
    int id = Level_getTile(view->level, (int)p->x, (int)(p->y + 0.12f), (int)p->z);
    const BlockType* type = id > 0 ? blockTypes[id] : nullptr;
    return type ? (int)type->liquidType : 0;
}

// ---- Fog and light ----

void Render_setupFog()
{
    float fog[4] = {result.fogRed, result.fogGreen, result.fogBlue, 1.0f};
    glFogfv(GL_FOG_COLOR, fog);
    glNormal3f(0.0f, -1.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    float ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int liquid = liquidAtEye();
    if (liquid != 0) {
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
        glFogf(GL_FOG_END, ChunkRenderer_getViewDistance(view->chunks));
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
    float s = Math_sqrt(1.25f);
    float position[4] = {0.0f, -1.0f / s, 0.5f / s, 0.0f};
    float diffuse[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    float none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float ambient[4] = {0.7f, 0.7f, 0.7f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

// ---- Camera ----

void Render_hurtTilt(float pt)
{
    const Entity* p = &view->player->e;
    if (p->health <= 0) glRotatef(40.0f - 8000.0f / ((float)p->deathTime + pt + 200.0f), 0.0f, 0.0f, 1.0f);
    float t = (float)p->hurtTime - pt;
    if (t >= 0.0f && p->hurtDuration > 0) {
        t /= (float)p->hurtDuration;
        float s = Math_sin(t * t * t * t * 3.1415927f);
        glRotatef(-p->hurtDir, 0.0f, 1.0f, 0.0f);
        glRotatef(s * -14.0f, 0.0f, 0.0f, 1.0f);
        glRotatef(p->hurtDir, 0.0f, 1.0f, 0.0f);
    }
}

void Render_bobView(float pt)
{
    const Player* pl = view->player;
    float bob = lerp(pl->oBob, pl->bob, pt);
    float tilt = lerp(pl->oTilt, pl->tilt, pt);
    float w = lerp(pl->e.walkDistO, pl->e.walkDist, pt) * 3.1415927f;
    glTranslatef(Math_sin(w) * bob * 0.5f, -std::fabs(Math_cos(w) * bob), 0.0f);
    glRotatef(Math_sin(w) * bob * 3.0f, 0.0f, 0.0f, 1.0f);
    glRotatef(std::fabs(Math_cos(w + 0.2f) * bob) * 5.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(tilt, 1.0f, 0.0f, 0.0f);
}

bool Render_isEntityVisible(const Frustum* f, const Entity* e, float cx, float cy, float cz)
{
    if (!e->inBlockMap || !Entity_shouldRender(e, cx, cy, cz)) return false;
    int32_t bx = 0, by = 0, bz = 0;
    Entity_getBlockMapCell(e, &bx, &by, &bz);
    float x0 = (float)(16 * bx - 2), y0 = (float)(16 * by - 2), z0 = (float)(16 * bz - 2);
    float x1 = (float)(16 * bx + 18), y1 = (float)(16 * by + 18), z1 = (float)(16 * bz + 18);
    if (!Frustum_cubeInFrustum(f, x0, y0, z0, x1, y1, z1)) return false;
    if (Frustum_cubeFullyInFrustum(f, x0, y0, z0, x1, y1, z1)) return true;
    return Frustum_isVisible(f, &e->bb);
}

// ---- The passes ----

static void setFogColour(int pass)
{
    const Level* level = view->level;
    float f = (float)(1.0 - std::pow(1.0 / (4 - view->viewDistance), 0.25));
    int sky = level->skyColor, fog = level->fogColor;
    float rgb[3];
    for (int c = 0; c < 3; c++) {
        int shift = 16 - 8 * c;
        float S = (float)((sky >> shift) & 255) / 255.0f;
        float F = (float)((fog >> shift) & 255) / 255.0f;
        rgb[c] = F + (S - F) * f;
    }
    int liquid = liquidAtEye();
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
    result.fogRed = rgb[0];
    result.fogGreen = rgb[1];
    result.fogBlue = rgb[2];
}

static void drawRain(float pt)
{
    if (textureRain == 0) textureRain = Textures_get("resources/rain.png");
    const Entity* p = &view->player->e;
    glDisable(GL_CULL_FACE);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, textureRain);
    int px = (int)p->x, py = (int)p->y, pz = (int)p->z;
    for (int x = px - 5; x <= px + 5; x++) {
        for (int z = pz - 5; z <= pz + 5; z++) {
            int top = Level_getHighestTile(view->level, x, z);
            int y0 = top > py - 5 ? top : py - 5;
            int y1 = top > py + 5 ? top : py + 5;
            if (y0 == y1) continue;
            float ddx = (float)x + 0.5f - p->x, ddz = (float)z + 0.5f - p->z;
            float a = Math_sqrt(ddx * ddx + ddz * ddz) / 5.0f;
            glColor4f(1.0f, 1.0f, 1.0f, (1.0f - a * a) * 0.7f);
            float s = ((float)((x * 3121 + z * 418711 + view->rainTick) % 32) + pt) * 0.03125f * 2.0f;
            float vLow = (float)y0 * 0.25f + s, vHigh = (float)y1 * 0.25f + s;
            float fx = (float)x, fz = (float)z, fy0 = (float)y0, fy1 = (float)y1;
            Tessellator_begin(&tess);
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

static void drawHand(float pt, int pass)
{
    const Entity* p = &view->player->e;
    glClear(GL_DEPTH_BUFFER_BIT);
    float h = lerp(view->itemHeightO, view->itemHeight, pt);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (view->anaglyph) glTranslatef((float)(2 * pass - 1) * 0.1f, 0.0f, 0.0f);
    Render_hurtTilt(pt);
    if (view->bobView) Render_bobView(pt);
    glPushMatrix();
    glRotatef(lerp(p->xRotO, p->xRot, pt), 1.0f, 0.0f, 0.0f);
    glRotatef(lerp(p->yRotO, p->yRot, pt), 0.0f, 1.0f, 0.0f);
    Render_enableLighting();
    glPopMatrix();
    glPushMatrix();
    float t = 0.0f;
    if (view->swinging) {
        t = ((float)view->swingTime + pt) / 7.0f;
        float st = Math_sqrt(t);
        glTranslatef(-0.4f * Math_sin(3.1415927f * st), 0.2f * Math_sin(3.1415927f * 2.0f * st),
                     -0.2f * Math_sin(3.1415927f * t));
    }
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
        glTranslatef(-0.5f, -0.5f, -0.5f);
        glBindTexture(GL_TEXTURE_2D, view->textureTerrain);
        const BlockType* type = Block_type(id);
        const BlockShape* shape = BlockShape_of(type);
        if (shape && shape->renderAsEntity) shape->renderAsEntity(type, &tess);
    } else {
        if (!handBuilt) {
            Model_buildHand(&handModel);
            handBuilt = true;
        }
        Skin_bind(&handSkin);
        glScalef(1.0f, -1.0f, -1.0f);
        glTranslatef(0.0f, 0.2f, 0.0f);
        glRotatef(-120.0f, 0.0f, 0.0f, 1.0f);
        glScalef(0.0625f, 0.0625f, 0.0625f);
        ModelPart_render(&handModel);
    }
    glDisable(GL_RESCALE_NORMAL);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}

// Arrows, dropped items and primed TNT that the camera can see.
static void drawSimpleEntities(float pt, float cx, float cy, float cz)
{
    const EntityTables* t = view->entities;
    if (!t) return;
    for (int32_t i = 0; i < t->arrowCount; i++)
        if (Render_isEntityVisible(&frustum, &t->arrows[i].e, cx, cy, cz)) ArrowRenderer_render(&t->arrows[i], pt);
    for (int32_t i = 0; i < t->itemCount; i++)
        if (Render_isEntityVisible(&frustum, &t->items[i].e, cx, cy, cz)) ItemRenderer_render(&t->items[i], pt);
    for (int32_t i = 0; i < t->primedTntCount; i++)
        if (Render_isEntityVisible(&frustum, &t->primedTnt[i].e, cx, cy, cz))
            PrimedTntRenderer_render(&t->primedTnt[i], pt);
}

// Mobs, remote players, then the simple entities, each only when the camera can see it.
static void drawEntities(float pt, float cx, float cy, float cz)
{
    EntityTables* t = view->entities;
    if (!t) return;
    for (int32_t i = 0; i < t->mobCount; i++) {
        const Mob* mob = &t->mobs[i];
        if (Render_isEntityVisible(&frustum, &mob->e, cx, cy, cz)) MobRenderer_add(mob, pt);
    }
    MobRenderer_drawBatch();
    for (int32_t i = 0; i < t->networkPlayerCount; i++) {
        const Entity* e = t->networkPlayers[i];
        if (e && Render_isEntityVisible(&frustum, e, cx, cy, cz)) NetworkPlayerRenderer_render(e, pt);
    }
    drawSimpleEntities(pt, cx, cy, cz);
}

static void drawPass(float pt, int pass, int fbw, int fbh)
{
    Entity* p = &view->player->e;
    ChunkRenderer* cr = view->chunks;
    const bool anaglyph = view->anaglyph != 0;

    // 1-2. Fog colour and clear.
    setFogColour(pass);
    glClearColor(result.fogRed, result.fogGreen, result.fogBlue, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);

    // 3. Projection.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (anaglyph) glTranslatef((float)(2 * pass - 1) * -0.07f, 0.0f, 0.0f);
    double fov = 70.0;
    if (p->health <= 0) fov = 70.0 / ((1.0 - 500.0 / ((double)p->deathTime + pt + 500.0)) * 2.0 + 1.0);
    gluPerspective(fov, (double)fbw / (double)(fbh > 0 ? fbh : 1), 0.05, ChunkRenderer_getViewDistance(cr));

    // 4. Camera.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (anaglyph) glTranslatef((float)(2 * pass - 1) * 0.1f, 0.0f, 0.0f);
    Render_hurtTilt(pt);
    if (view->bobView) Render_bobView(pt);
    glTranslatef(0.0f, 0.0f, -0.1f);
    glRotatef(lerp(p->xRotO, p->xRot, pt), 1.0f, 0.0f, 0.0f);
    glRotatef(lerp(p->yRotO, p->yRot, pt), 0.0f, 1.0f, 0.0f);
    float cx = lerp(p->xo, p->x, pt), cy = lerp(p->yo, p->y, pt), cz = lerp(p->zo, p->z, pt);
    glTranslated(-(double)cx, -(double)cy, -(double)cz);

    // 5. Visibility and the chunk rebuilds of this frame.
    Frustum_calculate(&frustum);
    float eye[3];
    Frustum_eyeFromModelView(eye);  // in level coordinates
    ChunkRenderer_beginFrame(cr, eye[0], eye[1], eye[2], !anaglyph);
    ChunkRenderer_cull(cr, &frustum);
    // (Lists finished elsewhere come first: the face groups are checked on them too.)
    result.chunkUpdates += ChunkRenderer_updateDirtyChunks(cr, p);
    result.chunkUpdates += ChunkRenderer_updateFaceGroups(cr);

    // 6. Opaque blocks, then which chunks they hide (the two anaglyph eyes
    //    see different things: every chunk in view is drawn for them).
    Render_setupFog();
    glEnable(GL_FOG);
    ChunkRenderer_render(cr, p, 0);
    ChunkRenderer_queryHidden(cr);

    // 7. A camera inside a solid block sees the blocks around it dark, from inside.
    for (int i = 0; i < 8; i++) {
        float tx = p->x + ((i & 4) ? 0.1f : -0.1f);
        float ty = p->y + ((i & 2) ? 0.1f : -0.1f);
        float tz = p->z + ((i & 1) ? 0.1f : -0.1f);
        if (!Level_isSolidTile(view->level, (int)tx, (int)ty, (int)tz)) continue;
        int bx = (int)p->x, by = (int)p->y, bz = (int)p->z;
        for (int x = bx - 1; x <= bx + 1; x++) {
            for (int y = by - 1; y <= by + 1; y++) {
                for (int z = bz - 1; z <= bz + 1; z++) ChunkRenderer_renderDarkBlock(cr, x, y, z);
            }
        }
        break;
    }

    // 8. Entities.
    Render_enableLighting();
    drawEntities(pt, cx, cy, cz);
    // 9. Particles.
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    Render_setupFog();
    ParticleEngine_render(view->particles, p, pt);

    // 10. The ground around the level, clouds and sky.
    glBindTexture(GL_TEXTURE_2D, view->textureRock);
    glEnable(GL_TEXTURE_2D);
    ChunkRenderer_renderGround(cr);
    Render_setupFog();
    ChunkRenderer_renderClouds(cr, pt, anaglyph);
    Render_setupFog();

    // 11. The block under the crosshair.
    if (!view->noHit && view->hit->kind == HIT_BLOCK) {
        glDisable(GL_ALPHA_TEST);
        bool digging = view->breakProgress > 0 && view->breakHardness > 0;
        float progress = digging ? ((float)view->breakProgress + pt - 1.0f) / (float)view->breakHardness : 0.0f;
        ChunkRenderer_renderHit(cr, view->hit, progress);
        ChunkRenderer_renderHitOutline(view->level, view->hit);
        glEnable(GL_ALPHA_TEST);
    }

    // 12. The sea around the level.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Render_setupFog();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, view->textureWater);
    ChunkRenderer_renderOuterWater(cr);
    glDisable(GL_BLEND);

    // 13. Water: depth first, then colour against it, so only the nearest surface shows.
    glEnable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    ChunkRenderer_render(cr, p, 1);
    if (!anaglyph) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    else if (pass == 0) glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE);
    else glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    ChunkRenderer_render(cr, p, 1);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);

    // 14. Rain.
    if (view->raining) drawRain(pt);
    // 15. The name tag of the remote player under the crosshair.
    if (view->pickedPlayer && view->pickedPlayerName && view->font) {
        NetworkPlayerRenderer_renderName(view->pickedPlayer, view->pickedPlayerName, pt, p->yRot, view->font);
    }
    // 16. The hand.
    drawHand(pt, pass);
}

FrameResult Frame_render(const FrameView* v)
{
    view = v;
    result = FrameResult{};
    const float pt = v->partialTick;
    int fbw = v->framebufferWidth, fbh = v->framebufferHeight;
    glViewport(0, 0, fbw, fbh);

    int passCount = view->anaglyph ? 2 : 1;
    if (view->anaglyph) glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE);
    for (int pass = 0; pass < passCount; pass++) {
        drawPass(pt, pass, fbw, fbh);
        if (pass + 1 < passCount) glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    if (view->anaglyph) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_FOG);
    result.quadsDrawn = v->chunks->quadsDrawn;
    result.chunksDrawn = v->chunks->chunksDrawn;
    view = nullptr;
    return result;
}

// The world part of every frame: mouse look, picking, fog and sky colours,
// the camera, the opaque and translucent chunk passes with everything drawn
// between them, rain and the first-person hand; twice for anaglyph 3D.
#include "render/frame.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <GL/glu.h>

#include "app/game.h"
#include "app/math_tables.h"
#include "entity/entity.h"
#include "entity/entity_tables.h"
#include "entity/player.h"
#include "render/anaglyph.h"
#include "render/chunk_renderer.h"
#include "render/frustum.h"
#include "render/tessellator.h"
#include "render/textures.h"
#include "world/block.h"
#include "world/hit_result.h"
#include "world/level.h"
#include "world/level_collision.h"

static Tessellator tess;
static Frustum frustum;

static float lerp(float old, float now, float pt)
{
    return old + (now - old) * pt;
}

static int liquidAtEye()
{
    const Entity* p = &game.player.e;
    int id = Level_getTile(&game.level, (int)p->x, (int)(p->y + 0.12f), (int)p->z);
    const BlockType* type = id > 0 ? blockTypes[id] : nullptr;
    return type ? (int)type->liquidType : 0;
}

// ---- Fog and light ----

void Render_setupFog()
{
    float fog[4] = {game.fogRed, game.fogGreen, game.fogBlue, 1.0f};
    glFogfv(GL_FOG_COLOR, fog);
    glNormal3f(0.0f, -1.0f, 0.0f);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    float ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int liquid = liquidAtEye();
    if (liquid != 0) {
        glFogi(GL_FOG_MODE, GL_EXP);
        if (liquid == 1) {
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
        if (game.options.anaglyph3d) Anaglyph_convertFloat(&ambient[0], &ambient[1], &ambient[2]);
    } else {
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 0.0f);
        glFogf(GL_FOG_END, ChunkRenderer_getViewDistance(&game.chunkRenderer));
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
    const Entity* p = &game.player.e;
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
    const Player* pl = &game.player;
    float bob = lerp(pl->oBob, pl->bob, pt);
    float tilt = lerp(pl->oTilt, pl->tilt, pt);
    float w = lerp(pl->e.walkDistO, pl->e.walkDist, pt) * 3.1415927f;
    glTranslatef(Math_sin(w) * bob * 0.5f, -std::fabs(Math_cos(w) * bob), 0.0f);
    glRotatef(Math_sin(w) * bob * 3.0f, 0.0f, 0.0f, 1.0f);
    glRotatef(std::fabs(Math_cos(w + 0.2f) * bob) * 5.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(tilt, 1.0f, 0.0f, 0.0f);
}

// ---- Picking ----

// The nearest point where the segment enters the box, as a parameter 0..1 of
// the segment; false when it misses.
static bool clipSegment(const AABB* box, const float start[3], const float end[3], float* bestT)
{
    const float lo[3] = {box->x0, box->y0, box->z0};
    const float hi[3] = {box->x1, box->y1, box->z1};
    bool found = false;
    float nearest = 0.0f;
    for (int axis = 0; axis < 3; axis++) {
        float d = end[axis] - start[axis];
        if (d * d < 1.0e-7f) continue;
        for (float plane : {lo[axis], hi[axis]}) {
            float t = (plane - start[axis]) / d;
            if (t < 0.0f || t > 1.0f) continue;
            bool inside = true;
            for (int other = 0; other < 3 && inside; other++) {
                if (other == axis) continue;
                float v = start[other] + (end[other] - start[other]) * t;
                inside = v >= lo[other] && v <= hi[other];
            }
            if (inside && (!found || t < nearest)) {
                nearest = t;
                found = true;
            }
        }
    }
    *bestT = nearest;
    return found;
}

bool Game_pickEntity(Entity* e, const AABB* searchBox, const float rayStart[3], const float rayEnd[3],
                     float* bestDistance)
{
    if (e->removed || !e->inBlockMap || !AABB_intersects(&e->bb, searchBox)) return false;
    AABB grown;
    AABB_grow(&grown, &e->bb, 0.1f, 0.1f, 0.1f);
    float t = 0.0f;
    if (!clipSegment(&grown, rayStart, rayEnd, &t)) return false;
    float dx = (rayEnd[0] - rayStart[0]) * t, dy = (rayEnd[1] - rayStart[1]) * t, dz = (rayEnd[2] - rayStart[2]) * t;
    float distance = Math_sqrt(dx * dx + dy * dy + dz * dz);
    // A best of exactly 0 stands for "nothing yet": it never blocks a later candidate.
    if (distance < *bestDistance || *bestDistance == 0.0f) {
        game.pickedEntity = e;
        *bestDistance = distance;
        return true;
    }
    return false;
}

void Game_pick(float pt)
{
    Entity* p = &game.player.e;
    float eye[3] = {lerp(p->xo, p->x, pt), lerp(p->yo, p->y, pt), lerp(p->zo, p->z, pt)};
    float yaw = lerp(p->yRotO, p->yRot, pt), pitch = lerp(p->xRotO, p->xRot, pt);
    float a = -yaw * 0.017453292f - 3.1415927f;
    float b = -pitch * 0.017453292f;
    float dir[3] = {Math_sin(a) * Math_cos(b), Math_sin(b), Math_cos(a) * Math_cos(b)};
    const float reach = 4.0f;
    float end[3] = {eye[0] + dir[0] * reach, eye[1] + dir[1] * reach, eye[2] + dir[2] * reach};
    ClipHit clip;
    bool blockHit = Level_clip(&game.level, eye[0], eye[1], eye[2], end[0], end[1], end[2], &clip);

    // The entity search reaches as far as the block that was hit.
    float reachUsed = reach;
    if (blockHit) {
        float hx = clip.hitX - eye[0], hy = clip.hitY - eye[1], hz = clip.hitZ - eye[2];
        reachUsed = Math_sqrt(hx * hx + hy * hy + hz * hz);
    }
    float v[3] = {dir[0] * reachUsed, dir[1] * reachUsed, dir[2] * reachUsed};
    float segEnd[3] = {eye[0] + v[0], eye[1] + v[1], eye[2] + v[2]};
    AABB search;
    AABB_expand(&search, &p->bb, v[0], v[1], v[2]);
    game.pickedEntity = nullptr;
    float best = 0.0f;
    EntityTables* t = &game.entities;
    for (int i = 0; i < t->mobCount; i++) Game_pickEntity(&t->mobs[i].e, &search, eye, segEnd, &best);
    for (int i = 0; i < t->networkPlayerCount; i++) Game_pickEntity(t->networkPlayers[i], &search, eye, segEnd, &best);
    for (int i = 0; i < t->primedTntCount; i++) Game_pickEntity(&t->primedTnt[i].e, &search, eye, segEnd, &best);

    if (game.pickedEntity) {
        HitResult_setEntity(&game.hitResult, game.pickedEntity);
        game.noHit = 0;
    } else if (blockHit) {
        HitResult_setBlock(&game.hitResult, clip.x, clip.y, clip.z, clip.face);
        game.noHit = 0;
    } else {
        game.noHit = 1;
    }
}

bool Game_isEntityVisible(const Frustum* f, const Entity* e, float cx, float cy, float cz)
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
    const Level* level = &game.level;
    float f = (float)(1.0 - std::pow(1.0 / (4 - game.options.viewDistance), 0.25));
    int sky = level->skyColor, fog = level->fogColor;
    float rgb[3];
    for (int c = 0; c < 3; c++) {
        int shift = 16 - 8 * c;
        float S = (float)((sky >> shift) & 255) / 255.0f;
        float F = (float)((fog >> shift) & 255) / 255.0f;
        rgb[c] = F + (S - F) * f;
    }
    int liquid = liquidAtEye();
    if (liquid == 1) {
        rgb[0] = 0.02f;
        rgb[1] = 0.02f;
        rgb[2] = 0.2f;
    } else if (liquid == 2) {
        rgb[0] = 0.6f;
        rgb[1] = 0.1f;
        rgb[2] = 0.0f;
    }
    if (game.options.anaglyph3d) Anaglyph_convertFloat(&rgb[0], &rgb[1], &rgb[2]);
    game.fogRed = rgb[0];
    game.fogGreen = rgb[1];
    game.fogBlue = rgb[2];
}

static void drawRain(float pt)
{
    if (game.textureRain == 0) game.textureRain = Textures_get("resources/rain.png");
    const Entity* p = &game.player.e;
    glDisable(GL_CULL_FACE);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, game.textureRain);
    int px = (int)p->x, py = (int)p->y, pz = (int)p->z;
    for (int x = px - 5; x <= px + 5; x++) {
        for (int z = pz - 5; z <= pz + 5; z++) {
            int top = Level_getHighestTile(&game.level, x, z);
            int y0 = top > py - 5 ? top : py - 5;
            int y1 = top > py + 5 ? top : py + 5;
            if (y0 == y1) continue;
            float ddx = (float)x + 0.5f - p->x, ddz = (float)z + 0.5f - p->z;
            float a = Math_sqrt(ddx * ddx + ddz * ddz) / 5.0f;
            glColor4f(1.0f, 1.0f, 1.0f, (1.0f - a * a) * 0.7f);
            float s = ((float)((x * 3121 + z * 418711 + game.rainTick) % 32) + pt) * 0.03125f * 2.0f;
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
    const Entity* p = &game.player.e;
    glClear(GL_DEPTH_BUFFER_BIT);
    float h = lerp(game.itemHeightO, game.itemHeight, pt);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (game.options.anaglyph3d) glTranslatef((float)(2 * pass - 1) * 0.1f, 0.0f, 0.0f);
    Render_hurtTilt(pt);
    if (game.options.bobView) Render_bobView(pt);
    glPushMatrix();
    glRotatef(lerp(p->xRotO, p->xRot, pt), 1.0f, 0.0f, 0.0f);
    glRotatef(lerp(p->yRotO, p->yRot, pt), 0.0f, 1.0f, 0.0f);
    Render_enableLighting();
    glPopMatrix();
    glPushMatrix();
    float t = 0.0f;
    if (game.swinging) {
        t = ((float)game.swingTime + pt) / 7.0f;
        float st = Math_sqrt(t);
        glTranslatef(-0.4f * Math_sin(3.1415927f * st), 0.2f * Math_sin(3.1415927f * 2.0f * st),
                     -0.2f * Math_sin(3.1415927f * t));
    }
    glTranslatef(0.56f, -0.52f - (1.0f - h) * 0.6f, -0.72f);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glEnable(GL_RESCALE_NORMAL);
    if (game.swinging) {
        glRotatef(Math_sin(3.1415927f * Math_sqrt(t)) * 80.0f, 0.0f, 1.0f, 0.0f);
        glRotatef(Math_sin(3.1415927f * t * t) * -20.0f, 1.0f, 0.0f, 0.0f);
    }
    float b = Level_getBrightness(&game.level, (int)p->x, (int)p->y, (int)p->z);
    glColor4f(b, b, b, 1.0f);
    int id = game.heldBlockShown;
    if (id > 0) {
        glScalef(0.4f, 0.4f, 0.4f);
        glTranslatef(-0.5f, -0.5f, -0.5f);
        glBindTexture(GL_TEXTURE_2D, game.textureTerrain);
        if (id <= 255 && blockTypes[id] && blockTypes[id]->renderAsEntity) {
            blockTypes[id]->renderAsEntity(blockTypes[id], &tess);
        }
    }
    // The bare arm is a box model of the player's skin: drawn once models exist.
    glDisable(GL_RESCALE_NORMAL);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}

static void drawPass(float pt, int pass, int fbw, int fbh)
{
    Entity* p = &game.player.e;
    ChunkRenderer* cr = &game.chunkRenderer;
    const bool anaglyph = game.options.anaglyph3d != 0;

    // 1-2. Fog colour and clear.
    setFogColour(pass);
    glClearColor(game.fogRed, game.fogGreen, game.fogBlue, 0.0f);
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
    if (game.options.bobView) Render_bobView(pt);
    glTranslatef(0.0f, 0.0f, -0.1f);
    glRotatef(lerp(p->xRotO, p->xRot, pt), 1.0f, 0.0f, 0.0f);
    glRotatef(lerp(p->yRotO, p->yRot, pt), 0.0f, 1.0f, 0.0f);
    float cx = lerp(p->xo, p->x, pt), cy = lerp(p->yo, p->y, pt), cz = lerp(p->zo, p->z, pt);
    glTranslated(-(double)cx, -(double)cy, -(double)cz);

    // 5. Visibility and the chunk rebuilds of this frame.
    Frustum_calculate(&frustum);
    ChunkRenderer_cull(cr, &frustum);
    game.chunkUpdates += ChunkRenderer_updateDirtyChunks(cr, p);

    // 6. Opaque blocks.
    Render_setupFog();
    glEnable(GL_FOG);
    ChunkRenderer_render(cr, p, 0);

    // 7. A camera inside a solid block sees the blocks around it dark, from inside.
    for (int i = 0; i < 8; i++) {
        float tx = p->x + ((i & 4) ? 0.1f : -0.1f);
        float ty = p->y + ((i & 2) ? 0.1f : -0.1f);
        float tz = p->z + ((i & 1) ? 0.1f : -0.1f);
        if (!Level_isSolidTile(&game.level, (int)tx, (int)ty, (int)tz)) continue;
        int bx = (int)p->x, by = (int)p->y, bz = (int)p->z;
        for (int x = bx - 1; x <= bx + 1; x++) {
            for (int y = by - 1; y <= by + 1; y++) {
                for (int z = bz - 1; z <= bz + 1; z++) ChunkRenderer_renderDarkBlock(cr, x, y, z);
            }
        }
        break;
    }

    // 8. Entities (mobs, remote players, arrows, items, TNT) are drawn here once they exist.
    Render_enableLighting();
    // 9. Particles likewise.
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    Render_setupFog();

    // 10. The ground around the level, clouds and sky.
    glBindTexture(GL_TEXTURE_2D, game.textureRock);
    glEnable(GL_TEXTURE_2D);
    ChunkRenderer_renderGround(cr);
    Render_setupFog();
    ChunkRenderer_renderClouds(cr, pt, anaglyph);
    Render_setupFog();

    // 11. The block under the crosshair.
    if (game.noHit == 0 && game.hitResult.kind == 0) {
        glDisable(GL_ALPHA_TEST);
        float progress = game.breakProgress > 0
            ? ((float)game.breakProgress + pt - 1.0f) / (float)game.breakHardness : 0.0f;
        ChunkRenderer_renderHit(cr, &game.hitResult, progress);
        ChunkRenderer_renderHitOutline(&game.level, &game.hitResult);
        glEnable(GL_ALPHA_TEST);
    }

    // 12. The sea around the level.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Render_setupFog();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, game.textureWater);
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
    if (game.raining) drawRain(pt);
    // 15. The name tag of a picked remote player is drawn here once remote players exist.
    // 16. The hand.
    drawHand(pt, pass);
}

static void mouseLook()
{
    if (glfwGetInputMode(game.window, GLFW_CURSOR) != GLFW_CURSOR_DISABLED) return;
    double cx = 0, cy = 0;
    int w = 0, h = 0;
    glfwGetCursorPos(game.window, &cx, &cy);
    glfwGetWindowSize(game.window, &w, &h);
    float dx = (float)(cx - w * 0.5), dy = (float)(cy - h * 0.5);
    if (!game.options.invertYMouse) dy = -dy;
    Player_turn(&game.player, dx, dy);
    glfwSetCursorPos(game.window, w * 0.5, h * 0.5);
}

void Frame_render(float pt)
{
    // Preamble. Screens (and their clicks and the game menu on focus loss)
    // arrive with the menus; the focus state is kept already.
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(game.window, &fbw, &fbh);
    glViewport(0, 0, fbw, fbh);
    game.windowWasFocused = glfwGetWindowAttrib(game.window, GLFW_FOCUSED) != 0;
    game.chunkRenderer.viewDistance = game.options.viewDistance;
    mouseLook();

    Game_pick(pt);

    int passCount = game.options.anaglyph3d ? 2 : 1;
    if (game.options.anaglyph3d) glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE);
    for (int pass = 0; pass < passCount; pass++) {
        drawPass(pt, pass, fbw, fbh);
        if (pass + 1 < passCount) glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    if (game.options.anaglyph3d) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_FOG);
}

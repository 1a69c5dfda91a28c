// The common mob renderer and the per-kind looks. Models and skins are made on
// the first draw of their kind and kept for the run.
#include "render/mob_renderer.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include <GL/glew.h>

#include "base/math_tables.h"
#include "entity/entity.h"
#include "entity/mob.h"
#include "mesh/models.h"
#include "render/font.h"
#include "render/model_render.h"
#include "render/tessellator_gl.h"

static const float kPi = 3.1415927f;

// ---- What a body draw needs ----

struct BodyDraw;
typedef void (*BodyDrawFn)(const BodyDraw* d, const ModelPose* pose);

struct BodyDraw {
    Skin* skin;
    Model* model;
    BodyDrawFn draw;  // the model and any layers over it
    const Mob* mob;   // null for remote players
    float pt;
};

// `old` moved by whole turns to within 180 degrees of `now`, so interpolation
// takes the short way; a huge or non-finite angle gives `now`.
static float nearAngle(float old, float now)
{
    return now + Math_wrapDegrees(old - now);
}

static float lerp(float old, float now, float pt)
{
    return old + (now - old) * pt;
}

// The body tipping over the hurt direction: a short wobble when hit, a fall to
// 90 degrees over the first ticks of death.
static void hurtAndDeathTilt(const Entity* e, float body, float pt)
{
    float i = (float)e->hurtTime - pt;
    float tilt = 0.0f;
    if (i > 0.0f && e->hurtDuration > 0) {
        float f = i / (float)e->hurtDuration;
        tilt = Math_sin(f * f * f * f * kPi) * 14.0f;
    }
    if (e->health <= 0) {
        float t = ((float)e->deathTime + pt) / 20.0f;
        tilt = std::fmin(90.0f, t * t * 800.0f + tilt);
    }
    if (i > 0.0f || e->health <= 0) {
        glRotatef(180.0f - body, 0.0f, 1.0f, 0.0f);
        glRotatef(-e->hurtDir, 0.0f, 1.0f, 0.0f);
        glRotatef(-tilt, 0.0f, 0.0f, 1.0f);
        glRotatef(e->hurtDir, 0.0f, 1.0f, 0.0f);
        glRotatef(-(180.0f - body), 0.0f, 1.0f, 0.0f);
    }
}

static void renderBody(const Entity* e, float pt, float brightness, float bobStrength, bool mobCulling,
                       const BodyDraw* d)
{
    const float yBodyRotO = nearAngle(e->yBodyRotO, e->yBodyRot);
    const float xRotO = nearAngle(e->xRotO, e->xRot);
    const float yRotO = nearAngle(e->yRotO, e->yRot);
    glPushMatrix();
    glColor3f(brightness, brightness, brightness);
    const float time = lerp(e->animStepO, e->animStep, pt);
    const float body = lerp(yBodyRotO, e->yBodyRot, pt);
    const float run = lerp(e->oRun, e->run, pt);
    glTranslatef(lerp(e->xo, e->x, pt), lerp(e->yo, e->y, pt) - 1.62f + e->renderOffset, lerp(e->zo, e->z, pt));
    hurtAndDeathTilt(e, body, pt);
    glTranslatef(0.0f, (23.0f + 5.0f * run * bobStrength * std::fabs(Math_cos(0.6662f * time))) * 0.0625f, 0.0f);
    glScalef(1.0f, -1.0f, 1.0f);
    glRotatef(180.0f - body, 0.0f, 1.0f, 0.0f);
    if (mobCulling) glDisable(GL_CULL_FACE);
    else glDisable(GL_ALPHA_TEST);
    glScalef(-1.0f, 1.0f, 1.0f);
    glScalef(0.0625f, 0.0625f, 0.0625f);

    ModelPose pose;
    pose.time = time;
    pose.run = run;
    pose.bob = (float)e->tickCount + pt;
    pose.headYaw = lerp(yRotO, e->yRot, pt) - body;
    pose.headPitch = lerp(xRotO, e->xRot, pt);
    pose.attack = std::fmax(0.0f, (float)e->attackTime - pt) / 5.0f;
    Skin_bind(d->skin);
    d->draw(d, &pose);
    if (e->invulnerableTime > 10) {
        // The flash: the same draw again, added on top in white. A layer may
        // have bound its own texture: the flash shows the skin.
        glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        Skin_bind(d->skin);
        d->draw(d, &pose);
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glEnable(GL_ALPHA_TEST);
    if (mobCulling) glEnable(GL_CULL_FACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glPopMatrix();
}

// ---- The kinds ----

static void drawModel(const BodyDraw* d, const ModelPose* pose)
{
    Model_pose(d->model, pose);
    Model_render(d->model);
}

static Model armourModel;
static bool armourBuilt;
static Skin armourSkin{"resources/armor/plate.png", 0, 0};

static void drawArmoured(const BodyDraw* d, const ModelPose* pose)
{
    drawModel(d, pose);
    if (!armourBuilt) {
        Model_buildArmour(&armourModel);
        armourBuilt = true;
    }
    const bool helmet = d->mob->helmet != 0, armour = d->mob->armor != 0;
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_CULL_FACE);
    if (helmet || armour) {
        ArmourModel_copyPose(&armourModel, d->model, helmet, armour);
        Skin_bind(&armourSkin);
        glDisable(GL_CULL_FACE);
        Model_render(&armourModel);
        glEnable(GL_CULL_FACE);
    }
    glDisable(GL_ALPHA_TEST);
}

static Model woolModel;
static bool woolBuilt;
static Skin woolSkin{"resources/mob/sheep_fur.png", 0, 0};

static void drawSheep(const BodyDraw* d, const ModelPose* pose)
{
    const Mob* sheep = d->mob;
    ModelPart* head = &d->model->parts[QUADRUPED_HEAD];
    const float g = lerp(sheep->grazeO, sheep->graze, d->pt);
    ModelPart_setPos(head, 0.0f, 6.0f + 8.0f * g, -8.0f - g);
    drawModel(d, pose);
    if (sheep->hasFur) {
        if (!woolBuilt) {
            Model_buildSheepWool(&woolModel);
            woolBuilt = true;
        }
        Skin_bind(&woolSkin);
        glDisable(GL_CULL_FACE);
        SheepWoolModel_copyPose(&woolModel, d->model);
        Model_render(&woolModel);
    }
    ModelPart_setPos(head, 0.0f, 6.0f, -8.0f);
}

static void buildPig(Model* m)
{
    Model_buildQuadruped(m, 6);
}

// The swell of a damaged creeper: it pulses brighter the closer it is to death.
static float creeperBrightness(const Mob* creeper, float pt, float brightness)
{
    const Entity* e = &creeper->e;
    const float f = (float)(20 - e->health) / 20.0f;
    return brightness * ((Math_sin((float)e->tickCount + pt) * 0.5f + 0.5f) * f * 0.5f + 0.25f + f * 0.25f);
}

// How each kind looks, by mob kind.
struct MobLook {
    Skin skin;
    void (*build)(Model* m);
    BodyDrawFn draw;
    float (*brightness)(const Mob* mob, float pt, float brightness);  // null: as lit
    Model model;
    bool built;
};

static MobLook looks[MOB_KIND_COUNT] = {
    {{"resources/mob/zombie.png", 0, 0}, Model_buildZombie, drawArmoured, nullptr, {}, false},
    {{"resources/mob/skeleton.png", 0, 0}, Model_buildSkeleton, drawArmoured, nullptr, {}, false},
    {{"resources/mob/creeper.png", 0, 0}, Model_buildCreeper, drawModel, creeperBrightness, {}, false},
    {{"resources/mob/pig.png", 0, 0}, buildPig, drawModel, nullptr, {}, false},
    {{"resources/mob/spider.png", 0, 0}, Model_buildSpider, drawModel, nullptr, {}, false},
    {{"resources/mob/sheep.png", 0, 0}, Model_buildSheep, drawSheep, nullptr, {}, false},
};

void MobRenderer_render(const Mob* mob, float pt)
{
    // A kind read from a file or left by a bug is never an index.
    if (mob->mobKind < 0 || mob->mobKind >= MOB_KIND_COUNT) return;
    MobLook* look = &looks[mob->mobKind];
    if (!look->built) {
        look->build(&look->model);
        look->built = true;
    }
    const Entity* e = &mob->e;
    float brightness = Entity_getBrightness(e);
    if (look->brightness) brightness = look->brightness(mob, pt, brightness);
    BodyDraw d{&look->skin, &look->model, look->draw, mob, pt};
    renderBody(e, pt, brightness, mob->bobStrength, true, &d);
}

static Model playerModel;
static bool playerBuilt;
static Skin playerSkin{"resources/char.png", 0, 0};

void NetworkPlayerRenderer_render(const Entity* player, float pt)
{
    if (!playerBuilt) {
        Model_buildHumanoid(&playerModel);
        playerBuilt = true;
    }
    BodyDraw d{&playerSkin, &playerModel, drawModel, nullptr, pt};
    renderBody(player, pt, Entity_getBrightness(player), 1.0f, false, &d);
}

// ---- Name tags ----

void NameTag_stripCodes(const char* name, char* out, int capacity)
{
    int n = 0;
    for (const char* c = name; *c; c++) {
        if (*c == '&') {
            if (!c[1]) break;
            c++;
            continue;
        }
        if (n + 1 < capacity) out[n++] = *c;
    }
    if (capacity > 0) out[n] = '\0';
}

unsigned NameTag_colour(const char* name)
{
    char shown[64];
    NameTag_stripCodes(name, shown, sizeof shown);
    return strcasecmp(shown, "Brask") == 0 ? 0xFFFF00u : 0xFFFFFFu;
}

void NetworkPlayerRenderer_renderName(const Entity* player, const char* name, float pt, float cameraYaw, Font* font)
{
    Tessellator* t = Tessellator_shared();
    char shown[64];
    NameTag_stripCodes(name, shown, sizeof shown);
    glPushMatrix();
    glTranslatef(lerp(player->xo, player->x, pt), lerp(player->yo, player->y, pt) + 0.8f + player->renderOffset,
                 lerp(player->zo, player->z, pt));
    glRotatef(-cameraYaw, 0.0f, 1.0f, 0.0f);
    glScalef(0.05f, -0.05f, 0.05f);
    glTranslatef(-0.5f * (float)Font_width(font, name), 0.0f, 0.0f);
    glNormal3f(1.0f, -1.0f, 1.0f);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    Font_draw(font, t, name, 0, 0, NameTag_colour(name));
    // Faintly through whatever stands in front of it.
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glColor4f(1.0f, 1.0f, 1.0f, 0.8f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Font_draw(font, t, name, 0, 0, 0xFFFFFFu);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glTranslatef(1.0f, 1.0f, -0.05f);
    Font_draw(font, t, shown, 0, 0, 0x505050u);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

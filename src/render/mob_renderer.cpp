// The common mob renderer and the per-kind looks. Models and skins are made on
// the first draw of their kind and kept for the run.
#include "render/mob_renderer.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include <GL/glew.h>

#include <vector>

#include "base/math_tables.h"
#include "entity/entity.h"
#include "entity/mob.h"
#include "mesh/matrix4.h"
#include "mesh/model_batch.h"
#include "mesh/models.h"
#include "render/font.h"
#include "render/frustum_gl.h"
#include "render/model_render.h"
#include "render/tessellator_gl.h"
#include "render/textures.h"

static const float kPi = 3.1415927f;

// ---- What a body draw needs ----

struct BodyDraw;
typedef void (*BodyDrawFn)(const BodyDraw* d, const ModelPose* pose);

struct PartOpacity;

struct BodyDraw {
    Skin* skin;
    Model* model;
    BodyDrawFn draw;  // the model and any layers over it
    const Mob* mob;   // null for remote players
    float pt;
    PartOpacity* opacity;  // of the model's parts in the skin (batches only)
};

static float lerp(float old, float now, float pt)
{
    return old + (now - old) * pt;
}

// The body's placement as matrix steps, sent either to the fixed-function
// stack (a draw now) or to a matrix of our own (a batch).
struct GlSteps {
    void translate(float x, float y, float z) { glTranslatef(x, y, z); }
    void rotate(float a, float x, float y, float z) { glRotatef(a, x, y, z); }
    void scale(float x, float y, float z) { glScalef(x, y, z); }
};

struct CpuSteps {
    Matrix4 m;
    void translate(float x, float y, float z) { Matrix4_translate(&m, x, y, z); }
    void rotate(float a, float x, float y, float z) { Matrix4_rotate(&m, a, x, y, z); }
    void scale(float x, float y, float z) { Matrix4_scale(&m, x, y, z); }
};

// The body tipping over the hurt direction: a short wobble when hit, a fall to
// 90 degrees over the first ticks of death.
template <typename Steps>
static void hurtAndDeathTilt(Steps& s, const Entity* e, float body, float pt)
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
        s.rotate(180.0f - body, 0.0f, 1.0f, 0.0f);
        s.rotate(-e->hurtDir, 0.0f, 1.0f, 0.0f);
        s.rotate(-tilt, 0.0f, 0.0f, 1.0f);
        s.rotate(e->hurtDir, 0.0f, 1.0f, 0.0f);
        s.rotate(-(180.0f - body), 0.0f, 1.0f, 0.0f);
    }
}

// The interpolated moment of one body draw.
struct BodyMoment {
    float body;  // yaw of the body, degrees
    ModelPose pose;
};

static BodyMoment bodyMoment(const Entity* e, float pt)
{
    const float yBodyRotO = Math_nearAngle(e->yBodyRotO, e->yBodyRot);
    const float xRotO = Math_nearAngle(e->xRotO, e->xRot);
    const float yRotO = Math_nearAngle(e->yRotO, e->yRot);
    BodyMoment m;
    m.body = lerp(yBodyRotO, e->yBodyRot, pt);
    m.pose.time = lerp(e->animStepO, e->animStep, pt);
    m.pose.run = lerp(e->oRun, e->run, pt);
    m.pose.bob = (float)e->tickCount + pt;
    m.pose.headYaw = lerp(yRotO, e->yRot, pt) - m.body;
    m.pose.headPitch = lerp(xRotO, e->xRot, pt);
    m.pose.attack = std::fmax(0.0f, (float)e->attackTime - pt) / 5.0f;
    return m;
}

// From the level to the model's own space: 1/16 block, y down, facing the body's way.
template <typename Steps>
static void placeBody(Steps& s, const Entity* e, float pt, const BodyMoment* m, float bobStrength)
{
    s.translate(lerp(e->xo, e->x, pt), lerp(e->yo, e->y, pt) - 1.62f + e->renderOffset, lerp(e->zo, e->z, pt));
    hurtAndDeathTilt(s, e, m->body, pt);
    const float bob = std::fabs(Math_cos(0.6662f * m->pose.time));
    s.translate(0.0f, (23.0f + 5.0f * m->pose.run * bobStrength * bob) * 0.0625f, 0.0f);
    s.scale(1.0f, -1.0f, 1.0f);
    s.rotate(180.0f - m->body, 0.0f, 1.0f, 0.0f);
    s.scale(-1.0f, 1.0f, 1.0f);
    s.scale(0.0625f, 0.0625f, 0.0625f);
}

static void renderBody(const Entity* e, float pt, float brightness, float bobStrength, bool mobCulling,
                       const BodyDraw* d)
{
    const BodyMoment m = bodyMoment(e, pt);
    glPushMatrix();
    glColor3f(brightness, brightness, brightness);
    GlSteps steps;
    placeBody(steps, e, pt, &m, bobStrength);
    if (mobCulling) glDisable(GL_CULL_FACE);
    else glDisable(GL_ALPHA_TEST);

    Skin_bind(d->skin);
    d->draw(d, &m.pose);
    if (e->invulnerableTime > 10) {
        // The flash: the same draw again, added on top in white. A layer may
        // have bound its own texture: the flash shows the skin.
        glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        Skin_bind(d->skin);
        d->draw(d, &m.pose);
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glEnable(GL_ALPHA_TEST);
    if (mobCulling) glEnable(GL_CULL_FACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glPopMatrix();
}

// ---- The batch: posed models as vertex arrays, one per skin ----

struct SkinBatch {
    Skin* skin;
    std::vector<BatchVertex> vertices;  // kept between frames: grown, never shrunk
};

// One vertex array per skin, in the order the skins were first met; eight
// skins in all.
struct SkinBatches {
    SkinBatch skins[8];
    int count;
};

// The bodies, and the hurt flashes drawn over them once they are all in.
static SkinBatches bodyBatch, flashBatch;
static SkinBatches* batchTarget = &bodyBatch;

static std::vector<BatchVertex>* verticesFor(Skin* skin)
{
    SkinBatches* b = batchTarget;
    for (int i = 0; i < b->count; i++)
        if (b->skins[i].skin == skin) return &b->skins[i].vertices;
    if (b->count == 8) return nullptr;
    b->skins[b->count].skin = skin;
    return &b->skins[b->count++].vertices;
}

// Which parts of a model show only opaque texels of its skin: their far
// faces can be left out. Worked out from the skin's pixels on first use.
struct PartOpacity {
    bool known;
    bool opaque[MODEL_MAX_PARTS];
};

static void learnOpacity(PartOpacity* o, Skin* skin, const Model* model)
{
    o->known = true;
    for (bool& b : o->opaque) b = false;
    int w = 0, h = 0;
    if (!Skin_bind(skin)) {
        // Drawn untextured: nothing is see-through.
        for (bool& b : o->opaque) b = true;
        return;
    }
    if (!Textures_size(skin->texture, &w, &h) || w <= 0 || h <= 0 || w > 4096 || h > 4096) return;
    std::vector<uint8_t> rgba((size_t)w * (size_t)h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int i = 0; i < model->partCount; i++) o->opaque[i] = ModelBatch_isOpaque(&model->parts[i], rgba.data(), w, h);
}

static bool allOpaque(const PartOpacity* o, const Model* model)
{
    for (int i = 0; i < model->partCount; i++)
        if (!o->opaque[i]) return false;
    return true;
}

// The eye in the coordinates of the batch (those of the model-view matrix
// the mobs are added under), taken from that matrix once per batch.
static bool eyeKnown;
static float eye[3];

static const float* batchEye()
{
    if (!eyeKnown) {
        Frustum_eyeFromModelView(eye);
        eyeKnown = true;
    }
    return eye;
}

// The colour of the flash, for the vertices of the flash batch.
static const float kFlashColour[4] = {1.0f, 1.0f, 1.0f, 0.75f};

static void batchParts(Skin* skin, const Model* model, PartOpacity* opacity, const Matrix4* place, float brightness)
{
    if (!opacity->known) learnOpacity(opacity, skin, model);
    std::vector<BatchVertex>* out = verticesFor(skin);
    if (!out) return;
    const float* at = batchEye();
    const float lit[4] = {brightness, brightness, brightness, 1.0f};
    const float* colour = batchTarget == &flashBatch ? kFlashColour : lit;
    for (int i = 0; i < model->partCount; i++)
        ModelBatch_addPart(out, &model->parts[i], place, opacity->opaque[i] ? at : nullptr, colour);
}

// ---- The kinds ----

static void drawModel(const BodyDraw* d, const ModelPose* pose)
{
    Model_pose(d->model, pose);
    Model_render(d->model);
}

// A body and its layers into the batch, placed by `place`, in the body's light.
typedef void (*BodyBatchFn)(const BodyDraw* d, const ModelPose* pose, const Matrix4* place, float brightness);

static void batchModel(const BodyDraw* d, const ModelPose* pose, const Matrix4* place, float brightness)
{
    Model_pose(d->model, pose);
    batchParts(d->skin, d->model, d->opacity, place, brightness);
}

static Model armourModel;
static bool armourBuilt;
static Skin armourSkin{"resources/armor/plate.png", 0, 0};
static PartOpacity armourOpacity;

static void buildArmour()
{
    if (!armourBuilt) {
        Model_buildArmour(&armourModel);
        armourBuilt = true;
    }
}

static void batchArmoured(const BodyDraw* d, const ModelPose* pose, const Matrix4* place, float brightness)
{
    batchModel(d, pose, place, brightness);
    const bool helmet = d->mob->helmet != 0, armour = d->mob->armor != 0;
    if (!helmet && !armour) return;
    buildArmour();
    ArmourModel_copyPose(&armourModel, d->model, helmet, armour);
    batchParts(&armourSkin, &armourModel, &armourOpacity, place, brightness);
}

static void drawArmoured(const BodyDraw* d, const ModelPose* pose)
{
    drawModel(d, pose);
    buildArmour();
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
static PartOpacity woolOpacity;

static void buildWool()
{
    if (!woolBuilt) {
        Model_buildSheepWool(&woolModel);
        woolBuilt = true;
    }
}

// The head lowered toward the grass while grazing.
static void lowerSheepHead(const BodyDraw* d)
{
    const Mob* sheep = d->mob;
    const float g = lerp(sheep->grazeO, sheep->graze, d->pt);
    ModelPart_setPos(&d->model->parts[QUADRUPED_HEAD], 0.0f, 6.0f + 8.0f * g, -8.0f - g);
}

static void batchSheep(const BodyDraw* d, const ModelPose* pose, const Matrix4* place, float brightness)
{
    lowerSheepHead(d);
    batchModel(d, pose, place, brightness);
    if (d->mob->hasFur) {
        buildWool();
        SheepWoolModel_copyPose(&woolModel, d->model);
        batchParts(&woolSkin, &woolModel, &woolOpacity, place, brightness);
    }
    ModelPart_setPos(&d->model->parts[QUADRUPED_HEAD], 0.0f, 6.0f, -8.0f);
}

static void drawSheep(const BodyDraw* d, const ModelPose* pose)
{
    const Mob* sheep = d->mob;
    ModelPart* head = &d->model->parts[QUADRUPED_HEAD];
    lowerSheepHead(d);
    drawModel(d, pose);
    if (sheep->hasFur) {
        buildWool();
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
    BodyBatchFn batch;
    float (*brightness)(const Mob* mob, float pt, float brightness);  // null: as lit
    Model model;
    bool built;
    PartOpacity opacity;
    // The flash draws in the body's own state (the armour layer of zombies
    // and skeletons leaves culling on and the alpha test off for theirs).
    bool flashAsBody;
};

// clang-format off
static MobLook looks[MOB_KIND_COUNT] = {
    {{"resources/mob/zombie.png", 0, 0}, Model_buildZombie, drawArmoured, batchArmoured, nullptr, {}, false, {}, false},
    {{"resources/mob/skeleton.png", 0, 0}, Model_buildSkeleton, drawArmoured, batchArmoured, nullptr, {}, false, {}, false},
    {{"resources/mob/creeper.png", 0, 0}, Model_buildCreeper, drawModel, batchModel, creeperBrightness, {}, false, {}, true},
    {{"resources/mob/pig.png", 0, 0}, buildPig, drawModel, batchModel, nullptr, {}, false, {}, true},
    {{"resources/mob/spider.png", 0, 0}, Model_buildSpider, drawModel, batchModel, nullptr, {}, false, {}, true},
    {{"resources/mob/sheep.png", 0, 0}, Model_buildSheep, drawSheep, batchSheep, nullptr, {}, false, {}, true},
};
// clang-format on

// The mob's look, built on first use; null for a kind outside the table
// (read from a file or left by a bug: never an index).
static MobLook* lookOf(const Mob* mob)
{
    if (mob->mobKind < 0 || mob->mobKind >= MOB_KIND_COUNT) return nullptr;
    MobLook* look = &looks[mob->mobKind];
    if (!look->built) {
        look->build(&look->model);
        look->built = true;
    }
    return look;
}

static float mobBrightness(const MobLook* look, const Mob* mob, float pt)
{
    float brightness = Entity_getBrightness(&mob->e);
    if (look->brightness) brightness = look->brightness(mob, pt, brightness);
    return brightness;
}

void MobRenderer_render(const Mob* mob, float pt)
{
    MobLook* look = lookOf(mob);
    if (!look) return;
    BodyDraw d{&look->skin, &look->model, look->draw, mob, pt, nullptr};
    renderBody(&mob->e, pt, mobBrightness(look, mob, pt), mob->bobStrength, true, &d);
}

void MobRenderer_add(const Mob* mob, float pt)
{
    MobLook* look = lookOf(mob);
    if (!look) return;
    const bool flashing = mob->e.invulnerableTime > 10;
    if (flashing && !look->flashAsBody) {
        // This flash is drawn in its own state, so the mob is drawn now, as it
        // always was. The batch so far may wait unless the flash goes over a
        // see-through skin without the alpha test: then it leaves depth that
        // must hide exactly the mobs drawn after it.
        if (!look->opacity.known) learnOpacity(&look->opacity, &look->skin, &look->model);
        if (!allOpaque(&look->opacity, &look->model)) MobRenderer_drawBatch();
        MobRenderer_render(mob, pt);
        return;
    }
    const BodyMoment m = bodyMoment(&mob->e, pt);
    CpuSteps steps;
    Matrix4_identity(&steps.m);
    placeBody(steps, &mob->e, pt, &m, mob->bobStrength);
    BodyDraw d{&look->skin, &look->model, look->draw, mob, pt, &look->opacity};
    look->batch(&d, &m.pose, &steps.m, mobBrightness(look, mob, pt));
    if (flashing) {
        // Drawn as the body is, a flash adds to the body's own pixels and leaves
        // the depth as it was: it may come after every body. The same vertices
        // again, so that it meets the body's depth exactly.
        batchTarget = &flashBatch;
        look->batch(&d, &m.pose, &steps.m, 0.0f);
        batchTarget = &bodyBatch;
    }
}

static bool isEmpty(const SkinBatches* b)
{
    for (int i = 0; i < b->count; i++)
        if (!b->skins[i].vertices.empty()) return false;
    return true;
}

// Each face as two triangles split the same way in every draw: a quad left
// to the driver may be split along either diagonal, and then a flash would
// not meet its body's depth exactly.
static std::vector<uint32_t> quadIndices;

static const uint32_t* indicesFor(size_t vertices)
{
    size_t quads = vertices / 4;
    for (size_t q = quadIndices.size() / 6; q < quads; q++) {
        const uint32_t v = (uint32_t)(q * 4);
        for (uint32_t k : {v, v + 1, v + 2, v, v + 2, v + 3}) quadIndices.push_back(k);
    }
    return quadIndices.data();
}

// Each skin's array in one call, then emptied. Both batches carry colours:
// drawn with the same arrays, the flash gets exactly the body's depth.
static void drawArrays(SkinBatches* b)
{
    const GLsizei stride = sizeof(BatchVertex);
    for (int i = 0; i < b->count; i++) {
        std::vector<BatchVertex>& v = b->skins[i].vertices;
        if (v.empty()) continue;
        Skin_bind(b->skins[i].skin);
        glVertexPointer(3, GL_FLOAT, stride, &v[0].x);
        glNormalPointer(GL_FLOAT, stride, &v[0].nx);
        glTexCoordPointer(2, GL_FLOAT, stride, &v[0].u);
        glColorPointer(4, GL_FLOAT, stride, &v[0].r);
        glDrawElements(GL_TRIANGLES, (GLsizei)(v.size() / 4 * 6), GL_UNSIGNED_INT, indicesFor(v.size()));
        v.clear();
    }
}

void MobRenderer_drawBatch()
{
    eyeKnown = false;
    if (isEmpty(&bodyBatch) && isEmpty(&flashBatch)) return;
    // As every mob body and layer is drawn: from both sides, see-through texels left out.
    glDisable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    drawArrays(&bodyBatch);
    if (!isEmpty(&flashBatch)) {
        // The flash: added on top in white.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawArrays(&flashBatch);
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_CULL_FACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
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
    BodyDraw d{&playerSkin, &playerModel, drawModel, nullptr, pt, nullptr};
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

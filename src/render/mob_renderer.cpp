// The common mob renderer and the per-kind looks. Models are made with the
// MobRendering record and their display lists compiled on their first draw.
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

struct BodyDraw {
    MobBody* body;
    BodyDrawFn draw;      // the model and any layers over it
    const Mob* mob;       // null for remote players
    float pt;
    MobRendering* rendering;  // the layers' models and the batch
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

    Skin_bind(&d->body->skin);
    d->draw(d, &m.pose);
    if (e->invulnerableTime > 10) {
        // The flash: the same draw again, added on top in white. A layer may
        // have bound its own texture: the flash shows the skin.
        glColor4f(1.0f, 1.0f, 1.0f, 0.75f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        Skin_bind(&d->body->skin);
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

static std::vector<BatchVertex>* verticesFor(MobRendering* m, Skin* skin)
{
    SkinBatches* b = m->batchTarget;
    for (int i = 0; i < b->count; i++)
        if (b->skins[i].skin == skin) return &b->skins[i].vertices;
    if (b->count == 8) return nullptr;
    b->skins[b->count].skin = skin;
    return &b->skins[b->count++].vertices;
}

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
static const float* batchEye(MobRendering* m)
{
    if (!m->eyeKnown) {
        Frustum_eyeFromModelView(m->eye);
        m->eyeKnown = true;
    }
    return m->eye;
}

// The colour of the flash, for the vertices of the flash batch.
static const float kFlashColour[4] = {1.0f, 1.0f, 1.0f, 0.75f};

static void batchParts(MobRendering* m, MobBody* body, const Matrix4* place, float brightness)
{
    Skin* skin = &body->skin;
    const Model* model = &body->model;
    PartOpacity* opacity = &body->opacity;
    if (!opacity->known) learnOpacity(opacity, skin, model);
    std::vector<BatchVertex>* out = verticesFor(m, skin);
    if (!out) return;
    const float* at = batchEye(m);
    const float lit[4] = {brightness, brightness, brightness, 1.0f};
    const float* colour = m->batchTarget == &m->flashBatch ? kFlashColour : lit;
    for (int i = 0; i < model->partCount; i++)
        ModelBatch_addPart(out, &model->parts[i], place, opacity->opaque[i] ? at : nullptr, colour);
}

// ---- The kinds ----

static void drawModel(const BodyDraw* d, const ModelPose* pose)
{
    Model_pose(&d->body->model, pose);
    Model_render(&d->body->model);
}

// A body and its layers into the batch, placed by `place`, in the body's light.
typedef void (*BodyBatchFn)(const BodyDraw* d, const ModelPose* pose, const Matrix4* place, float brightness);

static void batchModel(const BodyDraw* d, const ModelPose* pose, const Matrix4* place, float brightness)
{
    Model_pose(&d->body->model, pose);
    batchParts(d->rendering, d->body, place, brightness);
}

static void batchArmoured(const BodyDraw* d, const ModelPose* pose, const Matrix4* place, float brightness)
{
    batchModel(d, pose, place, brightness);
    const bool helmet = d->mob->helmet != 0, armour = d->mob->armor != 0;
    if (!helmet && !armour) return;
    MobBody* layer = &d->rendering->armour;
    ArmourModel_copyPose(&layer->model, &d->body->model, helmet, armour);
    batchParts(d->rendering, layer, place, brightness);
}

static void drawArmoured(const BodyDraw* d, const ModelPose* pose)
{
    drawModel(d, pose);
    MobBody* layer = &d->rendering->armour;
    const bool helmet = d->mob->helmet != 0, armour = d->mob->armor != 0;
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_CULL_FACE);
    if (helmet || armour) {
        ArmourModel_copyPose(&layer->model, &d->body->model, helmet, armour);
        Skin_bind(&layer->skin);
        glDisable(GL_CULL_FACE);
        Model_render(&layer->model);
        glEnable(GL_CULL_FACE);
    }
    glDisable(GL_ALPHA_TEST);
}

// The head lowered toward the grass while grazing.
static void lowerSheepHead(const BodyDraw* d)
{
    const Mob* sheep = d->mob;
    const float g = lerp(sheep->grazeO, sheep->graze, d->pt);
    ModelPart_setPos(&d->body->model.parts[QUADRUPED_HEAD], 0.0f, 6.0f + 8.0f * g, -8.0f - g);
}

static void batchSheep(const BodyDraw* d, const ModelPose* pose, const Matrix4* place, float brightness)
{
    lowerSheepHead(d);
    batchModel(d, pose, place, brightness);
    if (d->mob->hasFur) {
        MobBody* wool = &d->rendering->wool;
        SheepWoolModel_copyPose(&wool->model, &d->body->model);
        batchParts(d->rendering, wool, place, brightness);
    }
    ModelPart_setPos(&d->body->model.parts[QUADRUPED_HEAD], 0.0f, 6.0f, -8.0f);
}

static void drawSheep(const BodyDraw* d, const ModelPose* pose)
{
    const Mob* sheep = d->mob;
    ModelPart* head = &d->body->model.parts[QUADRUPED_HEAD];
    lowerSheepHead(d);
    drawModel(d, pose);
    if (sheep->hasFur) {
        MobBody* wool = &d->rendering->wool;
        Skin_bind(&wool->skin);
        glDisable(GL_CULL_FACE);
        SheepWoolModel_copyPose(&wool->model, &d->body->model);
        Model_render(&wool->model);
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
    const char* skin;
    void (*build)(Model* m);
    BodyDrawFn draw;
    BodyBatchFn batch;
    float (*brightness)(const Mob* mob, float pt, float brightness);  // null: as lit
    // The flash draws in the body's own state (the armour layer of zombies
    // and skeletons leaves culling on and the alpha test off for theirs).
    bool flashAsBody;
};

// clang-format off
static const MobLook looks[MOB_KIND_COUNT] = {
    {"resources/mob/zombie.png", Model_buildZombie, drawArmoured, batchArmoured, nullptr, false},
    {"resources/mob/skeleton.png", Model_buildSkeleton, drawArmoured, batchArmoured, nullptr, false},
    {"resources/mob/creeper.png", Model_buildCreeper, drawModel, batchModel, creeperBrightness, true},
    {"resources/mob/pig.png", buildPig, drawModel, batchModel, nullptr, true},
    {"resources/mob/spider.png", Model_buildSpider, drawModel, batchModel, nullptr, true},
    {"resources/mob/sheep.png", Model_buildSheep, drawSheep, batchSheep, nullptr, true},
};
// clang-format on

static void initBody(MobBody* body, const char* skin, void (*build)(Model* m))
{
    body->skin = Skin{skin, 0, 0};
    body->model = Model{};
    build(&body->model);
    body->opacity = PartOpacity{};
}

static void releaseBody(MobBody* body)
{
    for (int i = 0; i < body->model.partCount; i++) {
        ModelPart* part = &body->model.parts[i];
        if (part->compiled) glDeleteLists(part->list, 1);
        part->list = 0;
        part->compiled = 0;
    }
}

static void releaseBatches(SkinBatches* b)
{
    for (SkinBatch& skin : b->skins) std::vector<BatchVertex>().swap(skin.vertices);
    b->count = 0;
}

void MobRendering_init(MobRendering* m)
{
    for (int k = 0; k < MOB_KIND_COUNT; k++) initBody(&m->kinds[k], looks[k].skin, looks[k].build);
    initBody(&m->armour, "resources/armor/plate.png", Model_buildArmour);
    initBody(&m->wool, "resources/mob/sheep_fur.png", Model_buildSheepWool);
    initBody(&m->player, "resources/char.png", Model_buildHumanoid);
    m->bodyBatch.count = m->flashBatch.count = 0;
    m->batchTarget = &m->bodyBatch;
    m->eyeKnown = false;
}

void MobRendering_release(MobRendering* m)
{
    for (MobBody& body : m->kinds) releaseBody(&body);
    releaseBody(&m->armour);
    releaseBody(&m->wool);
    releaseBody(&m->player);
    releaseBatches(&m->bodyBatch);
    releaseBatches(&m->flashBatch);
    std::vector<uint32_t>().swap(m->quadIndices);
}

// The mob's look; null for a kind outside the table (read from a file or
// left by a bug: never an index).
static const MobLook* lookOf(const Mob* mob)
{
    if (mob->mobKind < 0 || mob->mobKind >= MOB_KIND_COUNT) return nullptr;
    return &looks[mob->mobKind];
}

static float mobBrightness(const MobLook* look, const Mob* mob, float pt)
{
    float brightness = Entity_getBrightness(&mob->e);
    if (look->brightness) brightness = look->brightness(mob, pt, brightness);
    return brightness;
}

void MobRenderer_render(MobRendering* m, const Mob* mob, float pt)
{
    const MobLook* look = lookOf(mob);
    if (!look) return;
    BodyDraw d{&m->kinds[mob->mobKind], look->draw, mob, pt, m};
    renderBody(&mob->e, pt, mobBrightness(look, mob, pt), mob->bobStrength, true, &d);
}

void MobRenderer_add(MobRendering* m, const Mob* mob, float pt)
{
    const MobLook* look = lookOf(mob);
    if (!look) return;
    MobBody* body = &m->kinds[mob->mobKind];
    const bool flashing = mob->e.invulnerableTime > 10;
    if (flashing && !look->flashAsBody) {
        // This flash is drawn in its own state, so the mob is drawn now, as it
        // always was. The batch so far may wait unless the flash goes over a
        // see-through skin without the alpha test: then it leaves depth that
        // must hide exactly the mobs drawn after it.
        if (!body->opacity.known) learnOpacity(&body->opacity, &body->skin, &body->model);
        if (!allOpaque(&body->opacity, &body->model)) MobRenderer_drawBatch(m);
        MobRenderer_render(m, mob, pt);
        return;
    }
    const BodyMoment moment = bodyMoment(&mob->e, pt);
    CpuSteps steps;
    Matrix4_identity(&steps.m);
    placeBody(steps, &mob->e, pt, &moment, mob->bobStrength);
    BodyDraw d{body, look->draw, mob, pt, m};
    look->batch(&d, &moment.pose, &steps.m, mobBrightness(look, mob, pt));
    if (flashing) {
        // Drawn as the body is, a flash adds to the body's own pixels and leaves
        // the depth as it was: it may come after every body. The same vertices
        // again, so that it meets the body's depth exactly.
        m->batchTarget = &m->flashBatch;
        look->batch(&d, &moment.pose, &steps.m, 0.0f);
        m->batchTarget = &m->bodyBatch;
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
static const uint32_t* indicesFor(std::vector<uint32_t>* indices, size_t vertices)
{
    size_t quads = vertices / 4;
    for (size_t q = indices->size() / 6; q < quads; q++) {
        const uint32_t v = (uint32_t)(q * 4);
        for (uint32_t k : {v, v + 1, v + 2, v, v + 2, v + 3}) indices->push_back(k);
    }
    return indices->data();
}

// Each skin's array in one call, then emptied. Both batches carry colours:
// drawn with the same arrays, the flash gets exactly the body's depth.
static void drawArrays(MobRendering* m, SkinBatches* b)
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
        glDrawElements(GL_TRIANGLES, (GLsizei)(v.size() / 4 * 6), GL_UNSIGNED_INT, indicesFor(&m->quadIndices, v.size()));
        v.clear();
    }
}

void MobRenderer_drawBatch(MobRendering* m)
{
    m->eyeKnown = false;
    if (isEmpty(&m->bodyBatch) && isEmpty(&m->flashBatch)) return;
    // As every mob body and layer is drawn: from both sides, see-through texels left out.
    glDisable(GL_CULL_FACE);
    glEnable(GL_ALPHA_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    drawArrays(m, &m->bodyBatch);
    if (!isEmpty(&m->flashBatch)) {
        // The flash: added on top in white.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawArrays(m, &m->flashBatch);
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

void NetworkPlayerRenderer_render(MobRendering* m, const Entity* player, float pt)
{
    BodyDraw d{&m->player, drawModel, nullptr, pt, m};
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

// Every box model's layout and walk-cycle animation.
#include "mesh/models.h"

#include <cmath>
#include <initializer_list>

#include "base/math_tables.h"

// Fills a table of boxes for each kind of mob and turns the boxes to match one moment of its walk.
// A builder places each box at a fixed index and stores a pose function in the model; Model_pose
// later calls that function through the pointer. Pose functions overwrite the angles they drive,
// so a model can be posed again for every draw without drift. Armour and wool take their angles
// from another model, so that mob has to be posed before the copy runs. Positions are in model
// units with y pointing down, and angles are in radians.
static const float kPi = 3.1415927f;
static const float kHalfPi = 1.5707964f;
static const float kDegreesPerRadian = 57.295776f;

// Reinitialises the part at the index before filling it, so a builder can call another builder
// first and then replace single boxes.
static ModelPart* box(Model* m, int index, int tx, int ty, float x0, float y0, float z0, int w, int h, int d, float px,
                      float py, float pz, bool mirror = false, float grow = 0.0f)
{
    ModelPart* p = &m->parts[index];
    ModelPart_init(p, tx, ty);
    // Must sit between the two calls: init clears the flag, and addBox reads it to swap the x
    // sides and reverse the corners.
    p->mirror = mirror ? 1 : 0;
    ModelPart_addBox(p, x0, y0, z0, w, h, d, grow);
    ModelPart_setPos(p, px, py, pz);
    // Tracks the highest index used, not the number of calls: the skeleton rebuilds four limbs and
    // the count stays 6.
    if (index + 1 > m->partCount) m->partCount = index + 1;
    return p;
}

static void humanoidBoxes(Model* m, float grow)
{
    *m = Model{};
    box(m, HUMANOID_HEAD, 0, 0, -4, -8, -4, 8, 8, 8, 0, 0, 0, false, grow);
    box(m, HUMANOID_BODY, 16, 16, -4, 0, -2, 8, 12, 4, 0, 0, 0, false, grow);
    // Spans x -3..1 around a pivot at -5, so -8..-4, flush with the body's side at -4. The left
    // arm mirrors this at 4..8.
    box(m, HUMANOID_RIGHT_ARM, 40, 16, -3, -2, -2, 4, 12, 4, -5, 2, 0, false, grow);
    box(m, HUMANOID_LEFT_ARM, 40, 16, -1, -2, -2, 4, 12, 4, 5, 2, 0, true, grow);
}

void Model_buildHumanoid(Model* m)
{
    humanoidBoxes(m, 0.0f);
    box(m, HUMANOID_RIGHT_LEG, 0, 16, -2, 0, -2, 4, 12, 4, -2, 12, 0);
    box(m, HUMANOID_LEFT_LEG, 0, 16, -2, 0, -2, 4, 12, 4, 2, 12, 0, true);
    m->pose = HumanoidModel_pose;
}

void Model_buildZombie(Model* m)
{
    Model_buildHumanoid(m);
    m->pose = ZombieModel_pose;
}

// The humanoid is built first for its head and body, then the four limbs are replaced by ones 2
// units thick. The arms still touch the body, the right one at -6..-4.
void Model_buildSkeleton(Model* m)
{
    Model_buildHumanoid(m);
    box(m, HUMANOID_RIGHT_ARM, 40, 16, -1, -2, -1, 2, 12, 2, -5, 2, 0);
    box(m, HUMANOID_LEFT_ARM, 40, 16, -1, -2, -1, 2, 12, 2, 5, 2, 0, true);
    box(m, HUMANOID_RIGHT_LEG, 0, 16, -1, 0, -1, 2, 12, 2, -2, 12, 0);
    box(m, HUMANOID_LEFT_LEG, 0, 16, -1, 0, -1, 2, 12, 2, 2, 12, 0, true);
    m->pose = ZombieModel_pose;
}

void Model_buildArmour(Model* m)
{
    humanoidBoxes(m, 1.0f);
    // With no hook, Model_pose leaves the angles alone. There are only four parts, so the leg
    // indices lie beyond partCount.
    m->pose = nullptr;
}

void Model_buildCreeper(Model* m)
{
    *m = Model{};
    box(m, CREEPER_HEAD, 0, 0, -4, -8, -4, 8, 8, 8, 0, 0, 0);
    box(m, CREEPER_BODY, 16, 16, -4, 0, -2, 8, 12, 4, 0, 0, 0);
    box(m, CREEPER_LEG0, 0, 16, -2, 0, -2, 4, 6, 4, -2, 12, -4);
    box(m, CREEPER_LEG1, 0, 16, -2, 0, -2, 4, 6, 4, 2, 12, -4);
    box(m, CREEPER_LEG2, 0, 16, -2, 0, -2, 4, 6, 4, -2, 12, 4);
    box(m, CREEPER_LEG3, 0, 16, -2, 0, -2, 4, 6, 4, 2, 12, 4);
    m->pose = CreeperModel_pose;
}

void Model_buildQuadruped(Model* m, int32_t legHeight)
{
    *m = Model{};
    // Pivots rise with the leg length so that the feet stay at y 24: for 6, the legs run from 18
    // to 24.
    const float L = (float)legHeight;
    box(m, QUADRUPED_HEAD, 0, 0, -4, -4, -8, 8, 8, 8, 0, 18 - L, -6);
    box(m, QUADRUPED_BODY, 28, 8, -5, -10, -7, 10, 16, 8, 0, 17 - L, 2);
    box(m, QUADRUPED_LEG0, 0, 16, -2, 0, -2, 4, legHeight, 4, -3, 24 - L, 7);
    box(m, QUADRUPED_LEG1, 0, 16, -2, 0, -2, 4, legHeight, 4, 3, 24 - L, 7);
    box(m, QUADRUPED_LEG2, 0, 16, -2, 0, -2, 4, legHeight, 4, -3, 24 - L, -5);
    box(m, QUADRUPED_LEG3, 0, 16, -2, 0, -2, 4, legHeight, 4, 3, 24 - L, -5);
    m->pose = QuadrupedModel_pose;
}

void Model_buildSheep(Model* m)
{
    Model_buildQuadruped(m, 12);
    // The heights 6 and 5 equal 18 - L and 17 - L for legs of 12, so changing the leg length means
    // changing these too.
    box(m, QUADRUPED_HEAD, 0, 0, -3, -4, -6, 6, 6, 8, 0, 6, -8);
    box(m, QUADRUPED_BODY, 28, 8, -4, -10, -7, 8, 16, 6, 0, 5, 2);
}

void Model_buildSheepWool(Model* m)
{
    Model_buildQuadruped(m, 12);
    box(m, QUADRUPED_HEAD, 0, 0, -3, -4, -4, 6, 6, 6, 0, 6, -8, false, 0.6f);
    box(m, QUADRUPED_BODY, 28, 8, -4, -10, -7, 8, 16, 6, 0, 5, 2, false, 1.75f);
    // Wool legs share the sheep's pivots but are 6 tall, not 12. Grown by 0.5, they cover y 11.5
    // to 18.5 and leave the lower leg bare.
    box(m, QUADRUPED_LEG0, 0, 16, -2, 0, -2, 4, 6, 4, -3, 12, 7, false, 0.5f);
    box(m, QUADRUPED_LEG1, 0, 16, -2, 0, -2, 4, 6, 4, 3, 12, 7, false, 0.5f);
    box(m, QUADRUPED_LEG2, 0, 16, -2, 0, -2, 4, 6, 4, -3, 12, -5, false, 0.5f);
    box(m, QUADRUPED_LEG3, 0, 16, -2, 0, -2, 4, 6, 4, 3, 12, -5, false, 0.5f);
}

void Model_buildSpider(Model* m)
{
    *m = Model{};
    box(m, SPIDER_HEAD, 32, 4, -4, -4, -8, 8, 8, 8, 0, 0, -3);
    box(m, SPIDER_NECK, 0, 0, -3, -3, -3, 6, 6, 6, 0, 0, 0);
    box(m, SPIDER_BODY, 0, 12, -5, -4, -6, 10, 8, 12, 0, 0, 9);
    static const float legZ[4] = {2, 1, 0, -1};
    // Legs come in pairs sharing a z, even ones reaching towards -x and odd ones towards +x. They
    // take indices 3 to 10, which fills MODEL_MAX_PARTS exactly.
    for (int i = 0; i < 8; i++) {
        float z = legZ[i / 2];
        if (i % 2 == 0) box(m, SPIDER_LEG0 + i, 18, 0, -15, -1, -1, 16, 2, 2, -4, 0, z);
        else box(m, SPIDER_LEG0 + i, 18, 0, -1, -1, -1, 16, 2, 2, 4, 0, z);
    }
    m->pose = SpiderModel_pose;
}

void Model_buildHand(ModelPart* part)
{
    ModelPart_init(part, 40, 16);
    part->mirror = 1;
    ModelPart_addBox(part, -1, -2, -2, 4, 12, 4);
}

void Model_pose(Model* m, const ModelPose* pose)
{
    if (m->pose) m->pose(m, pose);
}

// ---- Poses ----

static void poseHead(ModelPart* head, const ModelPose* p)
{
    head->yRot = p->headYaw / kDegreesPerRadian;
    head->xRot = p->headPitch / kDegreesPerRadian;
}

static void poseHumanoidLegs(Model* m, const ModelPose* p)
{
    // The legs swing half a turn apart by up to 1.4 radians, scaled by run, so they hang straight
    // when run is 0.
    const float t = p->time * 0.6662f;
    m->parts[HUMANOID_RIGHT_LEG].xRot = Math_cos(t) * 1.4f * p->run;
    m->parts[HUMANOID_LEFT_LEG].xRot = Math_cos(t + kPi) * 1.4f * p->run;
}

static void idleSway(Model* m, const ModelPose* p)
{
    ModelPart* right = &m->parts[HUMANOID_RIGHT_ARM];
    ModelPart* left = &m->parts[HUMANOID_LEFT_ARM];
    // Stays within 0..0.1, so the sway only ever rolls each arm to one side.
    const float roll = Math_cos(p->bob * 0.09f) * 0.05f + 0.05f;
    const float swing = Math_sin(p->bob * 0.067f) * 0.05f;
    // These add to the current angles, so the caller must assign both arms' xRot and zRot first,
    // or the sway would build up from draw to draw.
    right->zRot += roll;
    left->zRot -= roll;
    right->xRot += swing;
    left->xRot -= swing;
}

void HumanoidModel_pose(Model* m, const ModelPose* p)
{
    const float t = p->time * 0.6662f, r = p->run;
    poseHead(&m->parts[HUMANOID_HEAD], p);
    ModelPart* right = &m->parts[HUMANOID_RIGHT_ARM];
    ModelPart* left = &m->parts[HUMANOID_LEFT_ARM];
    // Each arm is in step with the opposite leg: the right arm uses t + kPi, as the left leg does.
    right->xRot = Math_cos(t + kPi) * 2.0f * r;
    right->zRot = (Math_cos(p->time * 0.2312f) + 1.0f) * r;
    left->xRot = Math_cos(t) * 2.0f * r;
    left->zRot = (Math_cos(p->time * 0.2812f) - 1.0f) * r;
    poseHumanoidLegs(m, p);
    idleSway(m, p);
}

void ZombieModel_pose(Model* m, const ModelPose* p)
{
    poseHead(&m->parts[HUMANOID_HEAD], p);
    ModelPart* right = &m->parts[HUMANOID_RIGHT_ARM];
    ModelPart* left = &m->parts[HUMANOID_LEFT_ARM];
    // Cleared because idleSway adds to it.
    right->zRot = left->zRot = 0.0f;
    const float a = p->attack;
    // Both sines are 0 at attack 0 and 1, so the arms start and end level at -kHalfPi. Halfway, s1
    // is 1 and s2 about 0.71, giving an xRot near -2.49 and a left yaw of -0.5.
    const float s1 = Math_sin(a * kPi);
    const float s2 = Math_sin((1.0f - (1.0f - a) * (1.0f - a)) * kPi);
    left->yRot = 0.1f - s1 * 0.6f;
    right->yRot = -(0.1f - s1 * 0.6f);
    right->xRot = left->xRot = -kHalfPi - (s1 * 1.2f - s2 * 0.4f);
    idleSway(m, p);
    poseHumanoidLegs(m, p);
}

void CreeperModel_pose(Model* m, const ModelPose* p)
{
    const float t = p->time * 0.6662f, r = p->run;
    poseHead(&m->parts[CREEPER_HEAD], p);
    // Diagonal legs move together: 2 with 1, and 3 with 0.
    m->parts[CREEPER_LEG2].xRot = Math_cos(t) * 1.4f * r;
    m->parts[CREEPER_LEG3].xRot = Math_cos(t + kPi) * 1.4f * r;
    m->parts[CREEPER_LEG0].xRot = Math_cos(t + kPi) * 1.4f * r;
    m->parts[CREEPER_LEG1].xRot = Math_cos(t) * 1.4f * r;
}

void QuadrupedModel_pose(Model* m, const ModelPose* p)
{
    const float t = p->time * 0.6662f, r = p->run;
    // The body box is built with its 16-unit side upright; this quarter turn lays it along z.
    m->parts[QUADRUPED_BODY].xRot = kHalfPi;
    poseHead(&m->parts[QUADRUPED_HEAD], p);
    m->parts[QUADRUPED_LEG0].xRot = Math_cos(t) * 1.4f * r;
    m->parts[QUADRUPED_LEG1].xRot = Math_cos(t + kPi) * 1.4f * r;
    m->parts[QUADRUPED_LEG2].xRot = Math_cos(t + kPi) * 1.4f * r;
    m->parts[QUADRUPED_LEG3].xRot = Math_cos(t) * 1.4f * r;
}

void SpiderModel_pose(Model* m, const ModelPose* p)
{
    const float t = p->time * 0.6662f, r = p->run;
    poseHead(&m->parts[SPIDER_HEAD], p);
    const float q = 0.7853982f, e = 0.3926991f, k = 0.5811946f;
    static const float base[8][2] = {{q, -q}, {-q, q}, {e, -k}, {-e, k}, {-e, -k}, {e, k}, {-q, -q}, {q, q}};
    static const float phase[4] = {0.0f, kPi, kHalfPi, 4.712389f};
    ModelPart* legs = &m->parts[SPIDER_LEG0];
    // Resting angles are restored before the swing is added below, which keeps repeated calls from
    // accumulating.
    for (int i = 0; i < 8; i++) {
        legs[i].yRot = base[i][0];
        legs[i].zRot = base[i][1];
    }
    for (int pair = 0; pair < 4; pair++) {
        // Yaw runs at twice t and the lift is an absolute sine, so both repeat every half turn of
        // t. Pairs 0 and 1 therefore lift together while their yaw swings oppose. Odd legs get the
        // opposite signs because they reach the other way.
        const float dy = -Math_cos(t * 2.0f + phase[pair]) * 0.4f * r;
        const float dz = std::fabs(Math_sin(t + phase[pair]) * 0.4f) * r;
        legs[2 * pair].yRot += dy;
        legs[2 * pair].zRot += dz;
        legs[2 * pair + 1].yRot -= dy;
        legs[2 * pair + 1].zRot -= dz;
    }
}

// Both models must use the humanoid layout, since the same indices address each. The body flag
// also shows or hides the arms.
void ArmourModel_copyPose(Model* armour, const Model* mob, bool helmet, bool body)
{
    ModelPart* a = armour->parts;
    const ModelPart* src = mob->parts;
    a[HUMANOID_HEAD].visible = helmet ? 1 : 0;
    a[HUMANOID_BODY].visible = a[HUMANOID_RIGHT_ARM].visible = a[HUMANOID_LEFT_ARM].visible = body ? 1 : 0;
    a[HUMANOID_HEAD].xRot = src[HUMANOID_HEAD].xRot;
    a[HUMANOID_HEAD].yRot = src[HUMANOID_HEAD].yRot;
    for (int arm : {HUMANOID_RIGHT_ARM, HUMANOID_LEFT_ARM}) {
        a[arm].xRot = src[arm].xRot;
        a[arm].zRot = src[arm].zRot;
    }
}

void SheepWoolModel_copyPose(Model* wool, const Model* sheep)
{
    ModelPart* w = wool->parts;
    const ModelPart* s = sheep->parts;
    // The head's pivot is copied along with its angles, so the wool stays around the head if the
    // sheep's head is moved in x or y.
    w[QUADRUPED_HEAD].x = s[QUADRUPED_HEAD].x;
    w[QUADRUPED_HEAD].y = s[QUADRUPED_HEAD].y;
    w[QUADRUPED_HEAD].xRot = s[QUADRUPED_HEAD].xRot;
    w[QUADRUPED_HEAD].yRot = s[QUADRUPED_HEAD].yRot;
    w[QUADRUPED_BODY].xRot = s[QUADRUPED_BODY].xRot;
    w[QUADRUPED_BODY].yRot = s[QUADRUPED_BODY].yRot;
    // Relies on the four leg indices being consecutive. Pivots need no copy, as both builders
    // place the legs at the same points.
    for (int leg = QUADRUPED_LEG0; leg <= QUADRUPED_LEG3; leg++) w[leg].xRot = s[leg].xRot;
}

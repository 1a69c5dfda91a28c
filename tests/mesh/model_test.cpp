// Box-model geometry and poses without a display: corners and skin
// rectangles, winding kept by mirroring, each model's layout, and the angles
// a pose gives at a known moment of the walk.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/math_tables.h"
#include "mesh/model_part.h"
#include "mesh/models.h"

namespace {

struct Bounds {
    float x0, y0, z0, x1, y1, z1;
};

Bounds boundsOf(const ModelPart& p)
{
    Bounds b{1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    for (const ModelPolygon& poly : p.polygons) {
        for (const ModelVertex& v : poly.v) {
            b.x0 = std::fmin(b.x0, v.x), b.y0 = std::fmin(b.y0, v.y), b.z0 = std::fmin(b.z0, v.z);
            b.x1 = std::fmax(b.x1, v.x), b.y1 = std::fmax(b.y1, v.y), b.z1 = std::fmax(b.z1, v.z);
        }
    }
    return b;
}

// Which way a face is wound: (p1 - p0) x (p2 - p1), the side it is seen
// counter-clockwise from.
void windingSide(const ModelPolygon& p, float out[3])
{
    float a[3] = {p.v[1].x - p.v[0].x, p.v[1].y - p.v[0].y, p.v[1].z - p.v[0].z};
    float b[3] = {p.v[2].x - p.v[1].x, p.v[2].y - p.v[1].y, p.v[2].z - p.v[1].z};
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The direction from the box's centre to the middle of a face.
void outward(const ModelPart& part, const ModelPolygon& p, float out[3])
{
    Bounds b = boundsOf(part);
    float c[3] = {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, (b.z0 + b.z1) / 2};
    float m[3] = {0, 0, 0};
    for (const ModelVertex& v : p.v) m[0] += v.x / 4, m[1] += v.y / 4, m[2] += v.z / 4;
    for (int i = 0; i < 3; i++) out[i] = m[i] - c[i];
}

float dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

TEST(ModelPart, BoxCornersAndSkinRectanglesPulledInward)
{
    ModelPart head;
    ModelPart_init(&head, 0, 0);
    ModelPart_addBox(&head, -4, -8, -4, 8, 8, 8);
    EXPECT_TRUE(head.visible);
    EXPECT_FALSE(head.compiled);
    EXPECT_EQ(head.list, 0u);
    // The face toward z0 (the face): from (x1, y0, z0) with skin (16, 8) to
    // (x0, y1, z0) with skin (8, 16), each 0.1 pixel inside the rectangle.
    const ModelPolygon& front = head.polygons[4];
    EXPECT_FLOAT_EQ(front.v[0].x, 4.0f);
    EXPECT_FLOAT_EQ(front.v[0].y, -8.0f);
    EXPECT_FLOAT_EQ(front.v[0].z, -4.0f);
    EXPECT_FLOAT_EQ(front.v[0].u, 16.0f / 64 - 0.0015625f);
    EXPECT_FLOAT_EQ(front.v[0].v, 8.0f / 32 + 0.003125f);
    EXPECT_FLOAT_EQ(front.v[2].x, -4.0f);
    EXPECT_FLOAT_EQ(front.v[2].y, 0.0f);
    EXPECT_FLOAT_EQ(front.v[2].u, 8.0f / 64 + 0.0015625f);
    EXPECT_FLOAT_EQ(front.v[2].v, 16.0f / 32 - 0.003125f);

    // The texture offset moves every rectangle; growing moves only the corners.
    ModelPart arm;
    ModelPart_init(&arm, 40, 16);
    ModelPart_addBox(&arm, -3, -2, -2, 4, 12, 4, 1.0f);
    Bounds b = boundsOf(arm);
    EXPECT_FLOAT_EQ(b.x0, -4.0f);
    EXPECT_FLOAT_EQ(b.x1, 2.0f);
    EXPECT_FLOAT_EQ(b.y0, -3.0f);
    EXPECT_FLOAT_EQ(b.y1, 11.0f);
    // The top (y0 side) rectangle starts at (40 + d, 16).
    EXPECT_FLOAT_EQ(arm.polygons[2].v[1].u, 44.0f / 64 + 0.0015625f);
    EXPECT_FLOAT_EQ(arm.polygons[2].v[1].v, 16.0f / 32 + 0.003125f);
}

TEST(ModelPart, MirroredBoxKeepsItsWindingAndFlipsItsTexture)
{
    ModelPart plain, mirrored;
    ModelPart_init(&plain, 40, 16);
    ModelPart_init(&mirrored, 40, 16);
    mirrored.mirror = 1;
    ModelPart_addBox(&plain, -1, -2, -2, 4, 12, 4);
    ModelPart_addBox(&mirrored, -1, -2, -2, 4, 12, 4);
    for (int i = 0; i < MODEL_PART_POLYGONS; i++) {
        float side[3], out[3];
        windingSide(plain.polygons[i], side);
        outward(plain, plain.polygons[i], out);
        EXPECT_GT(dot(side, out), 0.0f) << "plain face " << i << " is seen from outside";
        windingSide(mirrored.polygons[i], side);
        outward(mirrored, mirrored.polygons[i], out);
        EXPECT_GT(dot(side, out), 0.0f) << "mirrored face " << i << " is seen from outside";
        // The lighting normal comes out the same way round for both: into the
        // box, which the entity light (shining from below) is set up for.
        float n1[3], n2[3];
        ModelPolygon_normal(&plain.polygons[i], &n1[0], &n1[1], &n1[2]);
        ModelPolygon_normal(&mirrored.polygons[i], &n2[0], &n2[1], &n2[2]);
        outward(plain, plain.polygons[i], out);
        EXPECT_LT(dot(n1, out), 0.0f) << "plain face " << i;
        outward(mirrored, mirrored.polygons[i], out);
        EXPECT_LT(dot(n2, out), 0.0f) << "mirrored face " << i;
    }
    // The x1-side rectangle now lies on the x0 side, and the texture runs the
    // other way across the face toward z0.
    EXPECT_FLOAT_EQ(boundsOf(plain).x1, 3.0f);
    EXPECT_FLOAT_EQ(mirrored.polygons[0].v[0].x, -1.0f);
    const ModelPolygon &pf = plain.polygons[4], &mf = mirrored.polygons[4];
    for (int i = 0; i < 4; i++) {
        for (int j = 0; j < 4; j++) {
            if (pf.v[i].y == mf.v[j].y && pf.v[i].x == -mf.v[j].x + 2.0f) {
                EXPECT_FLOAT_EQ(pf.v[i].u, mf.v[j].u) << "mirror image corners share the texel";
            }
        }
    }
}

TEST(Models, LayoutOfEveryModel)
{
    struct Case {
        const char* what;
        std::function<void(Model*)> build;
        int partCount;
        int part;
        Bounds box;
        float pivot[3];
    } cases[] = {
        {"player head", Model_buildHumanoid, 6, HUMANOID_HEAD, {-4, -8, -4, 4, 0, 4}, {0, 0, 0}},
        {"player left leg", Model_buildHumanoid, 6, HUMANOID_LEFT_LEG, {-2, 0, -2, 2, 12, 2}, {2, 12, 0}},
        {"skeleton arm", Model_buildSkeleton, 6, HUMANOID_RIGHT_ARM, {-1, -2, -1, 1, 10, 1}, {-5, 2, 0}},
        {"armour body", Model_buildArmour, 4, HUMANOID_BODY, {-5, -1, -3, 5, 13, 3}, {0, 0, 0}},
        {"creeper front leg", Model_buildCreeper, 6, CREEPER_LEG1, {-2, 0, -2, 2, 6, 2}, {2, 12, -4}},
        {"pig body",
         [](Model* m) { Model_buildQuadruped(m, 6); },
         6,
         QUADRUPED_BODY,
         {-5, -10, -7, 5, 6, 1},
         {0, 11, 2}},
        {"pig leg",
         [](Model* m) { Model_buildQuadruped(m, 6); },
         6,
         QUADRUPED_LEG2,
         {-2, 0, -2, 2, 6, 2},
         {-3, 18, -5}},
        {"sheep head", Model_buildSheep, 6, QUADRUPED_HEAD, {-3, -4, -6, 3, 2, 2}, {0, 6, -8}},
        {"sheep leg", Model_buildSheep, 6, QUADRUPED_LEG0, {-2, 0, -2, 2, 12, 2}, {-3, 12, 7}},
        {"wool body",
         Model_buildSheepWool,
         6,
         QUADRUPED_BODY,
         {-5.75f, -11.75f, -8.75f, 5.75f, 7.75f, 0.75f},
         {0, 5, 2}},
        {"wool leg", Model_buildSheepWool, 6, QUADRUPED_LEG3, {-2.5f, -0.5f, -2.5f, 2.5f, 6.5f, 2.5f}, {3, 12, -5}},
        {"spider body", Model_buildSpider, 11, SPIDER_BODY, {-5, -4, -6, 5, 4, 6}, {0, 0, 9}},
        {"spider leg 6", Model_buildSpider, 11, SPIDER_LEG0 + 6, {-15, -1, -1, 1, 1, 1}, {-4, 0, -1}},
        {"spider leg 3", Model_buildSpider, 11, SPIDER_LEG0 + 3, {-1, -1, -1, 15, 1, 1}, {4, 0, 1}},
    };
    for (const Case& c : cases) {
        Model m;
        c.build(&m);
        EXPECT_EQ(m.partCount, c.partCount) << c.what;
        const ModelPart& p = m.parts[c.part];
        Bounds b = boundsOf(p);
        EXPECT_FLOAT_EQ(b.x0, c.box.x0) << c.what;
        EXPECT_FLOAT_EQ(b.y0, c.box.y0) << c.what;
        EXPECT_FLOAT_EQ(b.z0, c.box.z0) << c.what;
        EXPECT_FLOAT_EQ(b.x1, c.box.x1) << c.what;
        EXPECT_FLOAT_EQ(b.y1, c.box.y1) << c.what;
        EXPECT_FLOAT_EQ(b.z1, c.box.z1) << c.what;
        EXPECT_FLOAT_EQ(p.x, c.pivot[0]) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.pivot[1]) << c.what;
        EXPECT_FLOAT_EQ(p.z, c.pivot[2]) << c.what;
    }
}

TEST(Models, PoseAtAKnownMomentOfTheWalk)
{
    Math_initTables();
    const float tol = 2e-3f;
    // Full stride at phase 0, no idle time: the humanoid's arms and legs at
    // their extremes, plus the fixed part of the sway.
    Model player;
    Model_buildHumanoid(&player);
    ModelPose walk{0.0f, 1.0f, 0.0f, 30.0f, -10.0f, 0.0f};
    Model_pose(&player, &walk);
    EXPECT_NEAR(player.parts[HUMANOID_HEAD].yRot, 30.0f / 57.295776f, tol);
    EXPECT_NEAR(player.parts[HUMANOID_HEAD].xRot, -10.0f / 57.295776f, tol);
    EXPECT_NEAR(player.parts[HUMANOID_RIGHT_ARM].xRot, -2.0f, tol);
    EXPECT_NEAR(player.parts[HUMANOID_RIGHT_ARM].zRot, 2.1f, tol);
    EXPECT_NEAR(player.parts[HUMANOID_LEFT_ARM].xRot, 2.0f, tol);
    EXPECT_NEAR(player.parts[HUMANOID_LEFT_ARM].zRot, -0.1f, tol);
    EXPECT_NEAR(player.parts[HUMANOID_RIGHT_LEG].xRot, 1.4f, tol);
    EXPECT_NEAR(player.parts[HUMANOID_LEFT_LEG].xRot, -1.4f, tol);

    // A zombie half-way through its strike, standing: s1 = 1, s2 = sin(3/4 pi).
    Model zombie;
    Model_buildZombie(&zombie);
    ModelPose strike{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f};
    Model_pose(&zombie, &strike);
    const float reach = -1.5707964f - (1.2f - 0.4f * 0.70710678f);
    EXPECT_NEAR(zombie.parts[HUMANOID_RIGHT_ARM].xRot, reach, tol);
    EXPECT_NEAR(zombie.parts[HUMANOID_LEFT_ARM].xRot, reach, tol);
    EXPECT_NEAR(zombie.parts[HUMANOID_LEFT_ARM].yRot, -0.5f, tol);
    EXPECT_NEAR(zombie.parts[HUMANOID_RIGHT_ARM].yRot, 0.5f, tol);
    EXPECT_NEAR(zombie.parts[HUMANOID_RIGHT_ARM].zRot, 0.1f, tol);  // only the sway
    EXPECT_NEAR(zombie.parts[HUMANOID_RIGHT_LEG].xRot, 0.0f, tol);

    // Quadrupeds lie their body down; the diagonal legs move together.
    Model pig;
    Model_buildQuadruped(&pig, 6);
    Model_pose(&pig, &walk);
    EXPECT_NEAR(pig.parts[QUADRUPED_BODY].xRot, 1.5707964f, tol);
    EXPECT_NEAR(pig.parts[QUADRUPED_LEG0].xRot, 1.4f, tol);
    EXPECT_NEAR(pig.parts[QUADRUPED_LEG3].xRot, 1.4f, tol);
    EXPECT_NEAR(pig.parts[QUADRUPED_LEG1].xRot, -1.4f, tol);

    // A standing spider has its base leg angles; walking lifts the pairs in turn.
    Model spider;
    Model_buildSpider(&spider);
    ModelPose still{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    Model_pose(&spider, &still);
    EXPECT_NEAR(spider.parts[SPIDER_LEG0].yRot, 0.7853982f, tol);
    EXPECT_NEAR(spider.parts[SPIDER_LEG0].zRot, -0.7853982f, tol);
    EXPECT_NEAR(spider.parts[SPIDER_LEG0 + 5].zRot, 0.5811946f, tol);
    Model_pose(&spider, &walk);
    // Pair 0 at phase 0: dy = -0.4, dz = 0.
    EXPECT_NEAR(spider.parts[SPIDER_LEG0].yRot, 0.7853982f - 0.4f, tol);
    EXPECT_NEAR(spider.parts[SPIDER_LEG0 + 1].yRot, -0.7853982f + 0.4f, tol);
    // Pair 2 at phase pi/2: dy = 0, dz = 0.4.
    EXPECT_NEAR(spider.parts[SPIDER_LEG0 + 4].zRot, -0.5811946f + 0.4f, tol);
    EXPECT_NEAR(spider.parts[SPIDER_LEG0 + 5].zRot, 0.5811946f - 0.4f, tol);
}

TEST(Models, LayersFollowTheMobAndShowOnlyWhatIsWorn)
{
    Math_initTables();
    Model zombie, armour;
    Model_buildZombie(&zombie);
    Model_buildArmour(&armour);
    ModelPose p{3.0f, 0.8f, 17.0f, 20.0f, 5.0f, 0.3f};
    Model_pose(&zombie, &p);
    ArmourModel_copyPose(&armour, &zombie, true, false);
    EXPECT_TRUE(armour.parts[HUMANOID_HEAD].visible);
    EXPECT_FALSE(armour.parts[HUMANOID_BODY].visible);
    EXPECT_FALSE(armour.parts[HUMANOID_LEFT_ARM].visible);
    EXPECT_EQ(armour.parts[HUMANOID_HEAD].yRot, zombie.parts[HUMANOID_HEAD].yRot);
    EXPECT_EQ(armour.parts[HUMANOID_RIGHT_ARM].xRot, zombie.parts[HUMANOID_RIGHT_ARM].xRot);
    EXPECT_EQ(armour.parts[HUMANOID_LEFT_ARM].zRot, zombie.parts[HUMANOID_LEFT_ARM].zRot);
    ArmourModel_copyPose(&armour, &zombie, false, true);
    EXPECT_FALSE(armour.parts[HUMANOID_HEAD].visible);
    EXPECT_TRUE(armour.parts[HUMANOID_BODY].visible);
    EXPECT_TRUE(armour.parts[HUMANOID_RIGHT_ARM].visible);

    Model sheep, wool;
    Model_buildSheep(&sheep);
    Model_buildSheepWool(&wool);
    Model_pose(&sheep, &p);
    ModelPart_setPos(&sheep.parts[QUADRUPED_HEAD], 0, 14, -9);  // grazing
    SheepWoolModel_copyPose(&wool, &sheep);
    EXPECT_EQ(wool.parts[QUADRUPED_HEAD].y, 14.0f);
    EXPECT_EQ(wool.parts[QUADRUPED_HEAD].z, -8.0f);  // only x and y follow
    EXPECT_EQ(wool.parts[QUADRUPED_BODY].xRot, sheep.parts[QUADRUPED_BODY].xRot);
    EXPECT_EQ(wool.parts[QUADRUPED_LEG2].xRot, sheep.parts[QUADRUPED_LEG2].xRot);
}

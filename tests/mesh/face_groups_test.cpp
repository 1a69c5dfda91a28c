// Face groups: the direction each block face is sorted into, the rule for when
// a group can face the eye at and around its planes, and leaving groups out
// without reordering what stays.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "mesh/block_shapes.h"
#include "mesh/face_groups.h"
#include "mesh/tessellator.h"

namespace {

Tessellator tess;  // far too large for the stack

// The six faces of the cell (3, 5, 7), then a plant in the cell beside it.
void recordCell()
{
    Tessellator_begin(&tess);
    for (int face = 0; face < 6; face++) Block_emitFace(1, &tess, face, 3, 4, 5, 6, 7, 8, 0, 1);
    Block_emitCross(15, &tess, 4, 5, 7);
}

}  // namespace

TEST(FaceGroups, BlockFacesGoToTheirDirectionPlantsToNone)
{
    recordCell();
    ASSERT_EQ(tess.vertices, (6 + 4) * 4);
    // -y at y 5, +y at y 6, -z at z 7, +z at z 8, -x at x 3, +x at x 4: signed.
    const float planes[6] = {-5, 6, -7, 8, -3, 4};
    for (int face = 0; face < 6; face++) {
        float plane = 0;
        EXPECT_EQ(FaceGroups_classify(&tess, face, &plane), face);
        EXPECT_EQ(plane, planes[face]) << "face " << face;
    }
    for (int q = 6; q < 10; q++) {
        float plane = 0;
        EXPECT_EQ(FaceGroups_classify(&tess, q, &plane), FACE_GROUP_OTHER);
    }
    float measured[6];
    FaceGroups_measure(&tess, measured);
    for (int g = 0; g < 6; g++) EXPECT_EQ(measured[g], planes[g]);
}

TEST(FaceGroups, AGroupFacesTheEyeOnlyPastItsPlane)
{
    recordCell();
    float planes[6];
    FaceGroups_measure(&tess, planes);
    const unsigned other = 1u << FACE_GROUP_OTHER;
    struct Case {
        float x, y, z, margin;
        unsigned want;
    } cases[] = {
        // Inside the cell every face is turned away.
        {3.5f, 5.5f, 7.5f, 0.0f, other},
        // On a plane exactly the face is edge-on: not facing; just past it, facing.
        {3.5f, 6.0f, 7.5f, 0.0f, other},
        {3.5f, 6.001f, 7.5f, 0.0f, other | 1u << 1},
        {3.5f, 4.999f, 7.5f, 0.0f, other | 1u << 0},
        {2.9f, 5.5f, 8.2f, 0.0f, other | 1u << 4 | 1u << 3},
        {4.5f, 5.5f, 6.5f, 0.0f, other | 1u << 5 | 1u << 2},
        // A margin takes in the faces the eye is about to see.
        {3.5f, 5.5f, 7.5f, 0.6f, FACE_GROUP_ALL},
        {3.5f, 5.5f, 7.5f, 0.4f, other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FaceGroups_facing(planes, c.x, c.y, c.z, c.margin), c.want)
            << "eye " << c.x << " " << c.y << " " << c.z << " margin " << c.margin;
    }
    // An empty direction never faces anything.
    float none[6] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    EXPECT_EQ(FaceGroups_facing(none, 1e5f, 1e5f, 1e5f, 1.0f), other);
}

TEST(FaceGroups, KeepLeavesOutGroupsInTheirOrder)
{
    // Faces in a mixed order, each with its own colour to follow it by.
    const int order[] = {5, 0, 3, 5, 1, 4, 2, 0};
    Tessellator_begin(&tess);
    for (int i = 0; i < 8; i++) {
        Tessellator_color(&tess, (float)i, 0, 0);
        Block_emitFace(1, &tess, order[i], 0, 1, 0, 1, (float)i, (float)i + 1, 0, 1);
    }
    std::vector<float> before(tess.vertexBuffer, tess.vertexBuffer + tess.vertices * 3);
    std::vector<float> uvBefore(tess.texCoordBuffer, tess.texCoordBuffer + tess.vertices * 2);
    unsigned mask = 1u << 5 | 1u << 0 | 1u << FACE_GROUP_OTHER;
    EXPECT_EQ(FaceGroups_keep(&tess, mask), 4);
    ASSERT_EQ(tess.vertices, 16);
    const int kept[] = {0, 1, 3, 7};  // the +x and -y faces, as they came
    for (int k = 0; k < 4; k++) {
        int from = kept[k];
        EXPECT_EQ(tess.colorBuffer[k * 12], (float)from);
        for (int v = 0; v < 12; v++) EXPECT_EQ(tess.vertexBuffer[k * 12 + v], before[from * 12 + v]);
        for (int v = 0; v < 8; v++) EXPECT_EQ(tess.texCoordBuffer[k * 8 + v], uvBefore[from * 8 + v]);
    }
    EXPECT_EQ(FaceGroups_keep(&tess, FACE_GROUP_ALL), 4);
}

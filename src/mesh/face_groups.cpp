// Sorting recorded quads into face directions and leaving out the directions
// turned away from the eye.
#include "mesh/face_groups.h"

#include <cfloat>
#include <cstring>

#include "mesh/tessellator.h"

// Sorts quads by the axis direction they face and drops groups that an eye position cannot see. A
// quad is four consecutive vertices: 12 floats of position, 12 of colour and 8 of texture
// coordinates. The group comes from the positions alone, so measuring and dropping agree on it.
// The measured planes and an eye give a mask, and the mask drives a compaction in place.
int FaceGroups_classify(const Tessellator* t, int quad, float* plane)
{
    const float* v = &t->vertexBuffer[quad * 12];
    static const int groupBase[3] = {4, 0, 2};  // x, y, z
    for (int a = 0; a < 3; a++) {
        if (v[a] != v[3 + a] || v[a] != v[6 + a] || v[a] != v[9 + a]) continue;
        // The winding's normal along the axis: (v1 - v0) x (v2 - v1).
        int b = (a + 1) % 3, c = (a + 2) % 3;
        float e1b = v[3 + b] - v[b], e1c = v[3 + c] - v[c];
        float e2b = v[6 + b] - v[3 + b], e2c = v[6 + c] - v[3 + c];
        // For corners (0,1,0), (0,1,1), (1,1,1), a is y, b is z and c is x, so n = 1 * 1 - 0 * 0 =
        // 1: group 1 with plane 1.
        float n = e1b * e2c - e1c * e2b;
        // Collinear first corners give no direction, so the quad lands in the group that is kept.
        if (n == 0.0f) break;
        *plane = n > 0.0f ? v[a] : -v[a];
        return groupBase[a] + (n > 0.0f ? 1 : 0);
    }
    *plane = 0.0f;
    return FACE_GROUP_OTHER;
}

void FaceGroups_measure(const Tessellator* t, float planes[6])
{
    for (int g = 0; g < 6; g++) planes[g] = FLT_MAX;
    int quads = t->vertices / 4;
    for (int q = 0; q < quads; q++) {
        float plane = 0.0f;
        int g = FaceGroups_classify(t, q, &plane);
        // The lowest plane is the first an eye passes, so an eye short of it faces no quad of the
        // group.
        if (g < 6 && plane < planes[g]) planes[g] = plane;
    }
}

unsigned FaceGroups_facing(const float planes[6], float x, float y, float z, float margin)
{
    unsigned mask = 1u << FACE_GROUP_OTHER;
    const float eye[6] = {-y, y, -z, z, -x, x};
    for (int g = 0; g < 6; g++) {
        if (planes[g] != FLT_MAX && eye[g] > planes[g] - margin) mask |= 1u << g;
    }
    return mask;
}

int FaceGroups_keep(Tessellator* t, unsigned mask)
{
    int quads = t->vertices / 4;
    if ((mask & FACE_GROUP_ALL) == FACE_GROUP_ALL) return quads;
    int kept = 0;
    for (int q = 0; q < quads; q++) {
        float plane = 0.0f;
        if (!(mask & (1u << FaceGroups_classify(t, q, &plane)))) continue;
        // kept never exceeds q, so a move overwrites only quads already examined.
        if (kept != q) {
            memmove(&t->vertexBuffer[kept * 12], &t->vertexBuffer[q * 12], 12 * sizeof(float));
            memmove(&t->texCoordBuffer[kept * 8], &t->texCoordBuffer[q * 8], 8 * sizeof(float));
            memmove(&t->colorBuffer[kept * 12], &t->colorBuffer[q * 12], 12 * sizeof(float));
        }
        kept++;
    }
    t->vertices = kept * 4;
    return kept;
}

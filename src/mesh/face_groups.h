// Face groups of recorded quads: the axis direction each quad faces (from its
// winding), and dropping the groups that cannot face an eye, order kept.
#pragma once

struct Tessellator;

// Groups 0..5 follow the block faces (-y, +y, -z, +z, -x, +x); group 6 holds
// quads that face no single axis (plants) and is always kept.
enum { FACE_GROUP_COUNT = 7, FACE_GROUP_OTHER = 6, FACE_GROUP_ALL = 0x7f };

// The group of quad `quad` of the batch; *plane is its signed plane s * p
// (p the shared coordinate, s the sign of the direction): the quad faces an
// eye e exactly when s * e > *plane.
int FaceGroups_classify(const Tessellator* t, int quad, float* plane);
// For groups 0..5, the lowest signed plane of their quads (FLT_MAX for none).
void FaceGroups_measure(const Tessellator* t, float planes[6]);
// The groups with a quad that faces an eye at (x, y, z), or would within
// `margin` blocks of it.
unsigned FaceGroups_facing(const float planes[6], float x, float y, float z, float margin);
// Keeps only the quads whose group is in `mask`, in their order; returns how many.
int FaceGroups_keep(Tessellator* t, unsigned mask);

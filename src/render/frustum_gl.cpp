// Reading the current matrices for the frustum and the eye.
#include "render/frustum_gl.h"

#include <GL/glew.h>

void Frustum_calculate(Frustum* f)
{
    float proj[16], mv[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    Frustum_fromMatrices(f, proj, mv);
}

void Frustum_eyeFromModelView(float eye[3])
{
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    for (int c = 0; c < 3; c++) eye[c] = (float)-(m[c * 4] * m[12] + m[c * 4 + 1] * m[13] + m[c * 4 + 2] * m[14]);
}

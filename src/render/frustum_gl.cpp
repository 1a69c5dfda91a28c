// Reading the current matrices for the frustum.
#include "render/frustum_gl.h"

#include <GL/glew.h>

void Frustum_calculate(Frustum* f)
{
    float proj[16], mv[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    Frustum_fromMatrices(f, proj, mv);
}

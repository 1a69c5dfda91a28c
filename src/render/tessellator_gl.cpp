// Drawing half of the tessellator: hands the buffers to OpenGL as client
// arrays and draws them as quads in one call.
#include "render/tessellator_gl.h"

#include <GL/glew.h>

static void drawArrays(const Tessellator* t)
{
    glVertexPointer(3, GL_FLOAT, 0, t->vertexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (t->hasTexture) {
        glTexCoordPointer(2, GL_FLOAT, 0, t->texCoordBuffer);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (t->hasColor) {
        glColorPointer(3, GL_FLOAT, 0, t->colorBuffer);
        glEnableClientState(GL_COLOR_ARRAY);
    }
    glDrawArrays(GL_QUADS, 0, t->vertices);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (t->hasTexture) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (t->hasColor) glDisableClientState(GL_COLOR_ARRAY);
}

static void setNormal(float x, float y, float z)
{
    glNormal3f(x, y, z);
}

void Tessellator_installGl()
{
    Tessellator_drawFn = drawArrays;
    Tessellator_normalFn = setNormal;
}

Tessellator* Tessellator_shared()
{
    static Tessellator shared;
    return &shared;
}

// Display lists of model parts, posing them with the fixed-function matrix
// stack, and the lazily loaded skins.
#include "render/model_render.h"

#include <GL/glew.h>

#include "render/textures.h"

// Draws box models through OpenGL display lists. Model_render passes its parts in order to
// ModelPart_render, which compiles a visible part's quads once and afterwards replays the list
// under the part's current pivot and turn. Skin_bind works apart from them and has to come before
// the draw, because the lists hold no texture binding.
static const float kDegreesPerRadian = 57.295776f;

static void compile(ModelPart* part)
{
    part->list = glGenLists(1);
    glNewList(part->list, GL_COMPILE);
    glBegin(GL_QUADS);
    for (const ModelPolygon& poly : part->polygons) {
        float nx = 0, ny = 0, nz = 0;
        ModelPolygon_normal(&poly, &nx, &ny, &nz);
        glNormal3f(nx, ny, nz);
        for (const ModelVertex& v : poly.v) {
            glTexCoord2f(v.u, v.v);
            glVertex3f(v.x, v.y, v.z);
        }
    }
    glEnd();
    glEndList();
    // The list keeps the polygons as they are now, so later edits to them are not drawn while this
    // is set; pose changes are, being applied outside the list.
    part->compiled = 1;
}

void ModelPart_render(ModelPart* part)
{
    if (!part->visible) return;
    if (!part->compiled) compile(part);
    if (part->xRot == 0.0f && part->yRot == 0.0f && part->zRot == 0.0f) {
        if (part->x == 0.0f && part->y == 0.0f && part->z == 0.0f) {
            glCallList(part->list);
        } else {
            glTranslatef(part->x, part->y, part->z);
            glCallList(part->list);
            // The opposite move puts the matrix back for the next part without a push and pop.
            glTranslatef(-part->x, -part->y, -part->z);
        }
        return;
    }
    glPushMatrix();
    glTranslatef(part->x, part->y, part->z);
    // The call nearest the draw acts first on a vertex: x turn, then y, then z, then the move to
    // the pivot.
    if (part->zRot != 0.0f) glRotatef(part->zRot * kDegreesPerRadian, 0.0f, 0.0f, 1.0f);
    if (part->yRot != 0.0f) glRotatef(part->yRot * kDegreesPerRadian, 0.0f, 1.0f, 0.0f);
    if (part->xRot != 0.0f) glRotatef(part->xRot * kDegreesPerRadian, 1.0f, 0.0f, 0.0f);
    glCallList(part->list);
    glPopMatrix();
}

void Model_render(Model* model)
{
    for (int i = 0; i < model->partCount; i++) ModelPart_render(&model->parts[i]);
}

bool Skin_bind(Skin* skin)
{
    if (skin->texture == 0 && !skin->failed) {
        skin->texture = Textures_get(skin->path);
        if (skin->texture == 0) skin->failed = 1;
    }
    // Texture 0 has no image: with it bound, faces are drawn in their colour alone.
    glBindTexture(GL_TEXTURE_2D, skin->texture);
    return skin->texture != 0;
}

// The GL side of the screens and the HUD.
#include "render/gui_draw.h"

#include <cmath>

#include <GL/glew.h>

#include "mesh/block_shapes.h"
#include "render/tessellator_gl.h"
#include "world/block.h"

// Draws 2D quads and small turned blocks straight into the current OpenGL state.
// Gui_setupProjection has to run first, since the other coordinates here assume its 240-unit
// space. Textured quads and block icons go through the shared tessellator, one begin/end batch at
// a time, while fills and panels use glBegin. Colour, blending and the bound texture carry over
// from one call to the next, so call order matters.
static const int kGuiHeight = 240;

void Gui_setupProjection(int width)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom 240 and top 0 make y grow downwards. With the shift of -200 below, z from -100 to 100
    // is visible and larger z is nearer: a quad at -90 lies 290 from the eye, just inside the far
    // plane.
    glOrtho(0.0, (double)width, (double)kGuiHeight, 0.0, 100.0, 300.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -200.0f);
}

void Gui_clearDepth()
{
    glClear(GL_DEPTH_BUFFER_BIT);
}

void Gui_clear()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Gui_beginBlackPage(int fbw, int fbh)
{
    glViewport(0, 0, fbw, fbh);
    // The clear colour stays black afterwards, also for a later Gui_clear.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
}

void Gui_setColour(float r, float g, float b, float a)
{
    glColor4f(r, g, b, a);
}

void Gui_setBlend(bool on)
{
    if (!on) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Gui_blit(int x, int y, int u, int v, int w, int h)
{
    const float s = 1.0f / 256.0f;
    Tessellator* t = Tessellator_shared();
    Tessellator_begin(t);
    // Corners run counter-clockwise on screen, so the quad counts as front-facing. One texel
    // covers one GUI unit: u = 16, w = 16 samples 0.0625 to 0.125.
    Tessellator_vertexUV(t, (float)x, (float)(y + h), -90.0f, u * s, (v + h) * s);
    Tessellator_vertexUV(t, (float)(x + w), (float)(y + h), -90.0f, (u + w) * s, (v + h) * s);
    Tessellator_vertexUV(t, (float)(x + w), (float)y, -90.0f, (u + w) * s, v * s);
    Tessellator_vertexUV(t, (float)x, (float)y, -90.0f, u * s, v * s);
    Tessellator_end(t);
}

void Gui_blitTexture(uint32_t texture, int x, int y, int u, int v, int w, int h)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    Gui_blit(x, y, u, v, w, h);
}

// The top byte is alpha, so 0x80FF0000 is red at about half opacity, and a colour written without
// that byte is fully transparent.
static void argbColour(uint32_t argb)
{
    glColor4f((float)((argb >> 16) & 255) / 255.0f, (float)((argb >> 8) & 255) / 255.0f, (float)(argb & 255) / 255.0f,
              (float)((argb >> 24) & 255) / 255.0f);
}

// Fills are backgrounds: they write no depth, so the widgets drawn over them
// (at depth -90) are never hidden by them.
void Gui_fill(int x0, int y0, int x1, int y1, uint32_t argb)
{
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    argbColour(argb);
    glBegin(GL_QUADS);
    glVertex3f((float)x0, (float)y1, 0.0f);
    glVertex3f((float)x1, (float)y1, 0.0f);
    glVertex3f((float)x1, (float)y0, 0.0f);
    glVertex3f((float)x0, (float)y0, 0.0f);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    // Blending ends off whatever it was before, and the fill's colour stays current: set both
    // again before blitting.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void Gui_fillGradient(int x0, int y0, int x1, int y1, uint32_t argbTop, uint32_t argbBottom)
{
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glShadeModel(GL_SMOOTH);
    glBegin(GL_QUADS);
    argbColour(argbTop);
    glVertex2f((float)x1, (float)y0);
    glVertex2f((float)x0, (float)y0);
    argbColour(argbBottom);
    glVertex2f((float)x0, (float)y1);
    glVertex2f((float)x1, (float)y1);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
}

// The panel lies at depth 0, so quads blitted over it at -90 fail the depth test until
// Gui_clearDepth is called.
void Gui_panel(int x0, int y0, int x1, int y1, const float top[4], const float bottom[4])
{
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glColor4f(top[0], top[1], top[2], top[3]);
    glVertex2f((float)x1, (float)y0);
    glVertex2f((float)x0, (float)y0);
    glColor4f(bottom[0], bottom[1], bottom[2], bottom[3]);
    glVertex2f((float)x0, (float)y1);
    glVertex2f((float)x1, (float)y1);
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

void Gui_beginScaled(float scale)
{
    glPushMatrix();
    glScalef(scale, scale, scale);
}

void Gui_endScaled()
{
    glPopMatrix();
}

// The block's preview shape, drawn under the matrix set up for it.
static void drawPreview(int id)
{
    const BlockType* type = Block_type(id);
    const BlockShape* shape = BlockShape_of(type);
    Tessellator* t = Tessellator_shared();
    Tessellator_begin(t);
    if (shape && shape->renderPreview) shape->renderPreview(type, t);
    Tessellator_end(t);
}

void Gui_hotbarBlock(uint32_t terrain, int id, int x, float pop)
{
    glPushMatrix();
    glTranslatef((float)(x - 19), 224.0f, -50.0f);
    // Scaling pivots on (10, 10) of the icon. At pop 0.5 it rises about 5.7 units and grows to
    // 1.71 by 2 times its size; at 0 and 1 both sines vanish and it rests in place.
    if (pop >= 0.0f) {
        float a = pop * pop * 3.1415927f;
        glTranslatef(10.0f, std::sin(a) * -8.0f + 10.0f, 0.0f);
        glScalef(std::sin(a) + 1.0f, std::sin(pop * 3.1415927f) + 1.0f, 1.0f);
        glTranslatef(-10.0f, -10.0f, 0.0f);
    }
    // Vertices meet these steps last to first: mirrored, shifted, turned 45 degrees, tilted 30,
    // then enlarged tenfold. The mirroring on three axes sets the block upright where y points
    // down and undoes the winding flip of the projection.
    glScalef(10.0f, 10.0f, 10.0f);
    glTranslatef(1.0f, 0.5f, 0.0f);
    glRotatef(-30.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(-1.5f, 0.5f, 0.5f);
    glScalef(-1.0f, -1.0f, -1.0f);
    glBindTexture(GL_TEXTURE_2D, terrain);
    drawPreview(id);
    glPopMatrix();
}

void Gui_gridBlock(uint32_t terrain, int id, int cx, int cy, bool hovered)
{
    const BlockShape* shape = BlockShape_of(Block_type(id));
    if (!shape || !shape->renderPreview) return;
    glBindTexture(GL_TEXTURE_2D, terrain);
    glPushMatrix();
    glTranslatef((float)(cx - 108), (float)(cy - 60), 0.0f);
    glScalef(10.0f, 10.0f, 10.0f);
    glTranslatef(1.0f, 0.5f, 8.0f);
    glRotatef(-30.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    // The model point (-1.5, 0.5, 0.5) lands on the origin at this step, so hovering enlarges the
    // block around that point without moving it.
    if (hovered) glScalef(1.6f, 1.6f, 1.6f);
    glTranslatef(-1.5f, 0.5f, 0.5f);
    glScalef(-1.0f, -1.0f, -1.0f);
    drawPreview(id);
    glPopMatrix();
}

void Gui_progressBackground(uint32_t dirt, int width)
{
    Tessellator& tess = *Tessellator_shared();
    float fw = (float)width;
    glBindTexture(GL_TEXTURE_2D, dirt);
    Tessellator_begin(&tess);
    Tessellator_color(&tess, 64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f);
    // 240 / 32 gives 7.5 tiles down; coordinates above 1 repeat only if the texture's wrap mode
    // does.
    Tessellator_vertexUV(&tess, 0.0f, 240.0f, 0.0f, 0.0f, 7.5f);
    Tessellator_vertexUV(&tess, fw, 240.0f, 0.0f, fw / 32.0f, 7.5f);
    Tessellator_vertexUV(&tess, fw, 0.0f, 0.0f, fw / 32.0f, 0.0f);
    Tessellator_vertexUV(&tess, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Tessellator_end(&tess);
}

void Gui_progressBar(int x0, int percent)
{
    Tessellator& tess = *Tessellator_shared();
    float fx = (float)x0, p = (float)percent;
    glDisable(GL_TEXTURE_2D);
    Tessellator_begin(&tess);
    Tessellator_color(&tess, 128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f);
    Tessellator_vertex(&tess, fx, 136.0f, 0.0f);
    Tessellator_vertex(&tess, fx, 138.0f, 0.0f);
    Tessellator_vertex(&tess, fx + 100.0f, 138.0f, 0.0f);
    Tessellator_vertex(&tess, fx + 100.0f, 136.0f, 0.0f);
    // Same depth as the grey bar: the green wins because it comes later and GL_LEQUAL accepts
    // equal depth. One percent is one unit, so 40 ends at x0 + 40; nothing clamps it, and callers
    // must keep percent within 0..100.
    Tessellator_color(&tess, 128.0f / 255.0f, 1.0f, 128.0f / 255.0f);
    Tessellator_vertex(&tess, fx, 136.0f, 0.0f);
    Tessellator_vertex(&tess, fx, 138.0f, 0.0f);
    Tessellator_vertex(&tess, fx + p, 138.0f, 0.0f);
    Tessellator_vertex(&tess, fx + p, 136.0f, 0.0f);
    Tessellator_end(&tess);
    glEnable(GL_TEXTURE_2D);
}

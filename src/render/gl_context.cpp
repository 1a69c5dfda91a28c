// Context set-up, the error check and the frame read-back.
#include "render/gl_context.h"

#include <cstdio>
#include <cstdlib>

#include <GL/glew.h>
#include <GL/glu.h>

// Prepares an OpenGL context for drawing, turns a pending error into process exit and copies
// finished pixels out. A context must be current before the load, and the load must succeed before
// code calls entry points newer than OpenGL 1.1.
bool GlContext_load(char* error, size_t size)
{
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    GLenum err = glewInit();
    if (err != GLEW_OK) {
        snprintf(error, size, "%s", (const char*)glewGetErrorString(err));
        return false;
    }
    // Without this, an error flag raised during the load would make the first GlContext_checkError
    // end the process.
    glGetError();
    return true;
}

void GlContext_setFixedState()
{
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.5f, 0.8f, 1.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
}

void GlContext_checkError(const char* label)
{
    GLenum err = glGetError();
    if (err == GL_NO_ERROR) return;
    // A broken renderer is a failure: scripts and launchers must see it as one.
    fprintf(stderr, "########## GL ERROR ##########\n");
    fprintf(stderr, "@ %s\n", label);
    fprintf(stderr, "%d: %s\n", (int)err, (const char*)gluErrorString(err));
    fflush(stderr);
    exit(1);
}

void GlContext_readFrame(int width, int height, uint8_t* rgb)
{
    // The default alignment of 4 would pad a 5-pixel row from 15 to 16 bytes; rgb needs exactly
    // width * height * 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

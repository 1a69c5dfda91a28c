// A real (hidden) window and OpenGL 2.0 context for the drawing tests (Xvfb
// and Mesa's software renderer under scripts/test), opened once per test binary.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "render/tessellator_gl.h"

inline GLFWwindow* GlWindow_get()
{
    static GLFWwindow* window = nullptr;
    if (window) return window;
    if (!getenv("DISPLAY")) return nullptr;
    if (!glfwInit()) return nullptr;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    // Never shown: tests running side by side must not cover each other's (or
    // the game's) windows, whose pixels other tests capture from the screen.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    window = glfwCreateWindow(854, 480, "Stonewick test", nullptr, nullptr);
    if (!window) return nullptr;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    if (glewInit() != GLEW_OK) return nullptr;
    glGetError();
    Tessellator_installGl();
    return window;
}

#define REQUIRE_GL_WINDOW()                                                                      \
    do {                                                                                         \
        ASSERT_NE(GlWindow_get(), nullptr) << "these tests need an X display; run scripts/test"; \
    } while (0)

// The fixed state the game draws solid blocks and models with: depth tested,
// transparent texels dropped, back faces culled.
inline void GlWindow_setSolidDrawing()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
}

// The pixels of a bound 2D texture, RGBA.
inline std::vector<uint8_t> GlWindow_texturePixels(uint32_t texture, int* w = nullptr, int* h = nullptr)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint tw = 0, th = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    std::vector<uint8_t> px((size_t)tw * (size_t)th * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!px.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    if (w) *w = tw;
    if (h) *h = th;
    return px;
}

// One pixel of the colour buffer, (x, y) counted from the top-left.
struct GlPixel {
    int r, g, b;
};
inline GlPixel GlWindow_readPixel(int x, int y, GLenum buffer = GL_BACK)
{
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(GlWindow_get(), &fbw, &fbh);
    uint8_t p[4] = {0, 0, 0, 0};
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, fbh - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return GlPixel{p[0], p[1], p[2]};
}

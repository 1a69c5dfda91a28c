// Screens and the HUD drawn into a real window: fills, buttons and the HUD's
// pieces land where GUI space says, at two pixels per unit (854 x 480).
#include <cstring>

#include "render/gui_draw.h"
#include "render/textures.h"
#include "support/gl_window.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "ui/button.h"
#include "ui/gui.h"
#include "ui/menus.h"
#include "ui/ui_hooks.h"

namespace {

void setUp()
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glViewport(0, 0, 854, 480);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Gui_setupProjection(427);
}

GlPixel guiPixel(int x, int y)
{
    return GlWindow_readPixel(x * 2 + 1, y * 2 + 1, GL_BACK);
}

bool near(GlPixel p, int r, int g, int b, int tolerance = 3)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

}  // namespace

TEST(GuiDrawing, FillsBlendOverWhatIsThere)
{
    REQUIRE_GL_WINDOW();
    setUp();
    Gui_fill(10, 10, 20, 20, 0xFFFF0000);
    Gui_fill(10, 10, 20, 20, 0x800000FF);  // half blue over red
    GlPixel p = guiPixel(15, 15);
    EXPECT_TRUE(near(p, 127, 0, 128, 4)) << p.r << "," << p.g << "," << p.b;
    EXPECT_TRUE(near(guiPixel(25, 15), 0, 0, 0));  // x1 is outside
    Gui_fillGradient(100, 0, 110, 240, 0xFF00FF00, 0xFF0000FF);
    GlPixel top = guiPixel(105, 1), bottom = guiPixel(105, 238);
    EXPECT_GT(top.g, 240);
    EXPECT_GT(bottom.b, 240);
    EXPECT_LT(bottom.g, 15);
}

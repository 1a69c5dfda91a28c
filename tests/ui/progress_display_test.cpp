// The progress screen drawn into a real window: background, bar and throttle.
#include <cstring>

#include "platform/clock.h"
#include "render/textures.h"
#include "support/gl_window.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "ui/progress_screen.h"

namespace {

void setUpScreen()
{
    progressScreen.window = GlWindow_get();
    if (progressScreen.textureDirt == 0) {
        std::string dir = Test_tempDir("progress");
        std::string dirt = dir + "/dirt.png";
        Png_write(dirt, 16, 16, Png_solid(16, 16, 200, 200, 200));
        progressScreen.textureDirt = Textures_get(dirt.c_str());
    }
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
}

// Draws now, whatever the throttle says.
void drawNow(int percent)
{
    progressScreen.lastDraw = Clock_millis() - 1000;
    Progress_setPercent(percent);
}

// GUI units are two pixels in an 854 x 480 window (the GUI is 427 x 240).
GlPixel guiPixel(int x, int y)
{
    return GlWindow_readPixel(x * 2 + 1, y * 2 + 1, GL_BACK);
}

bool near(GlPixel p, int r, int g, int b)
{
    return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
}

}  // namespace

TEST(Progress, TitleAndTextAreCut)
{
    REQUIRE_GL_WINDOW();
    setUpScreen();
    std::string longText(100, 'x');
    Progress_setTitle(longText.c_str());
    EXPECT_EQ(strlen(progressScreen.title), 63u);
    progressScreen.lastDraw = Clock_millis();  // keep the text call from drawing
    Progress_setText(longText.c_str());
    EXPECT_EQ(strlen(progressScreen.text), 63u);
}

TEST(Progress, BarOverTheDarkenedBackground)
{
    REQUIRE_GL_WINDOW();
    setUpScreen();
    Progress_setTitle("Generating level");
    const int x0 = 427 / 2 - 50;
    const int dirt = 200 * 64 / 255;
    struct Case {
        int percent;
        int x;  // GUI x on the bar's row
        int r, g, b;
    } cases[] = {
        {-1, x0 + 25, dirt, dirt, dirt},  // no bar at all
        {0, x0 + 1, 128, 128, 128},       // the grey bar only
        {50, x0 + 25, 128, 255, 128},      {50, x0 + 75, 128, 128, 128},
        {100, x0 + 99, 128, 255, 128},     {120, x0 + 110, 128, 255, 128},  // longer than the grey bar
        {120, x0 + 121, dirt, dirt, dirt},
    };
    for (const Case& c : cases) {
        drawNow(c.percent);
        GlPixel p = guiPixel(c.x, 137);
        EXPECT_TRUE(near(p, c.r, c.g, c.b))
            << "percent " << c.percent << " at " << c.x << ": " << p.r << "," << p.g << "," << p.b;
        EXPECT_TRUE(near(guiPixel(c.x, 60), dirt, dirt, dirt)) << "background";
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Judged by the stamps the page keeps, not by how fast the machine runs: each
// try draws an empty bar and at once asks for a full one. Where that second
// call left the stamp it returned without a frame, and the picture must still
// be the empty bar; where it drew, its stamp must be 20 ms or more after the
// first. A machine that runs at all brings some second calls inside the 20 ms.
TEST(Progress, ASecondCallWithin20MillisecondsIsSkipped)
{
    REQUIRE_GL_WINDOW();
    setUpScreen();
    Progress_setTitle("Generating level");
    int skipped = 0, drawn = 0;
    for (int attempt = 0; attempt < 200 && skipped < 3; attempt++) {
        drawNow(0);
        const int64_t first = progressScreen.lastDraw;
        Progress_setPercent(100);
        const int64_t second = progressScreen.lastDraw;
        if (second == first) {
            skipped++;
            GlPixel p = guiPixel(427 / 2, 137);
            EXPECT_TRUE(near(p, 128, 128, 128)) << "a skipped call drew: " << p.r << "," << p.g << "," << p.b;
        } else {
            drawn++;
            EXPECT_GE(second - first, 20) << "drawn again " << second - first << " ms after the last draw";
        }
    }
    EXPECT_GT(skipped, 0) << "no second call was skipped in " << drawn << " tries";
}

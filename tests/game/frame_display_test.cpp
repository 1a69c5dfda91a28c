// A small hand-built level drawn by the game's frame from a fixed camera:
// the sky, lit and shadowed faces in their shading ratios, and water in front
// of a wall. The textures are plain fixtures, so every colour can be predicted.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/math_tables.h"
#include "game/block_editing.h"
#include "game/game.h"
#include "game/level_saving.h"
#include "mesh/block_shapes.h"
#include "render/frame.h"
#include "render/textures.h"
#include "support/gl_window.h"
#include "support/png_fixture.h"
#include "support/process.h"
#include "world/block.h"
#include <GL/glu.h>

namespace {

const float kEye[3] = {8.5f, 5.62f, 14.5f};

// The fixture atlas: every tile white, the water tile half-transparent blue.
void writeResources(const std::string& dir)
{
    std::vector<uint8_t> atlas = Png_solid(256, 256, 255, 255, 255);
    for (int y = 0; y < 16; y++) {
        for (int x = 14 * 16; x < 15 * 16; x++) {
            uint8_t* p = &atlas[(y * 256 + x) * 4];
            p[0] = 0;
            p[1] = 0;
            p[2] = 255;
            p[3] = 128;
        }
    }
    mkdir((dir + "/resources").c_str(), 0755);
    Png_write(dir + "/resources/terrain.png", 256, 256, atlas);
    Png_write(dir + "/resources/rock.png", 16, 16, Png_solid(16, 16, 128, 128, 128));
    Png_write(dir + "/resources/water.png", 16, 16, Png_solid(16, 16, 0, 0, 255, 128));
    Png_write(dir + "/resources/clouds.png", 16, 16, Png_solid(16, 16, 255, 255, 255, 0));  // no clouds
}

void buildScene(Level* level)
{
    Level_init(level, 16, 16, 16);
    auto put = [&](int x, int y, int z, int id) { Level_setTileNotifyNone(level, x, y, z, id); };
    for (int x = 0; x < 16; x++)
        for (int z = 0; z < 16; z++)
            for (int y = 0; y < 3; y++) put(x, y, z, BLOCK_STONE);  // the floor, top at y = 3
    for (int x = 0; x < 16; x++)
        for (int y = 3; y < 10; y++) put(x, y, 3, BLOCK_STONE);  // a wall across the view
    put(4, 3, 9, BLOCK_STONE);                                   // a block in the open
    for (int x = 10; x < 14; x++)
        for (int z = 8; z < 12; z++) put(x, 9, z, BLOCK_STONE);   // a roof...
    put(11, 3, 10, BLOCK_STONE);                                  // ...over a block in shadow
    for (int y = 3; y < 7; y++) put(7, y, 7, BLOCK_STILL_WATER);  // water before the wall
    Level_calcLightDepths(level, 0, 0, 16, 16);
}

// Window pixel (top-left origin) of a world point, seen by the frame's camera.
bool project(float x, float y, float z, int* px, int* py)
{
    double proj[16], mv[16];
    int viewport[4] = {0, 0, 854, 480};
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(70.0, 854.0 / 480.0, 0.05, 512.0);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -0.1f);
    glTranslated(-kEye[0], -kEye[1], -kEye[2]);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glPopMatrix();
    double wx, wy, wz;
    if (!gluProject(x, y, z, mv, proj, viewport, &wx, &wy, &wz)) return false;
    *px = (int)wx;
    *py = 479 - (int)wy;
    return true;
}

GlPixel at(float x, float y, float z)
{
    int px = 0, py = 0;
    EXPECT_TRUE(project(x, y, z, &px, &py));
    return GlWindow_readPixel(px, py);
}

::testing::AssertionResult near(GlPixel p, int r, int g, int b, int tolerance = 4)
{
    if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << p.r << ", " << p.g << ", " << p.b << "), want (" << r << ", "
                                         << g << ", " << b << ")";
}

void placeEye(float x, float y, float z)
{
    Entity_setPos(&game.world.player.e, x, y, z);
    game.world.player.e.xRot = game.world.player.e.yRot = 0.0f;  // straight toward -z
    Entity_beginTick(&game.world.player.e);
}

// The game's state for the scene, textures from a fixture directory.
std::string setUpScene()
{
    std::string dir = Test_tempDir("frame");
    writeResources(dir);
    char cwd[4096];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    Math_initTables();
    BlockTypes_init();
    BlockShapes_install();
    game.window = GlWindow_get();
    Options_setDefaults(&game.options);  // FAR view, no anaglyph
    game.textureTerrain = Textures_get("resources/terrain.png");
    game.textureRock = Textures_get("resources/rock.png");
    game.textureWater = Textures_get("resources/water.png");
    buildScene(&game.world.level);
    Render_init(&game.renderer, nullptr);
    Render_attachLevel(&game.renderer, &game.world.level, game.textureTerrain);
    Player_init(&game.world.player, &game.world);
    placeEye(kEye[0], kEye[1], kEye[2]);
    Game_resetBlockEditing();  // nothing in the hand
    EXPECT_EQ(chdir(cwd), 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_TEXTURE_2D);
    return dir;
}

void tearDownScene()
{
    Render_shutdown(&game.renderer);
    Level_destroy(&game.world.level);
}

}  // namespace

TEST(Frame, HandBuiltSceneFromAFixedCamera)
{
    REQUIRE_GL_WINDOW();
    std::string dir = setUpScene();
    Game_renderFrame(0.0f);  // compiles the one chunk
    Game_renderFrame(0.0f);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(BlockEditing_state()->noHit, 1);  // nothing within reach straight ahead

    // Looking up at the sky plane: the level's sky colour (0x99CCFF), a few per
    // cent of the way to the fog colour at that distance.
    EXPECT_TRUE(near(GlWindow_readPixel(427, 2), 158, 207, 255, 6));

    // A block in the open: top 1.0, the z side 0.8, the x side 0.6.
    EXPECT_TRUE(near(at(4.5f, 4.0f, 9.5f), 255, 255, 255));
    EXPECT_TRUE(near(at(4.5f, 3.5f, 10.0f), 204, 204, 204));
    EXPECT_TRUE(near(at(5.0f, 3.5f, 9.5f), 153, 153, 153));
    // The same faces under the roof, at 0.6 of that.
    EXPECT_TRUE(near(at(11.5f, 4.0f, 10.5f), 153, 153, 153));
    EXPECT_TRUE(near(at(11.5f, 3.5f, 11.0f), 122, 122, 122));
    EXPECT_TRUE(near(at(11.0f, 3.5f, 10.5f), 92, 92, 92));
    // The wall, lit, toward the camera.
    EXPECT_TRUE(near(at(2.5f, 6.0f, 4.0f), 204, 204, 204));
    // Water before the wall: its blue face (0.8 lit) blended half over the wall.
    EXPECT_TRUE(near(at(7.51f, 4.5f, 8.01f), 102, 102, 204));

    // Keep the picture for anyone looking into a failure.
    std::vector<uint8_t> rgba(854 * 480 * 4), flipped(854 * 480 * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 854, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int y = 0; y < 480; y++) memcpy(&flipped[(size_t)y * 854 * 4], &rgba[(size_t)(479 - y) * 854 * 4], 854 * 4);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    Png_write(dir + "/frame.png", 854, 480, flipped);
    tearDownScene();
}

TEST(Frame, FogByViewDistanceAndByWhatTheEyeIsIn)
{
    REQUIRE_GL_WINDOW();
    setUpScene();
    struct Case {
        const char* what;
        int viewDistance;
        int liquid;  // block put at the eye, 0 none
        float fog[3];
        GLint mode;
        float density, end;
    } cases[] = {
        // FAR: 1 - (1/4)^0.25 = 29.3 % of the way from the fog colour (white) to the sky.
        {"far", 0, 0, {1.0f - 0.4f * 0.29289f, 1.0f - 0.2f * 0.29289f, 1.0f}, GL_LINEAR, 0, 512},
        {"tiny: the level's fog colour", 3, 0, {1, 1, 1}, GL_LINEAR, 0, 8},
        {"in water", 0, BLOCK_STILL_WATER, {0.02f, 0.02f, 0.2f}, GL_EXP, 0.1f, 0},
        {"in lava", 0, BLOCK_STILL_LAVA, {0.6f, 0.1f, 0.0f}, GL_EXP, 2.0f, 0},
    };
    const int ex = (int)kEye[0], ey = (int)(kEye[1] + 0.12f), ez = (int)kEye[2];
    for (const Case& c : cases) {
        game.options.viewDistance = c.viewDistance;
        Level_setTileNotifyNone(&game.world.level, ex, ey, ez, c.liquid);
        Game_renderFrame(0.0f);
        EXPECT_NEAR(game.fogRed, c.fog[0], 1e-4) << c.what;
        EXPECT_NEAR(game.fogGreen, c.fog[1], 1e-4) << c.what;
        EXPECT_NEAR(game.fogBlue, c.fog[2], 1e-4) << c.what;
        float clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_NEAR(clear[0], c.fog[0], 1e-4) << c.what;
        EXPECT_NEAR(clear[2], c.fog[2], 1e-4) << c.what;
        GLint mode = 0;
        glGetIntegerv(GL_FOG_MODE, &mode);
        EXPECT_EQ(mode, c.mode) << c.what;
        float value = 0;
        if (c.mode == GL_EXP) {
            glGetFloatv(GL_FOG_DENSITY, &value);
            EXPECT_FLOAT_EQ(value, c.density) << c.what;
        } else {
            glGetFloatv(GL_FOG_END, &value);
            EXPECT_FLOAT_EQ(value, c.end) << c.what;
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    tearDownScene();
}

TEST(Frame, CameraInsideASolidBlockSeesItDarkFromInside)
{
    REQUIRE_GL_WINDOW();
    setUpScene();
    placeEye(2.5f, 6.5f, 3.5f);  // inside the wall, looking toward -z
    Game_renderFrame(0.0f);
    Game_renderFrame(0.0f);
    EXPECT_TRUE(near(GlWindow_readPixel(427, 240), 51, 51, 51));  // 0.2 of the white tile
    tearDownScene();
}

TEST(Frame, NewLevelReplacesLevelRendererAndPlayer)
{
    REQUIRE_GL_WINDOW();
    Math_initTables();
    BlockTypes_init();
    BlockShapes_install();
    game.window = GlWindow_get();
    Options_setDefaults(&game.options);
    Level_init(&game.world.level, 16, 16, 16);
    Render_init(&game.renderer, nullptr);
    Render_attachLevel(&game.renderer, &game.world.level, 0);
    Player_init(&game.world.player, &game.world);
    game.world.player.inventory.slots[0] = BLOCK_STONE;

    // The new level is saved at once as "level.dat" in the working directory: a folder of this test's.
    std::string dir = Test_tempDir("new-level");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Game_newLevel(0);
    for (int i = 0; i < 3000 && access("level.dat", F_OK) != 0; i++) {
        usleep(10000);
        Game_levelSavingTick();
    }
    bool saved = access("level.dat", F_OK) == 0;
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_TRUE(saved) << "the new level was not saved at once";
    EXPECT_EQ(game.world.level.width, 128);
    EXPECT_EQ(game.world.level.height, 128);
    EXPECT_EQ(game.world.level.depth, 64);
    EXPECT_EQ(game.renderer.chunks.chunkCount, 8 * 4 * 8);
    EXPECT_EQ(game.renderer.chunks.dirtyCount, 0);  // compiled behind the progress screen
    for (int i = 0; i < game.renderer.chunks.chunkCount; i++) EXPECT_FALSE(game.renderer.chunks.chunks[i].dirty);
    EXPECT_EQ(game.world.level.renderer, &game.renderer.chunks.listener);
    EXPECT_EQ(game.world.player.e.world, &game.world);
    EXPECT_GT(game.world.player.e.y, 0.0f);
    EXPECT_EQ(game.world.player.inventory.slots[0], -1);
    EXPECT_EQ(game.world.player.inventory.slots[8], BLOCK_TNT);
    EXPECT_EQ(game.world.player.inventory.count[8], 10);
    EXPECT_EQ(game.world.player.e.health, 20);
    Render_shutdown(&game.renderer);
    Level_destroy(&game.world.level);
}

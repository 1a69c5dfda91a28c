// The texture cache, anaglyph reloading and the font's loading, with real
// OpenGL textures.
#include <cstdio>
#include <fstream>

#include "mesh/animated_texture.h"
#include "render/font.h"
#include "render/textures.h"
#include "support/gl_window.h"
#include "support/png_fixture.h"
#include "support/process.h"

namespace {

std::string fixture(const std::string& dir, const char* name, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    std::string path = dir + "/" + name;
    EXPECT_TRUE(Png_write(path, w, h, Png_solid(w, h, r, g, b)));
    return path;
}

}  // namespace

TEST(Textures, SamePathLoadsOnceAndCaches)
{
    REQUIRE_GL_WINDOW();
    std::string dir = Test_tempDir("textures");
    std::string a = fixture(dir, "a.png", 4, 2, 10, 20, 30);
    std::string b = fixture(dir, "b.png", 2, 2, 1, 2, 3);
    int before = Textures_cache()->entryCount;
    uint32_t ida = Textures_get(a.c_str());
    ASSERT_NE(ida, 0u);
    EXPECT_EQ(Textures_get(a.c_str()), ida);
    uint32_t idb = Textures_get(b.c_str());
    EXPECT_NE(idb, ida);
    EXPECT_EQ(Textures_cache()->entryCount, before + 2);

    // The image arrived whole, nearest-filtered.
    int w = 0, h = 0;
    std::vector<uint8_t> px = GlWindow_texturePixels(ida, &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(px[0], 10);
    EXPECT_EQ(px[2], 30);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);

    // Removing the file no longer matters: the cached id comes back.
    std::remove(a.c_str());
    EXPECT_EQ(Textures_get(a.c_str()), ida);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(Textures, MissingOrBrokenImageReportsAndIsNotCached)
{
    REQUIRE_GL_WINDOW();
    std::string dir = Test_tempDir("textures-missing");
    std::string path = dir + "/later.png";
    std::string junk = dir + "/junk.png";
    std::ofstream(junk) << "not a picture";
    int before = Textures_cache()->entryCount;

    testing::internal::CaptureStderr();
    EXPECT_EQ(Textures_get(path.c_str()), 0u);
    EXPECT_EQ(Textures_get(junk.c_str()), 0u);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to load texture " + path + "\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Failed to load texture " + junk + "\n"), std::string::npos) << err;
    EXPECT_EQ(Textures_cache()->entryCount, before);

    // Nothing was remembered, so once the file exists the next call loads it.
    fixture(dir, "later.png", 2, 2, 5, 5, 5);
    EXPECT_NE(Textures_get(path.c_str()), 0u);
    EXPECT_EQ(Textures_cache()->entryCount, before + 1);
}

TEST(Textures, AnaglyphTogglesReloadFromTheFiles)
{
    REQUIRE_GL_WINDOW();
    std::string dir = Test_tempDir("textures-anaglyph");
    std::string path = fixture(dir, "c.png", 2, 2, 200, 100, 50);
    uint32_t id = Textures_get(path.c_str());
    ASSERT_NE(id, 0u);

    Textures_setAnaglyph(true);
    EXPECT_TRUE(Textures_isAnaglyph());
    std::vector<uint8_t> px = GlWindow_texturePixels(id);
    EXPECT_EQ(px[0], (200 * 30 + 100 * 59 + 50 * 11) / 100);
    EXPECT_EQ(px[1], (200 * 30 + 100 * 70) / 100);
    EXPECT_EQ(px[2], (200 * 30 + 50 * 70) / 100);
    EXPECT_EQ(px[3], 255);

    // Setting the same value again reloads nothing: a changed file stays unseen.
    fixture(dir, "c.png", 2, 2, 0, 0, 255);
    Textures_setAnaglyph(true);
    EXPECT_EQ(GlWindow_texturePixels(id)[0], (200 * 30 + 100 * 59 + 50 * 11) / 100);

    // Switching back decodes the file again (not an inverse conversion): the new content shows.
    Textures_setAnaglyph(false);
    px = GlWindow_texturePixels(id);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[2], 255);
}

TEST(FontLoading, MeasuresAndUploadsOrReportsFailure)
{
    REQUIRE_GL_WINDOW();
    std::string dir = Test_tempDir("font");
    std::vector<uint8_t> img(128 * 128 * 4, 0);
    for (int x = 0; x < 3; x++) {  // glyph 'A' (65: column 1, row 4) three columns wide
        uint8_t* p = &img[((4 * 8 + 2) * 128 + 8 + x) * 4];
        p[0] = p[1] = p[2] = p[3] = 255;
    }
    std::string path = dir + "/default.png";
    ASSERT_TRUE(Png_write(path, 128, 128, img));
    Font font;
    Font_init(&font, path.c_str());
    EXPECT_EQ(font.charWidths['A'], 4);
    EXPECT_EQ(font.charWidths[' '], 4);
    EXPECT_NE(font.textureId, 0u);
    EXPECT_EQ(font.textureId, Textures_get(path.c_str()));

    std::string missing = dir + "/none.png";
    testing::internal::CaptureStderr();
    Font_init(&font, missing.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Font_init: failed to load " + missing + "\n");
    EXPECT_EQ(font.textureId, 0u);
    EXPECT_EQ(Font_width(&font, "a b"), 0);
}

TEST(Textures, AnimatedTilesWriteOnlyWhereTheAtlasHasThem)
{
    REQUIRE_GL_WINDOW();
    std::string dir = Test_tempDir("atlas");
    // The real atlas takes the lava tile (30: row 1, column 14); a user's
    // 64 x 64 atlas has no such tile, and no terrain image at all has none either.
    uint32_t full = Textures_get(fixture(dir, "full.png", 256, 256, 0, 0, 0).c_str());
    uint32_t small = Textures_get(fixture(dir, "small.png", 64, 64, 0, 0, 0).c_str());
    AnimatedTexture lava;
    LavaTexture_init(&lava, 30);
    AnimatedTexture* list[] = {&lava};
    for (uint32_t atlas : {small, 0u, full}) {
        AnimatedTextures_tick(list, 1, atlas, false);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "atlas " << atlas;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> px = GlWindow_texturePixels(full, &w, &h);
    const uint8_t* tile = &px[((size_t)16 * w + 14 * 16) * 4];
    EXPECT_GT(tile[0], 0) << "the lava tile reached the full atlas";
}

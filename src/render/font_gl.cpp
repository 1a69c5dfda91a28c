// Loading the font image and drawing text with it.
#include "render/font.h"

#include <cstdio>
#include <cstring>

#include <GL/glew.h>

#include "mesh/image.h"
#include "platform/file.h"
#include "mesh/tessellator.h"
#include "platform/resource_files.h"
#include "render/textures.h"

// Fills a Font from an image file or from embedded bytes, and draws text with it through a
// Tessellator. Both loaders clear the font, decode the pixels, measure the glyphs and set
// textureId last. A failed decode leaves textureId at 0, which drawPass takes as nothing to draw,
// so text appears only after a successful load.
void Font_init(Font* font, const char* path)
{
    memset(font, 0, sizeof *font);
    char found[512];
    FILE* f = File_open(Resources_path(path, found, sizeof found), "rb");
    uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    if (f) {
        pixels = Image_decode(f, &w, &h);
        fclose(f);
    }
    if (!pixels) {
        fprintf(stderr, "Font_init: failed to load %s\n", path);
        return;
    }
    Font_measure(font, pixels, w, h);
    // The texture is asked for by path; the pixels decoded above serve only the measuring and are
    // freed here.
    font->textureId = Textures_get(path);
    Image_free(pixels);
}

extern const unsigned char kEmbeddedFont[];
extern const size_t kEmbeddedFont_size;

void Font_initBuiltIn(Font* font)
{
    memset(font, 0, sizeof *font);
    int w = 0, h = 0;
    uint8_t* pixels = Image_decodeMemory(kEmbeddedFont, kEmbeddedFont_size, &w, &h);
    if (!pixels) return;
    Font_measure(font, pixels, w, h);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Only level 0 is uploaded, and GL's default minifying filter wants mipmaps, so without this
    // the texture would count as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    Image_free(pixels);
    font->textureId = id;
}

static void drawPass(Font* font, Tessellator* t, const char* text, int x, int y, uint32_t colour, bool darken)
{
    if (!text || !text[0] || font->textureId == 0) return;
    glBindTexture(GL_TEXTURE_2D, font->textureId);
    Tessellator_begin(t);
    Font_record(font, t, text, x, y, colour, darken, Textures_isAnaglyph());
    Tessellator_end(t);
}

void Font_draw(Font* font, Tessellator* t, const char* text, int x, int y, uint32_t colour)
{
    drawPass(font, t, text, x, y, colour, false);
}

void Font_drawShadow(Font* font, Tessellator* t, const char* text, int x, int y, uint32_t colour)
{
    drawPass(font, t, text, x + 1, y + 1, colour, true);
    drawPass(font, t, text, x, y, colour, false);
}

// Texture cache and upload, and the per-tick copy of the animated tiles into
// the terrain atlas.
#include "render/textures.h"

#include <cstdio>
#include <cstring>

#include <GL/glew.h>

#include "mesh/anaglyph.h"
#include "mesh/animated_texture.h"
#include "mesh/image.h"
#include "platform/file.h"
#include "platform/resource_files.h"

static TextureCache cache;

bool Textures_loadInto(const char* path, uint32_t id, int* outW, int* outH)
{
    char found[512];
    FILE* f = File_open(Resources_path(path, found, sizeof found), "rb");
    if (!f) {
        fprintf(stderr, "Failed to load texture %s\n", path);
        return false;
    }
    int w = 0, h = 0;
    uint8_t* pixels = Image_decode(f, &w, &h);
    fclose(f);
    if (!pixels) {
        fprintf(stderr, "Failed to load texture %s\n", path);
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (cache.anaglyph) {
        size_t n = (size_t)w * (size_t)h;
        for (size_t i = 0; i < n; i++) {
            uint8_t* p = &pixels[i * 4];
            int r = p[0], g = p[1], b = p[2];
            Anaglyph_convert(&r, &g, &b);
            p[0] = (uint8_t)r;
            p[1] = (uint8_t)g;
            p[2] = (uint8_t)b;
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    Image_free(pixels);
    if (outW) *outW = w;
    if (outH) *outH = h;
    return true;
}

uint32_t Textures_get(const char* path)
{
    for (int i = 0; i < cache.entryCount; i++) {
        if (strcmp(cache.entries[i].imagePath, path) == 0) return cache.entries[i].glTexture;
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    if (id == 0) {
        fprintf(stderr, "Failed to generate texture id\n");
        return 0;
    }
    int w = 0, h = 0;
    if (!Textures_loadInto(path, id, &w, &h)) return 0;
    if (cache.entryCount < TEXTURE_CACHE_CAPACITY) {
        // A full cache still hands out the texture; it is just not remembered.
        TextureCacheEntry* e = &cache.entries[cache.entryCount++];
        snprintf(e->imagePath, sizeof e->imagePath, "%s", path);
        e->glTexture = id;
        e->width = w;
        e->height = h;
    }
    return id;
}

void Textures_setAnaglyph(bool flag)
{
    if ((cache.anaglyph != 0) == flag) return;
    cache.anaglyph = flag ? 1 : 0;
    // Decoding again restores the true colours exactly; converting back could not.
    for (int i = 0; i < cache.entryCount; i++) {
        TextureCacheEntry* e = &cache.entries[i];
        Textures_loadInto(e->imagePath, e->glTexture, &e->width, &e->height);
    }
}

bool Textures_size(uint32_t id, int* w, int* h)
{
    for (int i = 0; i < cache.entryCount; i++) {
        if (cache.entries[i].glTexture == id) {
            *w = cache.entries[i].width;
            *h = cache.entries[i].height;
            return true;
        }
    }
    return false;
}

bool Textures_isAnaglyph()
{
    return cache.anaglyph != 0;
}

void Textures_releaseAll()
{
    for (int i = 0; i < cache.entryCount; i++) {
        GLuint id = cache.entries[i].glTexture;
        glDeleteTextures(1, &id);
    }
    cache.entryCount = 0;
}

const TextureCache* Textures_cache()
{
    return &cache;
}

void AnimatedTextures_tick(AnimatedTexture* const* list, int count, uint32_t terrainTexture, bool anaglyph)
{
    glBindTexture(GL_TEXTURE_2D, terrainTexture);
    // A tile is only written where the atlas has it: without a terrain image
    // (texture 0), or with a user's image too small to hold the tile, the
    // upload would be a GL error, and that ends the game.
    int atlasW = 0, atlasH = 0;
    if (terrainTexture != 0 && !Textures_size(terrainTexture, &atlasW, &atlasH)) atlasW = atlasH = 256;
    for (int i = 0; i < count; i++) {
        AnimatedTexture* t = list[i];
        t->anaglyph = anaglyph ? 1 : 0;
        AnimatedTexture_update(t);
        int tx = (t->tileIndex % 16) * 16, ty = (t->tileIndex / 16) * 16;
        if (tx + 16 > atlasW || ty + 16 > atlasH) continue;
        glTexSubImage2D(GL_TEXTURE_2D, 0, tx, ty, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels);
    }
}

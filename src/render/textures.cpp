// Texture cache and upload, and the per-tick copy of the animated tiles into
// the terrain atlas.
#include "render/textures.h"

#include <cstdio>
#include <cstring>

#include <GL/glew.h>

#include "render/anaglyph.h"
#include "render/animated_texture.h"
#include "render/image.h"

static TextureCache cache;

bool Textures_loadInto(const char* path, uint32_t id)
{
    FILE* f = fopen(path, "rb");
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
    if (!Textures_loadInto(path, id)) return 0;
    if (cache.entryCount < TEXTURE_CACHE_CAPACITY) {
        // A full cache still hands out the texture; it is just not remembered.
        TextureCacheEntry* e = &cache.entries[cache.entryCount++];
        snprintf(e->imagePath, sizeof e->imagePath, "%s", path);
        e->glTexture = id;
    }
    return id;
}

void Textures_setAnaglyph(bool flag)
{
    if ((cache.anaglyph != 0) == flag) return;
    cache.anaglyph = flag ? 1 : 0;
    // Decoding again restores the true colours exactly; converting back could not.
    for (int i = 0; i < cache.entryCount; i++) {
        Textures_loadInto(cache.entries[i].imagePath, cache.entries[i].glTexture);
    }
}

bool Textures_isAnaglyph()
{
    return cache.anaglyph != 0;
}

const TextureCache* Textures_cache()
{
    return &cache;
}

void AnimatedTextures_tick(AnimatedTexture* const* list, int count, uint32_t terrainTexture, bool anaglyph)
{
    glBindTexture(GL_TEXTURE_2D, terrainTexture);
    for (int i = 0; i < count; i++) {
        AnimatedTexture* t = list[i];
        t->anaglyph = anaglyph ? 1 : 0;
        AnimatedTexture_update(t);
        // Without a terrain image there is no atlas to write into (texture 0
        // holds no image, and the upload would be a GL error that ends the game).
        if (terrainTexture == 0) continue;
        glTexSubImage2D(GL_TEXTURE_2D, 0, (t->tileIndex % 16) * 16, (t->tileIndex / 16) * 16, 16, 16,
                        GL_RGBA, GL_UNSIGNED_BYTE, t->pixels);
    }
}

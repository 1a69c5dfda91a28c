// The texture cache: every image under resources/ is loaded once by path and
// kept until the game shuts down, with nearest filtering and optional anaglyph colours.
#pragma once
#include <cstdint>

enum { TEXTURE_CACHE_CAPACITY = 64, TEXTURE_PATH_CAPACITY = 128 };

struct TextureCacheEntry {
    char imagePath[TEXTURE_PATH_CAPACITY];
    uint32_t glTexture;
    int32_t width, height;  // of the image last loaded
};

struct TextureCache {
    TextureCacheEntry entries[TEXTURE_CACHE_CAPACITY];
    int32_t entryCount;
    uint8_t anaglyph;
};

// The cached id of path, or a newly loaded texture; 0 when the image cannot
// be loaded (nothing is cached then, so the next call tries again).
uint32_t Textures_get(const char* path);
// Decodes path and uploads it into texture id; false (and a line on standard
// error) when the file is missing or not an image. The image's size goes to
// *w and *h when they are given.
bool Textures_loadInto(const char* path, uint32_t id, int* w = nullptr, int* h = nullptr);
// Size of a cached texture's image; false when id is not in the cache.
bool Textures_size(uint32_t id, int* w, int* h);
// Switches the anaglyph colours; a change reloads every cached image.
void Textures_setAnaglyph(bool flag);
bool Textures_isAnaglyph();
// Deletes every cached texture and empties the cache (at shutdown, while the
// context is still current).
void Textures_releaseAll();
// Read-only view of the cache (tests).
const TextureCache* Textures_cache();

struct AnimatedTexture;
// Copies the anaglyph option into each texture, steps it and uploads its
// pixels into the terrain atlas (the game tick calls it).
void AnimatedTextures_tick(AnimatedTexture* const* list, int count, uint32_t terrainTexture, bool anaglyph);

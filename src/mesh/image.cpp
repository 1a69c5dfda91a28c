// The one place stb_image is compiled; its functions stay private to this file.
#include "mesh/image.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Decodes PNG data from a file or from memory into RGBA rows and releases the result. Failure
// returns null with both sizes at zero. The file stays open and remains the caller's to close.
uint8_t* Image_decode(FILE* file, int* width, int* height)
{
    int channels = 0;
    *width = 0;
    *height = 0;
    uint8_t* pixels = stbi_load_from_file(file, width, height, &channels, 4);
    // The decoder may have stored the sizes before failing, so they are cleared again.
    if (!pixels) {
        *width = 0;
        *height = 0;
    }
    return pixels;
}

uint8_t* Image_decodeMemory(const uint8_t* bytes, size_t size, int* width, int* height)
{
    int channels = 0;
    *width = 0;
    *height = 0;
    // The decoder takes an int length, so a larger size is refused before the cast could wrap it.
    uint8_t* pixels = size <= 0x7fffffff ? stbi_load_from_memory(bytes, (int)size, width, height, &channels, 4) : nullptr;
    if (!pixels) {
        *width = 0;
        *height = 0;
    }
    return pixels;
}

void Image_free(uint8_t* pixels)
{
    stbi_image_free(pixels);
}

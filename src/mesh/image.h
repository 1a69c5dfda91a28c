// PNG decoding to 8-bit RGBA (stb_image), shared by the texture cache and the font.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Decodes an open file, forcing four channels; null when it is not an image.
// Free the pixels with Image_free.
uint8_t* Image_decode(FILE* file, int* width, int* height);
// The same for a PNG held in memory.
uint8_t* Image_decodeMemory(const uint8_t* bytes, size_t size, int* width, int* height);
void Image_free(uint8_t* pixels);

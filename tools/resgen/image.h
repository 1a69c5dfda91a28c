// RGBA images for the resource generator: pixels, colour arithmetic, PNG output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row by row, r g b a
};

Image Image_make(int width, int height);
Rgba Image_get(const Image& img, int x, int y);
void Image_set(Image& img, int x, int y, Rgba c);  // ignores pixels outside
void Image_fill(Image& img, int x, int y, int w, int h, Rgba c);
// Blends c over the pixel with c's alpha.
void Image_blend(Image& img, int x, int y, Rgba c);
void Image_copy(Image& dst, int dx, int dy, const Image& src, int sx, int sy, int w, int h);
// Nearest-neighbour enlargement of a region of src, drawn with alpha over dst.
void Image_blitScaled(Image& dst, int dx, int dy, const Image& src, int sx, int sy, int w, int h, int scale);
bool Image_writePng(const Image& img, const std::string& path);

Rgba Rgb(int r, int g, int b, int a = 255);
Rgba Rgba_hex(uint32_t rgb);  // 0xRRGGBB, opaque
Rgba Rgba_mix(Rgba a, Rgba b, double t);
// Multiplies the colour channels by f (alpha kept), clamped.
Rgba Rgba_scale(Rgba c, double f);
// Colour from hue (0..1), saturation and value.
Rgba Rgba_hsv(double h, double s, double v);

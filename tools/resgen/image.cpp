// RGBA images for the resource generator: pixels, colour arithmetic, PNG output.
#include "image.h"

#include <cstdio>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

// Stores images as flat rows of four bytes a pixel and does the pixel access, blending, colour
// arithmetic and PNG output on them. Image_get and Image_set hold the bounds checks, and the area
// functions go through them, so areas may hang over the edges. Results computed as doubles are
// rounded and limited by clampByte before they become channels.
static int clampByte(double v)
{
    // Written as a negation so that NaN also gives 0, since comparing NaN is false.
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return (int)(v + 0.5);
}

Image Image_make(int width, int height)
{
    Image img;
    img.width = width;
    img.height = height;
    // The cast comes first so the product is computed in size_t, not int. Zero bytes mean
    // transparent black.
    img.pixels.assign((size_t)width * height * 4, 0);
    return img;
}

Rgba Image_get(const Image& img, int x, int y)
{
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return Rgba{};
    const uint8_t* p = &img.pixels[((size_t)y * img.width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

void Image_set(Image& img, int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    uint8_t* p = &img.pixels[((size_t)y * img.width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Image_fill(Image& img, int x, int y, int w, int h, Rgba c)
{
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) Image_set(img, i, j, c);
}

void Image_blend(Image& img, int x, int y, Rgba c)
{
    if (c.a == 255) {
        Image_set(img, x, y, c);
        return;
    }
    // Returning here also keeps oa above zero for the division below.
    if (c.a == 0) return;
    Rgba d = Image_get(img, x, y);
    double sa = c.a / 255.0, da = d.a / 255.0;
    double oa = sa + da * (1 - sa);
    // Colours are stored without their alpha multiplied in, so the weighted sum is divided by oa.
    // White at alpha 128 over opaque black gives 128.
    auto ch = [&](int s, int t) { return clampByte((s * sa + t * da * (1 - sa)) / oa); };
    Image_set(img, x, y, Rgb(ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), clampByte(oa * 255)));
}

void Image_copy(Image& dst, int dx, int dy, const Image& src, int sx, int sy, int w, int h)
{
    // Alpha is copied too, so clear source pixels erase the destination.
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) Image_set(dst, dx + i, dy + j, Image_get(src, sx + i, sy + j));
}

void Image_blitScaled(Image& dst, int dx, int dy, const Image& src, int sx, int sy, int w, int h, int scale)
{
    for (int j = 0; j < h * scale; j++)
        for (int i = 0; i < w * scale; i++)
            Image_blend(dst, dx + i, dy + j, Image_get(src, sx + i / scale, sy + j / scale));
}

bool Image_writePng(const Image& img, const std::string& path)
{
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png(path.c_str(), img.width, img.height, 4, img.pixels.data(), img.width * 4)) {
        fprintf(stderr, "stonewick-resgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

Rgba Rgb(int r, int g, int b, int a)
{
    return Rgba{(uint8_t)clampByte(r), (uint8_t)clampByte(g), (uint8_t)clampByte(b), (uint8_t)clampByte(a)};
}

Rgba Rgba_hex(uint32_t rgb)
{
    return Rgba{(uint8_t)(rgb >> 16), (uint8_t)(rgb >> 8), (uint8_t)rgb, 255};
}

Rgba Rgba_mix(Rgba a, Rgba b, double t)
{
    // A t outside 0..1 extrapolates before the clamp.
    auto m = [t](int x, int y) { return clampByte(x + (y - x) * t); };
    return Rgba{(uint8_t)m(a.r, b.r), (uint8_t)m(a.g, b.g), (uint8_t)m(a.b, b.b), (uint8_t)m(a.a, b.a)};
}

Rgba Rgba_scale(Rgba c, double f)
{
    return Rgba{(uint8_t)clampByte(c.r * f), (uint8_t)clampByte(c.g * f), (uint8_t)clampByte(c.b * f), c.a};
}

Rgba Rgba_hsv(double h, double s, double v)
{
    h = (h - (int)h) * 6;
    // Hue wraps: -0.25 becomes -1.5, then 4.5, the same as 0.75.
    if (h < 0) h += 6;
    int i = (int)h;
    double f = h - i;
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r, g, b;
    // Adding 6 to a tiny negative hue can round to exactly 6, which the remainder turns back into
    // case 0.
    switch (i % 6) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    return Rgb(clampByte(r * 255), clampByte(g * 255), clampByte(b * 255));
}

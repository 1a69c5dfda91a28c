// The program's icon for the desktop menu: a grass block seen from above at an
// angle, its faces taken from the terrain atlas and shaded as the game shades them.
#include <cmath>

#include "resgen.h"

namespace {

struct Face {
    double ox, oy;   // where texel (0, 0) lands
    double ux, uy;   // screen step for one texel along u
    double vx, vy;   // and along v
    int tile;        // terrain atlas tile
    double shade;
};

// Draws the texels of one face whose centres fall on each pixel.
void drawFace(Image& icon, const Image& terrain, const Face& f)
{
    double det = f.ux * f.vy - f.uy * f.vx;
    for (int y = 0; y < icon.height; y++)
        for (int x = 0; x < icon.width; x++) {
            double px = x + 0.5 - f.ox, py = y + 0.5 - f.oy;
            double u = (px * f.vy - py * f.vx) / det;
            double v = (f.ux * py - f.uy * px) / det;
            if (u < 0 || v < 0 || u >= 16 || v >= 16) continue;
            int tx = (f.tile % 16) * 16 + (int)std::floor(u), ty = (f.tile / 16) * 16 + (int)std::floor(v);
            Rgba c = Image_get(terrain, tx, ty);
            if (c.a == 0) continue;
            Image_set(icon, x, y, Rgba_scale(c, f.shade));
        }
}

}  // namespace

Image Icon_draw(const Image& terrain)
{
    Image icon = Image_make(64, 64);
    // Top rhombus from (32, 4); the two sides hang 28 pixels below its lower edges.
    const double half = 28.0 / 16.0, quarter = 14.0 / 16.0, drop = 28.0 / 16.0;
    drawFace(icon, terrain, Face{32, 4, half, quarter, -half, quarter, 0, 1.0});
    drawFace(icon, terrain, Face{4, 18, half, quarter, 0, drop, 3, 0.8});
    drawFace(icon, terrain, Face{32, 32, half, -quarter, 0, drop, 3, 0.6});
    return icon;
}

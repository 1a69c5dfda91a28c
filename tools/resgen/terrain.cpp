// The terrain atlas: every block tile, drawn from seeded noise and hand-placed
// patterns, 16 x 16 tiles of 16 x 16 pixels (tile t at column t % 16, row t / 16).
#include <algorithm>
#include <cmath>
#include <functional>

#include "resgen.h"
#include "synth_math.h"

namespace {

// The & 15 masks, the period of 16 in the noise calls and the hand-placed patterns are all written
// for this size, so T cannot change on its own.
constexpr int T = 16;

// Tile indices the block table names.
enum : int {
    kGrassTop = 0,
    kStone = 1,
    kDirt = 2,
    kGrassSide = 3,
    kPlanks = 4,
    kSlabSide = 5,
    kSlabTop = 6,
    kBricks = 7,
    kTntSide = 8,
    kTntTop = 9,
    kTntBottom = 10,
    kFlower2 = 12,
    kFlower1 = 13,
    kWater = 14,
    kSapling = 15,
    kRubble = 16,
    kBaseRock = 17,
    kSand = 18,
    kGravel = 19,
    kLogSide = 20,
    kLogTop = 21,
    kLeaves = 22,
    kMetal2Top = 23,
    kMetal1Top = 24,
    kMushroom2 = 28,
    kMushroom1 = 29,
    kLava = 30,
    kOre1 = 32,
    kOre2 = 33,
    kOre3 = 34,
    kShelf = 35,
    kMossy = 36,
    kHard = 37,
    kMetal2Side = 39,
    kMetal1Side = 40,
    kSponge = 48,
    kGlass = 49,
    kMetal2Bottom = 55,
    kMetal1Bottom = 56,
    // First of sixteen consecutive tiles, 64 to 79, which fill row 4 of the atlas; drawCloth adds
    // the colour number to it.
    kCloth = 64,
    // First of ten consecutive tiles, 240 to 249, one per crack stage; drawCracks adds the stage
    // number to it.
    kCrack = 240,
};

// Ordered dither matrix holding each of 0 to 15 once. ramp indexes it with y & 3 and x & 3, so the
// pattern repeats four times across a tile and lines up at its edges.
const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct Atlas {
    Image img;
};

// Writes one pixel in tile coordinates. Anything outside the tile is dropped, so a shape that
// overruns its edge cannot spill into the neighbouring tile. For example tile 21 at (3, 2) lands
// on atlas pixel (83, 18). The tile index itself is not checked.
void put(Atlas& a, int tile, int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= T || y >= T) return;
    Image_set(a.img, (tile % 16) * T + x, (tile / 16) * T + y, c);
}

// Unlike put, this wraps: x = -1 reads column 15 and x = 16 reads column 0 of the same tile.
Rgba get(const Atlas& a, int tile, int x, int y)
{
    return Image_get(a.img, (tile % 16) * T + (x & 15), (tile / 16) * T + (y & 15));
}

// Copies the pixels as they stand at the time of the call, so the source tile has to be drawn
// first.
void copyTile(Atlas& a, int from, int to)
{
    for (int y = 0; y < T; y++)
        for (int x = 0; x < T; x++) put(a, to, x, y, get(a, from, x, y));
}

// Picks a palette entry for v in 0..1 with a little ordered dither, so that smooth
// noise turns into crisp pixel clusters.
Rgba ramp(const std::vector<Rgba>& pal, double v, int x, int y, double dither = 0.5)
{
    // Once multiplied by the palette size below, the offset is a fraction of one palette step:
    // with dither 0.5 it runs from -0.235 to +0.234. With six colours and v = 0.5, a cell of 0
    // gives 2.765 and picks entry 2, while a cell of 15 gives 3.234 and picks entry 3.
    double d = (kBayer[y & 3][x & 3] / 16.0 - 0.47) * dither / pal.size();
    int i = Sm_floor((v + d) * pal.size());
    // Callers add highlights and shadows freely, so v may leave 0..1. Even v = 0.0 can give
    // floor(-0.09) = -1, and v = 1 can reach the entry past the end. The palette must not be
    // empty.
    if (i < 0) i = 0;
    if (i >= (int)pal.size()) i = (int)pal.size() - 1;
    return pal[i];
}

// Calls f for every pixel, row by row, and replaces what was there, so details laid over a painted
// tile have to come after it. f is not kept past the call, which is why the lambdas can capture
// locals by reference.
void paint(Atlas& a, int tile, const std::function<Rgba(int, int)>& f)
{
    for (int y = 0; y < T; y++)
        for (int x = 0; x < T; x++) put(a, tile, x, y, f(x, y));
}

std::vector<Rgba> hexes(std::initializer_list<uint32_t> list)
{
    std::vector<Rgba> out;
    for (uint32_t h : list) out.push_back(Rgba_hex(h));
    return out;
}

// One repeatable value per pixel and seed. The wrap lets callers look at a neighbour past the
// edge: y + 1 on row 15 reads row 0. Different seeds keep the uses of it apart.
double grain(int x, int y, uint32_t seed)
{
    return Hash_unit(x & 15, y & 15, seed);
}

// ---- Ground -------------------------------------------------------------------

const std::vector<Rgba> kGrassPal = hexes({0x3b6e24, 0x467f2b, 0x528f32, 0x5e9e39, 0x6aad41, 0x7cbf4c});
// Palettes handed to ramp are listed dark to light, because a higher v picks a later entry;
// another order would turn highlights into shadows.
const std::vector<Rgba> kDirtPal = hexes({0x553824, 0x64432a, 0x734f31, 0x835c39, 0x936a43, 0xa27a50});
const std::vector<Rgba> kStonePal = hexes({0x5f5f62, 0x6d6d70, 0x7b7b7e, 0x88888b, 0x959598, 0xa3a3a6});

// Shared by the top of the grass and the turf on its side, so both have the same texture. The
// weights add up to one.
double grassValue(int x, int y)
{
    return Noise_fbm(x, y, 8, 16, 11) * 0.55 + grain(x, y, 12) * 0.45;
}

// A pixel is lightened only when its own grain is above 0.9 and the grain below it is under 0.5,
// so no lightened pixel sits directly on top of another.
void drawGrassTop(Atlas& a)
{
    paint(a, kGrassTop, [](int x, int y) {
        double v = grassValue(x, y);
        // Short lighter blades here and there.
        if (grain(x, y, 13) > 0.9 && grain(x, y + 1, 13) < 0.5) v += 0.2;
        return ramp(kGrassPal, v, x, y);
    });
}

double dirtValue(int x, int y)
{
    return Noise_fbm(x, y, 8, 16, 21) * 0.5 + grain(x, y, 22) * 0.5;
}

// Draws both the plain dirt tile and the base of the grass side. The generator restarts from the
// same seed on each call, so the pebbles fall in the same places on both tiles.
void drawDirt(Atlas& a, int tile)
{
    paint(a, tile, [](int x, int y) {
        double v = dirtValue(x, y);
        return ramp(kDirtPal, v * 0.95, x, y);
    });
    // A few pebbles: a light pixel with a dark one beneath.
    Rng r = Rng_make(23);
    for (int i = 0; i < 5; i++) {
        int x = Rng_int(r, 16), y = Rng_int(r, 16);
        put(a, tile, x, y, Rgba_hex(0x9a8a78));
        // The mask carries a pebble at the edge round to the opposite side, where put alone would
        // cut it off. The dark pixel below is handled likewise.
        put(a, tile, (x + 1) & 15, y, Rgba_hex(0x857562));
        put(a, tile, x, (y + 1) & 15, Rgba_hex(0x4a3120));
    }
}

void drawGrassSide(Atlas& a)
{
    // The dirt has to be down first: the turf covers its upper rows, and the shadow is made by
    // reading back the dirt pixel just under the turf and darkening it.
    drawDirt(a, kGrassSide);
    for (int x = 0; x < T; x++) {
        double h = grain(x, 0, 31);
        // Turf depth for this column. h = 0.85 gives 3 + 1 + 1 = 5, and in columns 2, 7 and 12 the
        // next line makes it 6, so turf fills rows 0 to 5 and the shadow falls on row 6. The
        // greatest depth is 7, which keeps the shadow inside the tile.
        int depth = 3 + (h > 0.45 ? 1 : 0) + (h > 0.8 ? 1 : 0) + (h > 0.95 ? 1 : 0);
        if (x % 5 == 2 && h > 0.3) depth += 1;
        for (int y = 0; y < depth; y++) {
            // Samples the grass five rows further down, then lightens the top row and darkens the
            // lowest one. The depth is at least 3, so these two rows are always different.
            double v = grassValue(x, y + 5) * 0.9 + (y == 0 ? 0.15 : 0) - (y == depth - 1 ? 0.12 : 0);
            put(a, kGrassSide, x, y, ramp(kGrassPal, v, x, y));
        }
        // The shadow of the turf on the dirt below it.
        put(a, kGrassSide, x, depth, Rgba_scale(get(a, kGrassSide, x, depth), 0.78));
    }
}

// Each cell gets one of seven base tones from its id, and grain and smooth noise break it up. A
// small d2 - d1 marks the border between two cells; the 0.25 taken off there is one and a half
// steps of the six-colour palette.
double stoneValue(int x, int y)
{
    // Patches of lighter and darker rock, grainy, with faint fractures between them.
    CellHit c = Noise_cells(x + 0.5, y + 0.5, 4, 16, 41);
    double v = (c.id % 7) / 7.0 * 0.35 + grain(x, y, 43) * 0.4 + Noise_fbm(x, y, 8, 16, 42) * 0.25;
    if (c.d2 - c.d1 < 0.8) v -= 0.25;
    return v;
}

void drawStone(Atlas& a)
{
    paint(a, kStone, [](int x, int y) { return ramp(kStonePal, stoneValue(x, y) + 0.05, x, y); });
}

// Rounded stones in mortar; mossTile > 0 grows moss over it.
void drawCobbles(Atlas& a, int tile, uint32_t seed, bool moss)
{
    // The cell layout depends only on seed, so the plain and the mossy tile, both drawn with 231,
    // show the same stones. The offsets added to seed keep the grain and the moss noise
    // independent of the layout.
    const std::vector<Rgba> pal = hexes({0x4e4e50, 0x606062, 0x727274, 0x848486, 0x969698, 0xa9a9ab});
    const std::vector<Rgba> mossPal = hexes({0x3c5a22, 0x4a6d2a, 0x598233, 0x6a963d});
    paint(a, tile, [&](int x, int y) {
        CellHit c = Noise_cells(x + 0.5, y + 0.5, 3, 16, seed);
        double edge = c.d2 - c.d1;
        // Mortar returns before any shading or moss, so moss grows on the stones and leaves the
        // joints visible.
        if (edge < 0.85) return Rgba_hex(0x3a3a3c);
        double base = 0.3 + (c.id % 5) * 0.08;
        // Light from the top left: compare with the stone's value one pixel up-left.
        CellHit up = Noise_cells(x - 0.5, y - 0.5, 3, 16, seed);
        // These two samples are the centres of the pixels diagonally up-left and down-right. A
        // different id up-left means this pixel is on the lit rim of its stone, a different id
        // down-right means the shaded rim. A pixel on both rims nearly cancels out at +0.02.
        CellHit dn = Noise_cells(x + 1.5, y + 1.5, 3, 16, seed);
        double shade = 0;
        if (up.id != c.id) shade += 0.22;
        if (dn.id != c.id) shade -= 0.2;
        // The edge term brightens a stone towards its middle and stops growing at edge = 1.2,
        // where it reaches 0.2. Next to the mortar, at 0.85, it is about 0.14.
        double v = base + shade + Sm_clamp(edge / 6, 0, 0.2) + (grain(x, y, seed + 3) - 0.5) * 0.2;
        if (moss) {
            double m = Noise_fbm(x, y, 8, 16, seed + 9) + (grain(x, y, seed + 4) - 0.5) * 0.25;
            // Moss starts at 0.56 and gets lighter with m: m = 0.66 gives 0.3, before shade and
            // dither. Adding shade keeps the rims of the stones readable through the moss.
            if (m > 0.56) return ramp(mossPal, (m - 0.56) * 3 + shade, x, y);
        }
        return ramp(pal, v, x, y);
    });
}

void drawBaseRock(Atlas& a)
{
    const std::vector<Rgba> pal = hexes({0x1c1c1e, 0x2d2d30, 0x3f3f42, 0x545457, 0x6b6b6e, 0x85858a});
    paint(a, kBaseRock, [&](int x, int y) {
        CellHit c = Noise_cells(x + 0.5, y + 0.5, 4, 16, 51);
        double v = (c.id % 6) / 6.0 * 0.5 + grain(x, y, 52) * 0.45 + Noise_value(x, y, 4, 16, 53) * 0.2;
        // Scaling rather than subtracting darkens the bright cells most and cannot push v below
        // zero.
        if (c.d2 - c.d1 < 0.8) v *= 0.4;
        return ramp(pal, v, x, y, 0.3);
    });
}

void drawSand(Atlas& a)
{
    const std::vector<Rgba> pal = hexes({0xc2b37c, 0xcdbf88, 0xd7ca94, 0xe0d5a1, 0xe9dfb0});
    paint(a, kSand, [&](int x, int y) {
        double v = Noise_fbm(x, y, 8, 16, 61) * 0.45 + grain(x, y, 62) * 0.55;
        return ramp(pal, v, x, y);
    });
}

void drawGravel(Atlas& a)
{
    const std::vector<Rgba> pal = hexes({0x5b5754, 0x6c6764, 0x7e7875, 0x908a86, 0xa29c98, 0xb3aeaa});
    paint(a, kGravel, [&](int x, int y) {
        CellHit c = Noise_cells(x + 0.5, y + 0.5, 5, 16, 71);
        double edge = c.d2 - c.d1;
        if (edge < 0.6) return Rgba_hex(0x4a4643);
        // Nine tones from 0.1 to about 0.72, leaving room for the rim light and shadow added
        // below.
        double base = (c.id % 9) / 9.0 * 0.7 + 0.1;
        CellHit up = Noise_cells(x - 0.5, y - 0.5, 5, 16, 71);
        if (up.id != c.id) base += 0.2;
        CellHit dn = Noise_cells(x + 1.5, y + 1.5, 5, 16, 71);
        if (dn.id != c.id) base -= 0.18;
        // The grain changes the tone by at most 0.075 either way, less than half a step of six
        // colours, so a pebble stays fairly even. The warm tint that follows depends on the cell
        // id alone and therefore colours whole pebbles.
        Rgba col = ramp(pal, base + (grain(x, y, 72) - 0.5) * 0.15, x, y);
        // A few warmer pebbles.
        if (c.id % 4 == 1) col = Rgba_mix(col, Rgba_hex(0x8a6e55), 0.35);
        return col;
    });
}

// ---- Wood ---------------------------------------------------------------------

const std::vector<Rgba> kPlankPal = hexes({0x6f5130, 0x7e5d37, 0x8c693e, 0x9a7547, 0xa8824f, 0xb58e59});

void drawPlanks(Atlas& a)
{
    // Column of the butt joint in each of the four boards, staggered so that the joints do not
    // line up.
    const int joints[4] = {5, 12, 2, 9};
    paint(a, kPlanks, [&](int x, int y) {
        // A board is three rows of wood and one dark row of gap: rows 0 to 2 and row 3, then 4 to
        // 6 and row 7, and so on.
        int board = y / 4, row = y % 4;
        if (row == 3) return Rgba_hex(0x4f3820);
        int joint = joints[board];
        if (x == joint) return Rgba_hex(0x58402a);
        // The joint splits a board into two pieces, each with its own tone. In board 1 the joint
        // is at 12, so columns 0 to 11 are piece 0 and 13 to 15 piece 1.
        int piece = x < joint ? 0 : 1;
        double tone = Hash_unit(board, piece, 81) * 0.3;
        // y runs four times as fast as x through the noise, which stretches it along the board
        // into streaks. Dividing x by 3 gives runs of three pixels the same grain for the same
        // reason.
        double streak = Noise_value(x * 1.0, y * 4.0 + board, 8, 16, 82) * 0.35 + grain(x / 3, y, 83) * 0.2;
        double v = 0.3 + tone + streak - (row == 2 ? 0.12 : 0) + (row == 0 ? 0.1 : 0);
        // Lights the first pixel to the right of the joint, so the joint reads as a cut with an
        // edge.
        if (x == ((joint + 1) & 15)) v += 0.15;
        return ramp(kPlankPal, v, x, y);
    });
}

const std::vector<Rgba> kBarkPal = hexes({0x3f2e1a, 0x4f3a21, 0x614829, 0x735632, 0x85653b});

void drawLog(Atlas& a)
{
    // The ridge value mixes a hash shared by two neighbouring columns with one of the column's
    // own, so ridges are mostly two pixels wide without looking regular.
    paint(a, kLogSide, [](int x, int y) {
        // Vertical ridges of bark with breaks along them.
        double ridge = Hash_unit(x / 2, 0, 91) * 0.6 + Hash_unit(x, 1, 91) * 0.4;
        // The seed changes with the column, so light and dark stretches do not run across the
        // ridges in bands.
        double along = Noise_value(x * 3.0, y, 4, 16, 92 + (uint32_t)x);
        double v = ridge * 0.55 + along * 0.35 + grain(x, y, 93) * 0.15;
        // y / 3 gives three rows of a column the same value, so a break in the bark is three
        // pixels tall; row 15 forms a group by itself.
        if (grain(x, y / 3, 94) > 0.87) v -= 0.3;
        return ramp(kBarkPal, v, x, y);
    });
    const std::vector<Rgba> ringPal = hexes({0x8a6a3f, 0x9b7a4a, 0xad8b56, 0xbd9b63});
    paint(a, kLogTop, [&](int x, int y) {
        // The centre lies between pixels 7 and 8, which makes the rings symmetrical on a tile of
        // even width.
        double dx = x - 7.5, dy = y - 7.5;
        // Rings between a square and a circle, as a sawn log shows them.
        double r = std::max(std::fabs(dx), std::fabs(dy)) * 0.5 + std::sqrt(dx * dx + dy * dy) * 0.5;
        if (x == 0 || y == 0 || x == 15 || y == 15) return ramp(kBarkPal, 0.4 + grain(x, y, 95) * 0.4, x, y);
        double wob = Noise_value(x, y, 4, 16, 96) * 0.9;
        // Even rings are light and odd ones dark. At (11, 7) r is about 3.52: a wobble of 0.54
        // makes it ring 4, light, and one of 0.18 leaves it at ring 3, dark.
        int ring = Sm_floor(r + wob);
        double v = (ring % 2 == 0 ? 0.65 : 0.25) + grain(x, y, 97) * 0.2;
        // The four middle pixels have r of about 0.60, so they fall in ring 0 only where the
        // wobble stays under 0.4; that core gets a middle tone instead of the light one.
        if (ring == 0) v = 0.5;
        return ramp(ringPal, v, x, y);
    });
}

void drawShelf(Atlas& a)
{
    const std::vector<Rgba> bookCols =
        hexes({0x7d2b25, 0x2f4d7a, 0x3c6b35, 0x8a6a2a, 0x5a3a66, 0x8e4a1e, 0x2d6a6a, 0x6b2f45});
    paint(a, kShelf, [&](int x, int y) {
        // Rows 0, 7, 8 and 15 are the boards, rows 0 and 8 lit and rows 7 and 15 in shadow. That
        // leaves six rows for each shelf of books: 1 to 6 and 9 to 14.
        if (y < 1 || y > 14 || y == 7 || y == 8) {
            double v = 0.35 + grain(x, y, 101) * 0.35 + (y == 0 || y == 8 ? 0.15 : 0) - (y == 15 || y == 7 ? 0.2 : 0);
            return ramp(kPlankPal, v, x, y);
        }
        if (x == 0 || x == 15) return ramp(kPlankPal, 0.2, x, y);
        int shelf = y < 7 ? 0 : 1;
        int top = shelf == 0 ? 1 : 9;
        // Books: widths of one or two pixels, random heights, colours and a gap or two.
        int bx = 1, book = 0;
        // Each pixel walks the row of books from the left to find the one covering x. Widths come
        // from a hash of book and shelf, so all the pixels of a column agree. With widths 1, 2, 1
        // the pixel at x = 3 ends with book = 1 and bx = 2.
        while (true) {
            int w = 1 + (Hash_3(book, shelf, 102) % 3 == 0 ? 1 : 0);
            if (x < bx + w || bx + w >= 15) break;
            bx += w;
            book++;
        }
        // One hash decides everything about the book: gap, height, colour and label. It must not
        // depend on x or y, or a book would change from pixel to pixel.
        uint32_t h = Hash_3(book, shelf, 103);
        if (h % 11 == 0) return Rgba_hex(0x2a1d10);  // gap between books
        int height = 4 + (int)(h % 3);
        // Books stand on the lower board. On the upper shelf a height of 4 leaves rows 1 and 2
        // dark and fills rows 3 to 6, while a height of 6 fills the whole shelf.
        if (y < top + 6 - height) return Rgba_hex(0x2a1d10);
        Rgba c = bookCols[(h >> 4) % bookCols.size()];
        if (y == top + 6 - height) c = Rgba_scale(c, 1.35);  // the top edge of the book
        else if (x == bx) c = Rgba_scale(c, 1.15);
        // The shortest book starts at top + 2, so this row is below the top edge of every book and
        // the band cannot float in the dark space above one.
        if ((y - top) == 3 && h % 2 == 0) c = Rgba_hex(0xc9b27a);  // a label band
        return c;
    });
}

// ---- Plants -------------------------------------------------------------------

const std::vector<Rgba> kLeafPal = hexes({0x24521a, 0x2f6421, 0x3b7629, 0x488932, 0x579c3c});

void drawLeaves(Atlas& a)
{
    paint(a, kLeaves, [](int x, int y) {
        double n = Noise_fbm(x, y, 4, 16, 111);
        double g = grain(x, y, 112);
        // The share of gaps follows the smooth noise: n = 0.7 clears pixels with g below 0.11, n =
        // 0.3 those below 0.31. Gaps therefore gather between the dense clusters instead of being
        // spread evenly.
        if (g < 0.21 + (0.5 - n) * 0.5) return Rgba{};  // see-through gaps
        double v = n * 0.6 + grain(x, y, 113) * 0.4;
        // Lit upper-left rims of the leaf clusters.
        if (g > 0.9) v += 0.25;
        return ramp(kLeafPal, v, x, y);
    });
}

void px(Atlas& a, int tile, int x, int y, uint32_t hex)
{
    put(a, tile, x, y, Rgba_hex(hex));
}

// Draws a pattern of characters; '.' leaves the pixel alone.
void pattern(Atlas& a, int tile, int x0, int y0, std::initializer_list<const char*> rows,
             std::initializer_list<std::pair<char, uint32_t>> colours)
{
    // String n is drawn on row y0 + n, and its characters run right from x0. A character with no
    // entry in colours is skipped just as '.' is, and pixels past the tile edge are dropped by
    // put.
    int y = y0;
    for (const char* row : rows) {
        for (int i = 0; row[i]; i++)
            for (auto& c : colours)
                if (c.first == row[i]) px(a, tile, x0 + i, y, c.second);
        y++;
    }
}

void drawSapling(Atlas& a)
{
    // Only the lettered pixels are written; the others keep what Image_make left there. The trunk
    // reaches row 15, so the plant meets the bottom edge of its tile.
    pattern(a, kSapling, 0, 0,
            {
                "................",
                "......gG........",
                ".....gLGg.......",
                "....gLLGgd..g...",
                "...gLLGGgd.gLg..",
                "..gLLGgddd.gLGg.",
                "...gGgd.s..gGgd.",
                "....gd..s.gGgd..",
                ".gGg....s.dd....",
                "gLLGg...sgg.....",
                ".gGgdd.ss.......",
                "..dd..ss........",
                ".......s........",
                ".......s........",
                "......sS........",
                "......sS........",
            },
            {{'g', 0x3f7f2a}, {'G', 0x52993a}, {'L', 0x6fb84e}, {'d', 0x2c5a1d}, {'s', 0x6b4b2a}, {'S', 0x4e361d}});
}

// Both stems run down to row 15; a blank last row would leave the flowers hanging above the bottom
// edge of the tile.
void drawFlowers(Atlas& a)
{
    // Flower 1: a yellow blossom.
    pattern(a, kFlower1, 0, 0,
            {
                "................",
                "................",
                "................",
                "................",
                "................",
                "......yYy.......",
                ".....yYWYy......",
                ".....YWoWY......",
                ".....yYWYy......",
                "......yYd.......",
                ".......s........",
                "...l...s........",
                "...ll..s..l.....",
                "....ll.s.ll.....",
                ".....llsll......",
                ".......s........",
            },
            {{'y', 0xd9b01c},
             {'Y', 0xf2d233},
             {'W', 0xfbe77a},
             {'o', 0xb86a12},
             {'d', 0x9a7a12},
             {'s', 0x3d7a26},
             {'l', 0x4f9432}});
    // Flower 2: a red rose.
    pattern(a, kFlower2, 0, 0,
            {
                "................",
                "................",
                "................",
                "................",
                "......r.r.......",
                ".....rRrRr......",
                ".....RpRpR......",
                ".....rRPRr......",
                "......rRr.......",
                ".......s........",
                ".......s..l.....",
                "..ll...s.ll.....",
                "...ll..sll......",
                "....lllsl.......",
                ".......s........",
                ".......s........",
            },
            {{'r', 0x9e1b1f}, {'R', 0xcc2a2a}, {'p', 0xe9574d}, {'P', 0x6e0f14}, {'s', 0x3d7a26}, {'l', 0x4f9432}});
}

void drawMushrooms(Atlas& a)
{
    // Mushroom 1: brown cap.
    pattern(a, kMushroom1, 0, 0,
            {
                "................",
                "................",
                "................",
                "................",
                "................",
                "................",
                "................",
                "................",
                "......bbb.......",
                "....bBLBBbb.....",
                "...bBLBBBBbd....",
                "...dddddddd.....",
                "......sS........",
                "......sS........",
                "......sS........",
                "......sS........",
            },
            {{'b', 0x7a5433}, {'B', 0x94694a}, {'L', 0xb08766}, {'d', 0x533722}, {'s', 0xe1d6c2}, {'S', 0xb8ab95}});
    // Mushroom 2: red cap with white spots.
    pattern(a, kMushroom2, 0, 0,
            {
                "................",
                "................",
                "................",
                "................",
                "................",
                "................",
                "................",
                "......rrr.......",
                ".....rWRRr......",
                "....rRRRWRr.....",
                "...rWRRRRRWr....",
                "...dddddddd.....",
                "......sS........",
                "......sS........",
                "......sS........",
                "......sS........",
            },
            {{'r', 0xa61c1c}, {'R', 0xd23030}, {'W', 0xf2ece0}, {'d', 0x6e1010}, {'s', 0xe1d6c2}, {'S', 0xb8ab95}});
}

// ---- Liquids (shown until the animation takes over) -----------------------------

void drawWater(Atlas& a)
{
    paint(a, kWater, [](int x, int y) {
        // Doubling y makes the noise change faster downwards than across, which draws it out into
        // flat ripples.
        double v = Noise_value(x, y * 2.0, 8, 16, 121) * 0.7 + grain(x, y, 122) * 0.3;
        // Squaring pulls the middle tones down, so bright crests stay rare. v = 0.5 becomes 0.25
        // and gives red 40, green 66, blue 255 and alpha 158: brighter water is also more opaque.
        v = v * v;
        return Rgb((int)(v * 32 + 32), (int)(v * 64 + 50), 255, (int)(v * 50 + 146));
    });
}

void drawLava(Atlas& a)
{
    paint(a, kLava, [](int x, int y) {
        double v = Noise_fbm(x, y, 8, 16, 131) * 0.8 + grain(x, y, 132) * 0.2;
        // v = 0.3 or less gives t = 0, and t passes 1 at v = 0.925. The clamp stops at 1.2 rather
        // than 1 so that the next line can pick out the hottest spots.
        double t = Sm_clamp((v - 0.3) * 1.6, 0, 1.2);
        // This has to come before the formula, which reaches 255 in red and green at t = 1 and
        // would run over beyond it. For t = 0.5 the formula gives (205, 63, 8): red rises first,
        // then green, then blue.
        if (t > 1) return Rgb(255, 255, 128);
        return Rgb((int)(t * 100 + 155), (int)(t * t * 255), (int)(t * t * t * t * 128));
    });
}

// ---- Stone work ----------------------------------------------------------------

const std::vector<Rgba> kSlabPal = hexes({0x85878c, 0x91939a, 0x9da0a6, 0xa9acb2, 0xb5b8be});

// A smooth stone plate from (0, y0) to (15, y1) with a bevelled rim.
void slabPlate(Atlas& a, int tile, int y0, int y1)
{
    // Both y0 and y1 belong to the plate. The rim rules below overwrite each other in turn: light
    // top and left, then dark bottom and right, then a middle tone for the two corners where light
    // meets dark.
    for (int y = y0; y <= y1; y++)
        for (int x = 0; x < T; x++) {
            double v = 0.45 + Noise_value(x, y, 8, 16, 141) * 0.3 + (grain(x, y, 142) - 0.5) * 0.2;
            Rgba c = ramp(kSlabPal, v, x, y);
            if (y == y0 || x == 0) c = Rgba_hex(0xc4c7cc);
            if (y == y1 || x == 15) c = Rgba_hex(0x6f7176);
            if ((y == y0 && x == 15) || (y == y1 && x == 0)) c = Rgba_hex(0x9a9da2);
            put(a, tile, x, y, c);
        }
}

void drawSlabs(Atlas& a)
{
    slabPlate(a, kSlabTop, 0, 15);
    // The side shows two plates of eight rows each, so the dark lower rim of the first lies
    // against the light upper rim of the second.
    slabPlate(a, kSlabSide, 0, 7);
    slabPlate(a, kSlabSide, 8, 15);
}

void drawBricks(Atlas& a)
{
    const std::vector<Rgba> pal = hexes({0x7a3325, 0x8c3c2c, 0x9c4633, 0xab523c, 0xb85f47});
    paint(a, kBricks, [&](int x, int y) {
        int row = y / 4;
        // Odd rows shift by half a brick. The mortar column is then at x = 7 and 15 in even rows
        // and at x = 3 and 11 in odd ones.
        int off = (row % 2) * 4;
        int bx = (x + off) & 15;
        if (y % 4 == 3 || bx % 8 == 7) {
            double m = grain(x, y, 151);
            return Rgba_mix(Rgba_hex(0xb5aa9c), Rgba_hex(0x948a7f), m);
        }
        // Numbers the bricks 0 to 7. In odd rows, columns 12 to 15 and 0 to 2 get the same number,
        // so the brick cut by the tile edge keeps one tone when the tile repeats.
        int brick = (bx / 8) + row * 2;
        double v = Hash_unit(brick, row, 152) * 0.45 + grain(x, y, 153) * 0.35 + 0.1;
        if (y % 4 == 0) v += 0.2;
        if (y % 4 == 2) v -= 0.1;
        return ramp(pal, v, x, y);
    });
}

void drawHardCube(Atlas& a)
{
    const std::vector<Rgba> pal = hexes({0x0f0b16, 0x1a1424, 0x251c33, 0x312543, 0x3f3056});
    paint(a, kHard, [&](int x, int y) {
        CellHit c = Noise_cells(x + 0.5, y + 0.5, 3, 16, 161);
        double v = (c.id % 5) / 5.0 * 0.5 + grain(x, y, 162) * 0.35;
        if (c.d2 - c.d1 < 0.7) v += 0.35;  // glassy edges catch the light
        Rgba col = ramp(pal, v, x, y);
        // Replaces the finished colour, so these flecks show equally on dark cells and light
        // edges.
        if (grain(x, y, 163) > 0.965) col = Rgba_hex(0x6a558c);
        return col;
    });
}

// ---- Ores and metal -------------------------------------------------------------

struct Metal {
    std::vector<Rgba> pal;  // dark to light, five entries
    // Used for single highlight pixels on the top and side tiles; it is set directly and does not
    // pass through ramp.
    Rgba shine;
};

const Metal kGold{hexes({0x8a5d0e, 0xb9851a, 0xdcaa2a, 0xf0cb45, 0xfbe678}), Rgba_hex(0xfffbd0)};
const Metal kIron{hexes({0x7d7f84, 0x9c9ea3, 0xbcbec2, 0xd6d8dc, 0xeceef0}), Rgba_hex(0xffffff)};

// Flecks of a material scattered over a copy of stone.
void drawOre(Atlas& a, int tile, uint32_t seed, const std::vector<Rgba>& pal, Rgba rim)
{
    // Flecks use the brighter half of the metal's colours, so they stand out of the stone.
    copyTile(a, kStone, tile);
    // The stone tile must already be drawn when drawOre copies it. All the randomness below comes
    // from this one generator, so adding or removing a draw changes every fleck after it.
    Rng r = Rng_make(seed);
    // Starting points spread over the tile; each moves by at most one pixel in x and y, which
    // keeps the clusters apart and the ore evenly filled.
    const int spots[5][2] = {{3, 3}, {10, 2}, {6, 8}, {12, 10}, {2, 12}};
    for (auto& s : spots) {
        int cx = s[0] + Rng_int(r, 3) - 1, cy = s[1] + Rng_int(r, 3) - 1;
        int n = 3 + Rng_int(r, 3);
        int x = cx, y = cy;
        for (int i = 0; i < n; i++) {
            put(a, tile, x + 1, y + 1, rim);  // a dark seat under each fleck
            // Picks from the third entry upwards, entries 2 to 4 of five, so the palette needs at
            // least three colours.
            put(a, tile, x, y, pal[2 + Rng_int(r, (int)pal.size() - 2)]);
            // A random walk of one pixel right, left, down or up. It may return to a pixel already
            // coloured, so a cluster can show fewer flecks than n.
            int dir = Rng_int(r, 4);
            x += dir == 0 ? 1 : (dir == 1 ? -1 : 0);
            y += dir == 2 ? 1 : (dir == 3 ? -1 : 0);
        }
        // The walk can lay a rim over an earlier fleck, for instance after a step left and a step
        // up. Setting the start again at the end gives every cluster its brightest pixel.
        put(a, tile, cx, cy, pal.back());
    }
}

void drawMetalTiles(Atlas& a, const Metal& m, int top, int side, int bottom)
{
    // Top: a bevelled plate with a diagonal sheen.
    paint(a, top, [&](int x, int y) {
        double v = 0.55 + (grain(x, y, 171) - 0.5) * 0.12;
        // d is constant along diagonals, so the tests on it give slanting bands: a wide one at 3
        // to 5 and a thin one at 11.
        int d = (x + y) % 16;
        if (d >= 3 && d <= 5) v += 0.25;
        if (d == 11) v += 0.15;
        // 0.98 and 0.05 lie far enough inside the end entries of a five-colour palette that a
        // dither of 0.2 cannot move them, so the rims stay solid. The dark rule comes second and
        // takes the two shared corners.
        if (x == 0 || y == 0) v = 0.98;
        if (x == 15 || y == 15) v = 0.05;
        Rgba c = ramp(m.pal, v, x, y, 0.2);
        if (x == 1 && y == 1) c = m.shine;
        return c;
    });
    // Side: two bands with rivets, reading as a cast block.
    paint(a, side, [&](int x, int y) {
        double v = 0.5 + (grain(x, y, 172) - 0.5) * 0.12 + (y < 8 ? 0.1 : -0.05);
        // A dark row above a bright one reads as a groove between the bands. The rim rules come
        // after it, so the groove does not cut through the frame.
        if (y == 7) v = 0.1;
        if (y == 8) v = 0.9;
        if (x == 0 || y == 0) v = 0.98;
        if (x == 15 || y == 15) v = 0.05;
        Rgba c = ramp(m.pal, v, x, y, 0.2);
        // The shadow of each rivet is one pixel down and right of its highlight: (2, 2) is lit and
        // (3, 3) dark, and likewise for the other three.
        if ((x == 3 || x == 12) && (y == 3 || y == 12)) c = m.pal[0];
        if ((x == 2 || x == 11) && (y == 2 || y == 11)) c = m.shine;
        return c;
    });
    // Bottom: the plate in shadow.
    paint(a, bottom, [&](int x, int y) {
        double v = 0.3 + (grain(x, y, 173) - 0.5) * 0.12;
        if (x == 0 || y == 0) v = 0.6;
        if (x == 15 || y == 15) v = 0.0;
        return ramp(m.pal, v, x, y, 0.2);
    });
}

void drawOres(Atlas& a)
{
    drawMetalTiles(a, kGold, kMetal1Top, kMetal1Side, kMetal1Bottom);
    drawMetalTiles(a, kIron, kMetal2Top, kMetal2Side, kMetal2Bottom);
    drawOre(a, kOre1, 181, kGold.pal, Rgba_hex(0x4a3a1a));
    drawOre(a, kOre2, 182, hexes({0x8a6a58, 0xa88470, 0xc9a48c, 0xe2c6b0, 0xf4e6da}), Rgba_hex(0x34302e));
    // Ore 3 breaks into slabs: chips of the slabs' smooth stone, each with its rim.
    copyTile(a, kStone, kOre3);
    // Each chip is x, y and width. {2, 2, 4} covers columns 2 to 5 with a light row 2, a body in
    // row 3 and a dark row 4, and closes with dark pixels at columns 1 and 6 of row 3.
    const int chips[6][3] = {{2, 2, 4}, {9, 1, 3}, {5, 7, 4}, {12, 6, 3}, {1, 12, 3}, {8, 12, 5}};
    for (auto& c : chips) {
        for (int i = 0; i < c[2]; i++) {
            put(a, kOre3, c[0] + i, c[1], Rgba_hex(0xd2d5da));
            put(a, kOre3, c[0] + i, c[1] + 1, kSlabPal[2 + (i % 2)]);
            put(a, kOre3, c[0] + i, c[1] + 2, Rgba_hex(0x3e3f44));
        }
        put(a, kOre3, c[0] - 1, c[1] + 1, Rgba_hex(0x3e3f44));
        put(a, kOre3, c[0] + c[2], c[1] + 1, Rgba_hex(0x3e3f44));
    }
}

// ---- Odd blocks -------------------------------------------------------------------

// Three-by-five capitals for the TNT label.
void letters(Atlas& a, int tile, int x0, int y0, const char* text, uint32_t colour)
{
    static const char* const glyphT[5] = {"###", ".#.", ".#.", ".#.", ".#."};
    static const char* const glyphN[5] = {"#..#", "##.#", "#.##", "#..#", "#..#"};
    int x = x0;
    for (int i = 0; text[i]; i++) {
        // Any character other than 'N' is drawn as a T.
        const char* const* g = text[i] == 'N' ? glyphN : glyphT;
        int w = text[i] == 'N' ? 4 : 3;
        for (int r = 0; r < 5; r++)
            for (int c = 0; c < w; c++)
                if (g[r][c] == '#') px(a, tile, x + c, y0 + r, colour);
        // One blank column separates the letters. Starting at x = 2, "TNT" takes columns 2 to 4, 6
        // to 9 and 11 to 13, which leaves two columns free on each side.
        x += w + 1;
    }
}

void drawTnt(Atlas& a)
{
    const std::vector<Rgba> red = hexes({0x7d1a12, 0x9c2218, 0xb82c1f, 0xd03a29, 0xe25540});
    paint(a, kTntSide, [&](int x, int y) {
        // Four sticks of four pixels, rounded by light and shade across each.
        const double across[4] = {0.7, 0.95, 0.6, 0.25};
        double v = across[x % 4] + (grain(x, y, 191) - 0.5) * 0.15;
        return ramp(red, v, x, y, 0.2);
    });
    // The paper band with the label.
    for (int y = 4; y <= 10; y++)
        for (int x = 0; x < T; x++) {
            Rgba c = Rgba_mix(Rgba_hex(0xe8e0cc), Rgba_hex(0xcfc5ad), grain(x, y, 192) * 0.6);
            if (y == 4) c = Rgba_hex(0xf4eee0);
            if (y == 10) c = Rgba_hex(0xa99f88);
            put(a, kTntSide, x, y, c);
        }
    // The letters fill rows 5 to 9, inside the paper's lighter top row 4 and darker bottom row 10.
    // They come after the band, which would otherwise cover them.
    letters(a, kTntSide, 2, 5, "TNT", 0x2a2a2a);
    // Top and bottom: the ends of the sticks, fuse on top.
    for (int face = 0; face < 2; face++) {
        int tile = face == 0 ? kTntTop : kTntBottom;
        paint(a, tile, [&](int x, int y) {
            // Measures from the centre of the 8 x 8 quarter the pixel is in, so one formula draws
            // all four stick ends.
            double dx = (x % 8) - 3.5, dy = (y % 8) - 3.5;
            double d = dx * dx + dy * dy;
            // The outermost row of a quarter has d = 12.5 at its two middle pixels and 14.5 at the
            // next ones, so only the middle two belong to the stick and the corners are cut round.
            if (d > 13.5) return Rgba_hex(face == 0 ? 0x5a1510 : 0x4a120e);
            double v = 0.8 - d / 16 + (grain(x, y, 193 + face) - 0.5) * 0.2 - face * 0.2;
            if (dx < 0 && dy < 0 && d > 6) v += 0.15;
            return ramp(red, v, x, y, 0.2);
        });
    }
    for (int i = 0; i < 4; i++) {
        // The four middle pixels of each quarter start at 3 or 11, matching the centre of 3.5 used
        // above. The top gets a full dark core, the bottom only two pixels on the diagonal.
        int cx = (i % 2) * 8 + 3, cy = (i / 2) * 8 + 3;
        px(a, kTntTop, cx, cy, 0x2b2b2b);
        px(a, kTntTop, cx + 1, cy, 0x3a3a3a);
        px(a, kTntTop, cx, cy + 1, 0x3a3a3a);
        px(a, kTntTop, cx + 1, cy + 1, 0x1c1c1c);
        px(a, kTntBottom, cx, cy, 0x5a1510);
        px(a, kTntBottom, cx + 1, cy + 1, 0x5a1510);
    }
    // The fuse cord rising out of one stick.
    px(a, kTntTop, 4, 3, 0xd8d0b8);
    // The cord starts at (4, 3), on a core pixel set by the loop above, so it has to be drawn
    // after that loop.
    px(a, kTntTop, 5, 2, 0xd8d0b8);
    px(a, kTntTop, 6, 2, 0xb0a890);
}

void drawSponge(Atlas& a)
{
    const std::vector<Rgba> pal = hexes({0x8f8420, 0xaea22c, 0xc6ba3c, 0xd8cc4f, 0xe6db66});
    paint(a, kSponge, [&](int x, int y) {
        double v = 0.55 + Noise_value(x, y, 4, 16, 201) * 0.3 + (grain(x, y, 202) - 0.5) * 0.3;
        return ramp(pal, v, x, y);
    });
    // Pores: a dark hole with a lit lower rim.
    Rng r = Rng_make(203);
    for (int i = 0; i < 13; i++) {
        int x = Rng_int(r, 16), y = Rng_int(r, 16);
        // Drawn for every pore, large or small, so the number of draws per pore is fixed and
        // changing the odds does not move the pores.
        bool big = Rng_int(r, 3) == 0;
        put(a, kSponge, x, y, Rgba_hex(0x6b6115));
        if (big) put(a, kSponge, (x + 1) & 15, y, Rgba_hex(0x7a6f1a));
        // Wraps to row 0 for a pore on the bottom row. Later pores may cover parts of earlier
        // ones.
        put(a, kSponge, x, (y + 1) & 15, Rgba_hex(0xeee47a));
    }
}

void drawGlass(Atlas& a)
{
    for (int y = 0; y < T; y++)
        for (int x = 0; x < T; x++) {
            // The pane stays empty inside the frame. As on the slabs, the dark right and bottom
            // edges override the light ones and the two mixed corners get a tone between.
            Rgba c{};
            if (x == 0 || y == 0) c = Rgba_hex(0xe4eef0);
            if (x == 15 || y == 15) c = Rgba_hex(0xa9bfc4);
            if ((x == 0 && y == 15) || (x == 15 && y == 0)) c = Rgba_hex(0xc6d6da);
            put(a, kGlass, x, y, c);
        }
    // Glints across the pane.
    // Glints across the pane: two short diagonal streaks.
    for (int i = 0; i < 5; i++) put(a, kGlass, 2 + i, 6 - i, Rgba_hex(0xf4fbfc));
    // Each streak keeps x + y constant: 8 for the first, 11 for this one and 23 for the one in the
    // lower right, so all three run parallel.
    for (int i = 0; i < 3; i++) put(a, kGlass, 4 + i, 7 - i, Rgba_hex(0xdcebee));
    for (int i = 0; i < 3; i++) put(a, kGlass, 10 + i, 13 - i, Rgba_hex(0xe8f3f5));
    put(a, kGlass, 1, 1, Rgba_hex(0xffffff));
}

void drawCloth(Atlas& a)
{
    // Colours 0 to 11 are hues and 12 to 15 greys from dark to light. Each goes to tile kCloth +
    // i, so this order is also the order of the tiles.
    for (int i = 0; i < 16; i++) {
        Rgba base;
        if (i < 12) {
            // Twelve hues a twelfth of the circle apart, equal in saturation and value.
            double v = (i == 2 || i == 3) ? 0.88 : 0.82;
            // The hue is a fraction of a full turn: i = 4 gives a third, which is green. Colours 2
            // and 3 use the value 0.88, the others 0.82.
            base = Rgba_hsv(i / 12.0, 0.78, v);
        } else {
            const int greys[4] = {0x3d, 0x6e, 0xa3, 0xdc};
            base = Rgb(greys[i - 12], greys[i - 12], greys[i - 12]);
        }
        paint(a, kCloth + i, [&](int x, int y) {
            // A woven look: alternating two-pixel stitches, soft mottling, a seam.
            double weave = ((x / 2 + y / 2) % 2 == 0) ? 0.025 : -0.02;
            // The factor stays close to 1: about 0.02 from the two-pixel checks, up to 0.06 from
            // the mottling and 0.04 from the grain. The seeds do not depend on i, so all sixteen
            // colours have the same weave.
            double f = 1 + weave + (Noise_value(x, y, 8, 16, 211) - 0.5) * 0.12 + (grain(x, y, 212) - 0.5) * 0.08;
            return Rgba_scale(base, f);
        });
    }
}

// ---- Crack stages -----------------------------------------------------------------

// One crack network grown from the middle; its pixels in the order the cracks
// reach them. Stage s shows a growing share of them, so every stage holds the
// cracks of the one before and adds more.
void drawCracks(Atlas& a)
{
    // Holds for each pixel its place in the order of discovery, or -1 where no crack passes. All
    // the stages are cut from this one table.
    int order[16][16];
    for (auto& row : order)
        for (int& o : row) o = -1;
    int reached = 0;
    Rng r = Rng_make(221);
    struct Walker {
        double x, y, dx, dy;
    };
    // Positions are in pixels, with fractions. The starting directions need not have length 1,
    // since each is normalised before its first move.
    std::vector<Walker> walkers;
    const double dirs[5][2] = {{1, 0.35}, {-0.8, 0.7}, {0.2, -1}, {-0.6, -0.6}, {0.5, 1}};
    for (auto& d : dirs) walkers.push_back({7.5, 7.5, d[0], d[1]});
    // All walkers advance one step per round, so the numbers grow outwards along every arm at
    // once. Finishing one arm before the next would make the early stages lopsided.
    for (int step = 0; step < 60 && !walkers.empty(); step++) {
        std::vector<Walker> next;
        for (Walker w : walkers) {
            // A walker that has left the tile is dropped here, and the loop ends early once none
            // are left.
            int ix = Sm_floor(w.x), iy = Sm_floor(w.y);
            if (ix < 0 || iy < 0 || ix > 15 || iy > 15) continue;
            // Only the first visit gives a pixel its number. A crack crossing an older one neither
            // renumbers it nor counts it twice, so reached is the number of different pixels.
            if (order[iy][ix] < 0) order[iy][ix] = reached++;
            // Wander a little and sometimes fork.
            w.dx += (Rng_unit(r) - 0.5) * 0.6;
            w.dy += (Rng_unit(r) - 0.5) * 0.6;
            double len = std::sqrt(w.dx * w.dx + w.dy * w.dy);
            w.dx /= len;
            w.dy /= len;
            // A step of 0.8 changes the row or column by at most one, so a crack has no holes in
            // it.
            w.x += w.dx * 0.8;
            w.y += w.dy * 0.8;
            next.push_back(w);
            // A fork leaves at a right angle from the same point. The limit of 24 holds back new
            // forks only; walkers already moving carry on. The draw comes first in the test, so it
            // is made whether or not there is room.
            if (Rng_unit(r) < 0.05 && next.size() < 24) next.push_back({w.x, w.y, -w.dy, w.dx});
        }
        walkers = next;
    }
    for (int s = 0; s < 10; s++) {
        // A slow start, then faster: the share of the network shown at stage s.
        double share = (s + 1) / 10.0;
        // Stage 0 shows 6.4 percent of the pixels, stage 4 shows 40 percent and stage 9 all of
        // them. The count rises with s, so each stage contains the one before.
        int shown = (int)(reached * share * (0.6 + 0.4 * share));
        for (int y = 0; y < T; y++)
            for (int x = 0; x < T; x++) {
                Rgba c{255, 255, 255, 0};  // white and clear: leaves the block as it is
                int o = order[y][x];
                // Pixels numbered below shown belong to this stage. With 100 pixels reached, the
                // last stage gives grey 31 to the oldest and 64 to the newest, and a pixel darkens
                // as later stages leave it further behind.
                if (o >= 0 && o < shown) {
                    // Older parts of the crack are darker and wider open.
                    int v = 64 - (shown - o) * 34 / (reached + 1);
                    c = Rgb(v, v, v);
                }
                put(a, kCrack + s, x, y, c);
            }
    }
}

}  // namespace

// Builds the 256 x 256 atlas. drawStone has to run before drawOres, which copies the stone tile
// three times; the other steps write tiles of their own and can change places. Every seed is a
// constant, so each run draws the same picture.
Image Terrain_draw()
{
    Atlas a{Image_make(256, 256)};
    drawGrassTop(a);
    drawStone(a);
    drawDirt(a, kDirt);
    drawGrassSide(a);
    drawPlanks(a);
    drawSlabs(a);
    drawBricks(a);
    drawTnt(a);
    drawFlowers(a);
    drawWater(a);
    drawSapling(a);
    drawCobbles(a, kRubble, 231, false);
    drawBaseRock(a);
    drawSand(a);
    drawGravel(a);
    drawLog(a);
    drawLeaves(a);
    drawMushrooms(a);
    drawLava(a);
    drawOres(a);
    drawShelf(a);
    // Uses the seed of the plain cobbles above, so the mossy tile shows the same stones with moss
    // over them; change both seeds together.
    drawCobbles(a, kMossy, 231, true);
    drawHardCube(a);
    drawSponge(a);
    drawGlass(a);
    drawCloth(a);
    drawCracks(a);
    return a.img;
}

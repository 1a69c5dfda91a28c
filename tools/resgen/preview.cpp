// The contact sheet resources/preview.png: the terrain atlas enlarged with each
// tile's index, the GUI and icon atlases, the font, the skins and the small images,
// for looking the whole set over by eye.
#include <algorithm>

#include "model_view.h"
#include "resgen.h"

namespace {

// Builds one tall picture from top to bottom. Preview_draw keeps a running y that each section
// moves past its own height, and the helpers draw at the position they are given without changing
// it. The canvas starts far taller than needed and is cut to the final y at the end, so a new
// section has to advance y by all it draws or the next one will cover it. Skins are also put on
// their models through ModelView_draw, which takes a base image and an optional layer.
const Rgba kBack = Rgb(38, 40, 46);
const Rgba kLabel = Rgb(220, 222, 228);

// Three-by-five digits for the tile numbers.
const char* const kDigits[10][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", ".##", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
};

// Digits are three cells wide with one cell between them, so at scale 2 the 7 of 37 starts 8
// pixels right of the 3. A minus sign has no entry in the table, so n must not be negative.
void drawNumber(Image& img, int x, int y, int n, int scale)
{
    std::string s = std::to_string(n);
    for (char ch : s) {
        const char* const* g = kDigits[ch - '0'];
        for (int r = 0; r < 5; r++)
            for (int c = 0; c < 3; c++)
                if (g[r][c] == '#') Image_fill(img, x + c * scale, y + r * scale, scale, scale, kLabel);
        x += 4 * scale;
    }
}

// Text in the game's own font, measured as the game measures it.
void drawText(Image& img, const Image& font, int x, int y, const std::string& text, int scale)
{
    for (unsigned char k : text) {
        int w = 4;
        if (k != ' ') {
            // The atlas holds 16 glyphs a row in 8 pixel cells, indexed by character code: 'A' is
            // 65, so its cell starts at (8, 32).
            int cx = (k % 16) * 8, cy = (k / 16) * 8;
            w = 8;
            // The first blank column ends the glyph and is counted in its width as the gap to the
            // next letter: strokes in columns 0 to 4 give 6. With no blank among the first seven
            // columns the width stays 8.
            for (int j = 0; j < 7; j++) {
                bool filled = false;
                for (int r = 0; r < 8; r++)
                    if (Image_get(font, cx + j, cy + r).b > 128) filled = true;
                if (!filled) {
                    w = j + 1;
                    break;
                }
            }
            // The shadow of the whole glyph goes down first, one step right and below, so that it
            // cannot cover a stroke drawn in the second pass.
            for (int r = 0; r < 8; r++)
                for (int c = 0; c < 8; c++) {
                    Rgba p = Image_get(font, cx + c, cy + r);
                    if (p.a > 0) {
                        Image_fill(img, x + (c + 1) * scale, y + (r + 1) * scale, scale, scale, Rgb(20, 20, 24));
                    }
                }
            for (int r = 0; r < 8; r++)
                for (int c = 0; c < 8; c++)
                    if (Image_get(font, cx + c, cy + r).a > 0)
                        Image_fill(img, x + c * scale, y + r * scale, scale, scale, kLabel);
        }
        x += w * scale;
    }
}

void checker(Image& img, int x, int y, int w, int h, int cell)
{
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            // Counted from the panel's own corner, so the pattern starts alike wherever the panel
            // stands.
            bool odd = ((i / cell) + (j / cell)) % 2;
            Image_set(img, x + i, y + j, odd ? Rgb(150, 150, 156) : Rgb(118, 118, 124));
        }
}

// A single pixel that is not fully transparent makes the tile count as used. Tiles are numbered
// along the rows: 37 is column 5 of row 2, at pixel (80, 32).
bool tileUsed(const Image& terrain, int t)
{
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            Rgba p = Image_get(terrain, (t % 16) * 16 + x, (t / 16) * 16 + y);
            if (p.a > 0) return true;
        }
    return false;
}

}  // namespace

// The image pointers in the input are followed unchecked, so all four atlases have to be set.
Image Preview_draw(const PreviewInput& in)
{
    // An enlarged tile is 48 pixels, leaving a gap of 6 across. Down the sheet, its number starts
    // at 50 and is 10 tall, which leaves 2 before the next row.
    const int tileScale = 3, pitchX = 54, pitchY = 62;
    const int rows[] = {0, 1, 2, 3, 4, 15};
    int width = 1120;
    Image img = Image_make(width, 4000);
    Image_fill(img, 0, 0, img.width, img.height, kBack);
    int y = 8;
    drawText(img, *in.font, 8, y, "terrain.png", 2);
    y += 24;
    for (int row : rows) {
        for (int col = 0; col < 16; col++) {
            int t = row * 16 + col;
            // Skipping leaves the cell empty instead of closing the gap, so a tile keeps its atlas
            // column on the sheet.
            if (!tileUsed(*in.terrain, t)) continue;
            int x = 8 + col * pitchX;
            checker(img, x, y, 48, 48, 6);
            Image_blitScaled(img, x, y, *in.terrain, col * 16, row * 16, 16, 16, tileScale);
            drawNumber(img, x, y + 50, t, 2);
        }
        y += pitchY;
    }
    // The crack stages as they look multiplied over stone.
    drawText(img, *in.font, 8, y, "cracks over stone", 2);
    y += 22;
    for (int s = 0; s < 10; s++) {
        int x = 8 + s * pitchX;
        for (int j = 0; j < 16; j++)
            for (int i = 0; i < 16; i++) {
                Rgba st = Image_get(*in.terrain, 16 + i, j);
                Rgba cr = Image_get(*in.terrain, s * 16 + i, 240 + j);
                // Each channel is multiplied and scaled back by 255: stone 120 under crack 128
                // gives 15360 / 255 = 60. Where the crack is fully transparent the stone stays as
                // it is.
                Rgba c = cr.a ? Rgb(st.r * cr.r / 255, st.g * cr.g / 255, st.b * cr.b / 255) : st;
                Image_fill(img, x + i * 3, y + j * 3, 3, 3, c);
            }
    }
    y += 60;

    // GUI atlas, icons and font.
    drawText(img, *in.font, 8, y, "gui.png", 2);
    drawText(img, *in.font, 430, y, "icons.png", 2);
    y += 22;
    checker(img, 8, y, 400, 212, 8);
    Image_blitScaled(img, 8, y, *in.gui, 0, 0, 200, 106, 2);
    checker(img, 430, y, 384, 108, 8);
    Image_blitScaled(img, 430, y, *in.icons, 0, 0, 96, 27, 4);
    y += 224;
    drawText(img, *in.font, 8, y, "default.png", 2);
    drawText(img, *in.font, 290, y, "The quick brown fox jumps over the lazy dog.", 2);
    drawText(img, *in.font, 290, y + 22, "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 2);
    drawText(img, *in.font, 290, y + 44, "Score: 12  Arrows: 20  Generate new level", 2);
    y += 22;
    Image_fill(img, 8, y, 256, 256, Rgb(20, 22, 26));
    Image_blitScaled(img, 8, y, *in.font, 0, 0, 128, 128, 2);
    y += 268;

    // Skins, two a row: the skin enlarged, then worn by its model from the front
    // and from behind.
    drawText(img, *in.font, 8, y, "skins", 2);
    y += 22;
    const Image* zombie = nullptr;
    const Image* wool = nullptr;
    // Found before the drawing loop because the armour needs the zombie's skin, wherever it stands
    // in the list.
    for (const NamedImage* s : in.skins) {
        if (s->path == "mob/zombie.png") zombie = &s->image;
        if (s->path == "mob/sheep_fur.png") wool = &s->image;
    }
    for (size_t i = 0; i < in.skins.size(); i++) {
        const NamedImage& s = *in.skins[i];
        // Entry 3 lands in the right column of the second row, at x = 564 and y + 156. Skin and
        // two views take 528 pixels, within the 556 from column to column.
        int x = 8 + (int)(i % 2) * 556;
        int sy = y + (int)(i / 2) * 156;
        drawText(img, *in.font, x, sy, s.path, 1);
        checker(img, x, sy + 12, 256, 128, 8);
        Image_blitScaled(img, x, sy + 12, s.image, 0, 0, 64, 32, 4);
        ModelKind kind = kModelHumanoid;
        const Image* base = &s.image;
        const Image* layer = nullptr;
        if (s.path == "mob/zombie.png") kind = kModelZombie;
        if (s.path == "mob/skeleton.png") kind = kModelSkeleton;
        if (s.path == "mob/creeper.png") kind = kModelCreeper;
        if (s.path == "mob/pig.png") kind = kModelPig;
        if (s.path == "mob/spider.png") kind = kModelSpider;
        // The wool is a layer, not a body: base is cleared here and filled with the sheep's own
        // skin by the search below.
        if (s.path == "mob/sheep.png" || s.path == "mob/sheep_fur.png") {
            kind = kModelSheep;
            layer = s.path == "mob/sheep.png" ? nullptr : &s.image;
            if (layer) base = nullptr;
        }
        // Without a zombie in the list, the plate is drawn as the skin of a plain humanoid.
        if (s.path == "armor/plate.png" && zombie) {
            kind = kModelArmouredZombie;
            base = zombie;
            layer = &s.image;
        }
        // Runs its test only while base is unset, so the first match stays. A list with the wool
        // must also hold the sheep, since base is dereferenced below.
        for (const NamedImage* t : in.skins)
            if (!base && t->path == "mob/sheep.png") base = &t->image;
        if (kind == kModelSheep && layer == nullptr && s.path == "mob/sheep_fur.png") layer = wool;
        for (int v = 0; v < 2; v++) {
            Image view = ModelView_draw(kind, *base, layer, v == 0 ? 35 : 215, 128);
            checker(img, x + 264 + v * 136, sy + 12, 128, 128, 8);
            Image_blitScaled(img, x + 264 + v * 136, sy + 12, view, 0, 0, 128, 128, 1);
        }
    }
    // Adding one rounds up for an odd count: 9 skins take 5 rows, so y moves by 786.
    y += (int)((in.skins.size() + 1) / 2) * 156 + 6;

    // The small images.
    drawText(img, *in.font, 8, y, "surfaces", 2);
    y += 22;
    int x = 8, rowHeight = 0;
    for (const NamedImage* s : in.surfaces) {
        const Image& im = s->image;
        int scale = im.width <= 16 ? 4 : (im.width <= 64 ? 4 : (im.width <= 128 ? 2 : 1));
        // Images up to 16 pixels wide are repeated two by two, which shows whether their edges
        // join: 16 pixels at scale 4 become a 128 pixel square.
        int tiles = im.width <= 16 ? 2 : 1;
        int w = im.width * scale * tiles, h = im.height * scale * tiles;
        // Starts a new row when the image would pass the right margin, moving down by the tallest
        // entry of the row just finished.
        if (x + w > img.width - 8) {
            x = 8;
            y += rowHeight + 16;
            rowHeight = 0;
        }
        drawText(img, *in.font, x, y, s->path, 1);
        checker(img, x, y + 12, w, h, 8);
        for (int ty = 0; ty < tiles; ty++)
            for (int tx = 0; tx < tiles; tx++)
                Image_blitScaled(img, x + tx * im.width * scale, y + 12 + ty * im.height * scale, im, 0, 0, im.width,
                                 im.height, scale);
        x += w + 16;
        // The 12 pixels are the label line above the image.
        rowHeight = std::max(rowHeight, h + 12);
    }
    y += rowHeight + 8;

    Image out = Image_make(img.width, y);
    Image_copy(out, 0, 0, img, 0, 0, img.width, y);
    return out;
}

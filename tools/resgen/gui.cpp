// The GUI atlas (hotbar, selection frame, buttons) and the HUD icons (crosshair,
// hearts, air bubbles), both 256 x 256.
#include "resgen.h"
#include "synth_math.h"

namespace {

// Paints the two images from rectangles and small character patterns over a canvas that starts
// fully transparent, so pixels no call touches stay clear. The helpers end in Image_set, which
// overwrites colour and alpha alike and drops pixels outside the image, so a later call replaces
// what an earlier one drew, and the order of calls decides the look. The crosshair outline is the
// exception and is blended. One entry point stacks the hotbar, selection ring and three buttons,
// and the other places crosshair, hearts and bubbles.
void rect(Image& img, int x, int y, int w, int h, Rgba c)
{
    Image_fill(img, x, y, w, h, c);
}

// A frame of one pixel around (x, y, w, h).
void frame(Image& img, int x, int y, int w, int h, Rgba topLeft, Rgba bottomRight)
{
    // The bottom and right edges are drawn last, so the top-right and bottom-left corner pixels
    // end up in the bottomRight colour.
    rect(img, x, y, w, 1, topLeft);
    rect(img, x, y, 1, h, topLeft);
    rect(img, x, y + h - 1, w, 1, bottomRight);
    rect(img, x + w - 1, y, 1, h, bottomRight);
}

void drawHotbar(Image& img)
{
    // Outer rim, then nine wells 20 apart whose centres are at x = 11 + 20k.
    rect(img, 0, 0, 182, 22, Rgb(20, 20, 22, 235));
    frame(img, 1, 1, 180, 20, Rgb(150, 150, 156, 255), Rgb(70, 70, 76, 255));
    for (int k = 0; k < 9; k++) {
        int x = 1 + 20 * k;
        // Dark above and light below makes the well look sunken, the reverse of the raised rim
        // around it.
        frame(img, x + 1, 2, 18, 18, Rgb(44, 44, 48, 235), Rgb(118, 118, 124, 235));
        rect(img, x + 2, 3, 16, 16, Rgb(66, 66, 72, 150));
        // The first well ends at column 19 and the next begins at 22, so the divider for k = 1
        // sits at column 21. For k = 0 it would cover the rim's left highlight, so it is skipped.
        if (k > 0) rect(img, x, 2, 1, 18, Rgb(96, 96, 102, 255));
    }
}

void drawSelection(Image& img)
{
    // A bright ring two pixels thick with a dark outline, clear inside.
    const int x0 = 0, y0 = 22, w = 24, h = 22;
    // Each ring moves in by one pixel and loses two in width and height. Four rings leave a clear
    // window of 16 x 14 starting at (4, 26).
    frame(img, x0, y0, w, h, Rgb(0, 0, 0, 200), Rgb(0, 0, 0, 200));
    frame(img, x0 + 1, y0 + 1, w - 2, h - 2, Rgb(255, 255, 255), Rgb(200, 200, 206));
    frame(img, x0 + 2, y0 + 2, w - 4, h - 4, Rgb(236, 236, 240), Rgb(176, 176, 184));
    frame(img, x0 + 3, y0 + 3, w - 6, h - 6, Rgb(0, 0, 0, 110), Rgb(0, 0, 0, 110));
}

// Buttons: a stone-grey slab with a bevel, the same along its whole length so any
// two outer ends join into a whole button.
void drawButton(Image& img, int y0, int state)
{
    // state 0 disabled, 1 normal, 2 hovered
    Rgba fillTop, fillBottom, light, shade;
    if (state == 0) {
        fillTop = Rgb(52, 52, 54), fillBottom = Rgb(42, 42, 44);
        light = Rgb(70, 70, 72), shade = Rgb(32, 32, 34);
    } else if (state == 1) {
        fillTop = Rgb(124, 124, 128), fillBottom = Rgb(104, 104, 110);
        light = Rgb(168, 168, 172), shade = Rgb(72, 72, 78);
    } else {
        // Any state other than 0 and 1 gets these colours, but the bright border at the end needs
        // exactly 2.
        fillTop = Rgb(132, 144, 196), fillBottom = Rgb(108, 120, 172);
        light = Rgb(190, 202, 246), shade = Rgb(74, 84, 128);
    }
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 200; x++) {
            // The gradient runs from row 2 to row 17, and the clamp holds the rows beyond at the
            // end colours, because Rgba_mix itself would extrapolate.
            double t = (y - 2) / 15.0;
            Rgba c = Rgba_mix(fillTop, fillBottom, Sm_clamp(t, 0, 1));
            // The noise takes the row within the button, not y0, so the three states ask for the
            // same grain and differ in colour alone.
            double n = (Hash_unit(x, y, 401) - 0.5) * 0.08 + (Noise_value(x, y, 4, 200, 402) - 0.5) * 0.06;
            c = Rgba_scale(c, 1 + n);
            Image_set(img, x, y0 + y, c);
        }
    // Border and bevel must follow the fill, which covers the whole 200 x 20 area.
    frame(img, 0, y0, 200, 20, Rgb(0, 0, 0), Rgb(0, 0, 0));
    rect(img, 1, y0 + 1, 198, 1, light);
    rect(img, 1, y0 + 1, 1, 17, light);
    rect(img, 1, y0 + 18, 198, 1, shade);
    rect(img, 198, y0 + 2, 1, 17, shade);
    if (state == 2) frame(img, 0, y0, 200, 20, Rgb(236, 236, 255), Rgb(236, 236, 255));
}

// Nine-by-nine shapes from patterns.
void shape(Image& img, int x0, int y0, const char* const rows[9], char key, Rgba c)
{
    // Characters other than key are left untouched, so a figure of several colours takes one call
    // per letter. A row ends at its terminator.
    for (int y = 0; y < 9; y++)
        for (int x = 0; rows[y][x]; x++)
            if (rows[y][x] == key) Image_set(img, x0 + x, y0 + y, c);
}

const char* const kHeart[9] = {
    ".XX...XX.", "XooX.XooX", "XoHoXoooX", "XoooooooX", "XoooooosX", ".XooooSX.", "..XoosX..", "...XoX...", "....X....",
};

// The background draws outline and dark inside, and ignores half. The other form leaves the
// outline pixels clear.
void drawHeart(Image& img, int x0, bool flashing, bool half, bool background)
{
    if (background) {
        Rgba edge = flashing ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
        shape(img, x0, 0, kHeart, 'X', edge);
        for (char k : {'o', 'H', 's', 'S'}) shape(img, x0, 0, kHeart, k, Rgb(40, 10, 10, 150));
        return;
    }
    Rgba body = flashing ? Rgb(255, 120, 120) : Rgb(214, 28, 28);
    Rgba light = flashing ? Rgb(255, 230, 230) : Rgb(255, 150, 150);
    Rgba dark = flashing ? Rgb(220, 80, 80) : Rgb(150, 12, 12);
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 9; x++) {
            char c = kHeart[y][x];
            if (c == 'X' || c == '.') continue;
            // Half a heart keeps columns 0 to 4, the middle one included.
            if (half && x > 4) continue;
            Rgba col = c == 'H' ? light : (c == 's' || c == 'S' ? dark : body);
            // The lower body is halfway to the dark tone: (214, 28, 28) and (150, 12, 12) give
            // (182, 20, 20).
            if (c == 'o' && y >= 5) col = Rgba_mix(body, dark, 0.5);
            Image_set(img, x0 + x, y, col);
        }
}

const char* const kBubble[9] = {
    "..ooooo..", ".oWWiiio.", "oWWiiiiDo", "oWiiiiiio", "oiiiiiiio", "oiiiiiiDo", "oDiiiiDDo", ".oDDDDDo.", "..ooooo..",
};

const char* const kPopping[9] = {
    ".........", "..o...o..", ".o.W.....", ".........", "o.......o", ".........", ".oD...Do.", "..o...o..", ".........",
};

}  // namespace

Image Gui_drawAtlas()
{
    Image img = Image_make(256, 256);
    drawHotbar(img);
    drawSelection(img);
    drawButton(img, 46, 0);
    drawButton(img, 66, 1);
    drawButton(img, 86, 2);
    return img;
}

Image Gui_drawIcons()
{
    Image img = Image_make(256, 256);
    // Crosshair centred on pixel (7, 7), white with a faint dark outline.
    for (int i = 2; i <= 12; i++) {
        Image_set(img, 7, i, Rgb(255, 255, 255, 230));
        Image_set(img, i, 7, Rgb(255, 255, 255, 230));
    }
    // Row and column 7 are skipped because those pixels belong to the white arms. The four pixels
    // diagonal to the centre are reached by both calls, so their alpha builds up from 90 to 148.
    for (int i = 2; i <= 12; i++)
        for (int d : {-1, 1}) {
            if (i != 7) {
                Image_blend(img, 7 + d, i, Rgb(0, 0, 0, 90));
                Image_blend(img, i, 7 + d, Rgb(0, 0, 0, 90));
            }
        }
    drawHeart(img, 16, false, false, true);
    drawHeart(img, 25, true, false, true);
    drawHeart(img, 52, false, false, false);
    drawHeart(img, 61, false, true, false);
    drawHeart(img, 70, true, false, false);
    drawHeart(img, 79, true, true, false);
    // Air bubbles at (16, 18) and (25, 18).
    shape(img, 16, 18, kBubble, 'o', Rgb(60, 130, 230));
    shape(img, 16, 18, kBubble, 'W', Rgb(235, 245, 255));
    shape(img, 16, 18, kBubble, 'D', Rgb(40, 80, 170));
    shape(img, 16, 18, kBubble, 'i', Rgb(150, 200, 255, 110));
    shape(img, 25, 18, kPopping, 'o', Rgb(90, 160, 240));
    shape(img, 25, 18, kPopping, 'W', Rgb(235, 245, 255));
    shape(img, 25, 18, kPopping, 'D', Rgb(40, 80, 170));
    return img;
}

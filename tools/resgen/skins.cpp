// The 64 x 32 skins of the box models: the player, the six mobs, the sheep's wool
// and the armour plate. Each box's region follows the models' layout: from its
// texture offset, the top and bottom (d tall) beside each other after d columns,
// then the four sides (h tall) below them: x0 side, front, x1 side, back.
#include <functional>

#include "resgen.h"
#include "synth_math.h"

namespace {

// Paints each skin one box at a time. A draw function passes box a texture offset, a size and a
// painter, and box calls that painter for each pixel of the six faces. Painters answer with flat
// colours, letter patterns or noise hashed from position and seed, so the choice of seed is part
// of the picture. The face values also serve as numbers: many painters add a multiple of the face
// to x so that the faces of a box get different noise, and reordering them would change the skins.
enum Face { kTop, kBottom, kLeft, kFront, kRight, kBack };

// The painter gets the face, the pixel inside the face (x from the face's left as
// seen from outside, y from its top) and the face's size.
using Painter = std::function<Rgba(Face face, int x, int y, int w, int h)>;

// A box spans 2 * (w + d) by d + h pixels and has to fit the 64 by 32 skin. The pig's body at (28,
// 8), sized 10 by 16 by 8, spans 36 by 24 and so ends exactly at the right and bottom edges.
void box(Image& img, int tx, int ty, int w, int h, int d, const Painter& p)
{
    struct Region {
        Face face;
        int x, y, w, h;
    };
    // For the player's body at (16, 16), sized 8 by 12 by 4, the front starts at (20, 20) and the
    // back at (32, 20). The sides are d wide, not w, so a painter's x has a different range on
    // them.
    const Region regions[6] = {
        {kTop, tx + d, ty, w, d},       {kBottom, tx + d + w, ty, w, d},    {kLeft, tx, ty + d, d, h},
        {kFront, tx + d, ty + d, w, h}, {kRight, tx + d + w, ty + d, d, h}, {kBack, tx + d + w + d, ty + d, w, h},
    };
    // Painters see coordinates local to the face, so one painter works wherever its box lies on
    // the skin.
    for (const Region& r : regions)
        for (int y = 0; y < r.h; y++)
            for (int x = 0; x < r.w; x++) Image_set(img, r.x + x, r.y + y, p(r.face, x, y, r.w, r.h));
}

// Needed where a row test is meant for the upright faces only: on the top and bottom, y runs along
// the depth instead of the height.
bool isSide(Face f)
{
    return f == kLeft || f == kFront || f == kRight || f == kBack;
}

// A colour with a little per-pixel variation (seeded by the pixel and the seed).
Rgba mottle(Rgba c, int x, int y, uint32_t seed, double amount)
{
    // Centred on zero, so the colour gets lighter as often as darker. With amount 0.12, a hash of
    // 1 gives the factor 1.06 and a hash of 0 gives 0.94.
    double n = Hash_unit(x, y, seed) - 0.5;
    return Rgba_scale(c, 1 + n * amount);
}

// A face pattern: each character picks a colour from the table, '.' keeps base.
Rgba fromPattern(const char* const* rows, int x, int y, Rgba base, std::initializer_list<std::pair<char, Rgba>> colours)
{
    // The indexes are not checked, so the pattern needs a row for each pixel row of the face and a
    // character for each column.
    char c = rows[y][x];
    for (auto& e : colours)
        if (e.first == c) return e.second;
    // Not only '.' ends up here: any letter missing from the table keeps the base, which is how
    // the 's' of the player's and the zombie's face becomes mottled skin.
    return base;
}

Image newSkin()
{
    return Image_make(64, 32);
}

// ---- Player ------------------------------------------------------------------------

Image drawPlayer()
{
    Image img = newSkin();
    const Rgba skin = Rgb(214, 160, 122), skinShade = Rgb(186, 132, 98), hair = Rgb(92, 58, 32),
               hairLight = Rgb(120, 78, 44), tunic = Rgb(46, 120, 118), tunicDark = Rgb(32, 90, 90),
               belt = Rgb(92, 62, 36), trousers = Rgb(70, 64, 98), boots = Rgb(58, 40, 28);
    // Read as the face is seen from outside: hair down to the third row, the eyes in the fifth and
    // the mouth in the seventh.
    static const char* const face[8] = {
        "hhhhhhhh", "hhhhhhhh", "hlhhhhlh", "ssssssss", "sWbssbWs", "ssssSsss", "sssmmsss", "ssssssss",
    };
    box(img, 0, 0, 8, 8, 8, [&](Face f, int x, int y, int w, int h) {
        // Every third diagonal is lighter, giving strands. It is worked out first because the top,
        // back, front and sides all use it.
        Rgba hairC = mottle(((x + y) % 3 == 0) ? hairLight : hair, x + f * 8, y, 501, 0.12);
        if (f == kTop) return hairC;
        if (f == kBottom) return skinShade;
        // The last row stays bare as the neck.
        if (f == kBack) return y < 7 ? hairC : skinShade;
        if (f == kFront)
            return fromPattern(face, x, y, mottle(skin, x, y, 502, 0.05),
                               {{'h', hairC},
                                {'l', hairLight},
                                {'W', Rgb(240, 240, 240)},
                                {'b', Rgb(46, 70, 140)},
                                {'S', skinShade},
                                {'m', Rgb(150, 90, 70)}});
        // Sides: hair down to the ear, sideburn at the front.
        bool front = (f == kLeft) ? x >= 6 : x <= 1;
        // The front edge is at high x on the left face and at low x on the right one, because the
        // two lie on either side of the front. Hair takes rows 0 to 2 all round and reaches row 5
        // behind the two front columns.
        if (y < 3 || (!front && y < 6)) return hairC;
        if (y == 4 && ((f == kLeft && x == 4) || (f == kRight && x == 3))) return skinShade;  // ear
        return mottle(skin, x, y + f, 503, 0.05);
    });
    box(img, 16, 16, 8, 12, 4, [&](Face f, int x, int y, int w, int h) {
        if (f == kTop) return tunicDark;
        if (f == kBottom) return trousers;
        Rgba c = mottle(tunic, x + f * 8, y, 504, 0.08);
        // Row 8 is the belt, with a buckle two pixels wide on the front alone. The rows below it
        // are trousers, so the tests after these two deal only with the tunic in rows 0 to 7.
        if (y == 8) return (f == kFront && (x == 3 || x == 4)) ? Rgb(200, 170, 80) : belt;
        if (y > 8) return mottle(trousers, x + f * 8, y, 505, 0.08);
        if (f == kFront && y <= 1 && (x == 3 || x == 4)) return skin;  // collar opening
        if (f == kFront && y == 2 && (x == 3 || x == 4)) return tunicDark;
        // Darker outer columns make the flat faces look rounded. This comes after the collar
        // tests, which touch only the middle columns.
        if (x == 0 || x == w - 1) return Rgba_scale(c, 0.9);
        return c;
    });
    box(img, 40, 16, 4, 12, 4, [&](Face f, int x, int y, int w, int h) {
        if (f == kTop) return tunicDark;
        if (f == kBottom) return skinShade;
        // The sleeve is rows 0 to 3, its last row dark as a hem; bare arm follows down to row 9,
        // and rows 10 and 11 are the hand in the darker skin tone.
        if (y < 4) return mottle(y == 3 ? tunicDark : tunic, x + f * 4, y, 506, 0.08);
        if (y >= 10) return mottle(skinShade, x, y, 507, 0.05);
        return mottle(skin, x + f * 4, y, 508, 0.05);
    });
    box(img, 0, 16, 4, 12, 4, [&](Face f, int x, int y, int w, int h) {
        if (f == kTop) return trousers;
        if (f == kBottom) return Rgba_scale(boots, 0.8);
        // Boots cover rows 9 to 11, and the lighter row 9 reads as their rim.
        if (y >= 9) return mottle(y == 9 ? Rgba_scale(boots, 1.25) : boots, x + f * 4, y, 509, 0.1);
        return mottle(trousers, x + f * 4, y, 510, 0.1);
    });
    return img;
}

// ---- Zombie ------------------------------------------------------------------------

Image drawZombie()
{
    Image img = newSkin();
    const Rgba skin = Rgb(92, 138, 74), skinDark = Rgb(70, 108, 56), shirt = Rgb(62, 100, 124),
               shirtDark = Rgb(44, 72, 92), trousers = Rgb(66, 52, 104), trousersDark = Rgb(48, 38, 78);
    static const char* const face[8] = {
        "dddddddd", "ssdsssss", "ssssssds", "sEEssEEs", "sEkssEks", "ssssdsss", "sMMMMMss", "ssssssss",
    };
    box(img, 0, 0, 8, 8, 8, [&](Face f, int x, int y, int w, int h) {
        Rgba s = mottle(skin, x + f * 8, y, 521, 0.18);
        // Replaces the mottled colour with flat dark skin at scattered pixels. It happens before
        // the pattern lookup, so the blotches also show through the unlisted letters of the face.
        if (Hash_unit(x + f * 8, y, 522) > 0.86) s = skinDark;
        if (f == kFront)
            return fromPattern(
                face, x, y, s,
                {{'d', skinDark}, {'E', Rgb(20, 24, 18)}, {'k', Rgb(40, 48, 30)}, {'M', Rgb(40, 56, 32)}});
        if (f == kTop) return mottle(skinDark, x, y, 523, 0.2);
        return s;
    });
    // A torn shirt: holes show the green skin.
    box(img, 16, 16, 8, 12, 4, [&](Face f, int x, int y, int w, int h) {
        if (f == kTop) return shirtDark;
        if (f == kBottom) return trousersDark;
        // Tested before the holes, so that they stay in the shirt and never open in the trousers.
        if (y >= 9) return mottle(trousers, x + f * 8, y, 524, 0.12);
        // Besides the random holes, columns 2 to 5 of the front's top row are always open, as a
        // neckline.
        bool hole = Hash_unit(x + f * 8, y, 525) > 0.88 || (f == kFront && y == 0 && x >= 2 && x <= 5);
        if (hole) return mottle(skin, x, y, 526, 0.15);
        // Each column of the last shirt row is decided on its own by the hash, so the edge looks
        // torn instead of straight.
        if (y == 8 && Hash_unit(x, f, 527) > 0.4) return mottle(skin, x, y, 528, 0.15);  // ragged hem
        return mottle(((x + y) % 5 == 0) ? shirtDark : shirt, x + f * 8, y, 529, 0.12);
    });
    box(img, 40, 16, 4, 12, 4, [&](Face f, int x, int y, int w, int h) {
        if (f == kTop) return shirtDark;
        if (f == kBottom) return skinDark;
        // The sleeve is whole for three rows, and in the fourth only some columns go on, which
        // frays its end.
        if (y < 3 || (y == 3 && Hash_unit(x, f, 530) > 0.5)) return mottle(shirt, x + f * 4, y, 531, 0.12);
        return mottle(Hash_unit(x + f * 4, y, 532) > 0.85 ? skinDark : skin, x + f * 4, y, 533, 0.15);
    });
    box(img, 0, 16, 4, 12, 4, [&](Face f, int x, int y, int w, int h) {
        if (f == kTop) return trousersDark;
        if (f == kBottom) return skinDark;
        if (y >= 10) return mottle(skinDark, x, y, 534, 0.15);  // bare feet
        // Some columns of this row already show skin, so the trouser leg ends unevenly above the
        // feet.
        if (y == 9 && Hash_unit(x, f, 535) > 0.5) return mottle(skin, x, y, 536, 0.15);
        return mottle(((x + y) % 4 == 0) ? trousersDark : trousers, x + f * 4, y, 537, 0.12);
    });
    return img;
}

// ---- Skeleton ----------------------------------------------------------------------

Image drawSkeleton()
{
    Image img = newSkin();
    const Rgba bone = Rgb(214, 210, 196), boneShade = Rgb(176, 172, 158), hollow = Rgb(34, 32, 30);
    // The alternating 't' and 'T' make light teeth with dark gaps between them; dots keep the
    // mottled bone.
    static const char* const face[8] = {
        "........", "........", ".HH..HH.", ".HH..HH.", "...nn...", ".s....s.", ".tTtTtT.", "..ssss..",
    };
    box(img, 0, 0, 8, 8, 8, [&](Face f, int x, int y, int w, int h) {
        Rgba b = mottle(bone, x + f * 8, y, 541, 0.08);
        if (f == kFront)
            return fromPattern(face, x, y, b,
                               {{'H', hollow},
                                {'n', Rgb(70, 66, 60)},
                                {'s', boneShade},
                                {'t', Rgb(238, 236, 228)},
                                {'T', Rgb(90, 86, 78)}});
        if (f == kBottom) return boneShade;
        // The front has returned by now, so this shades the lower edge of the other three sides.
        // Without isSide, the last row of the top would be darkened too.
        if (isSide(f) && y == 7) return boneShade;
        return b;
    });
    // The rib cage: spine, ribs and hips, clear between the ribs.
    box(img, 16, 16, 8, 12, 4, [&](Face f, int x, int y, int w, int h) {
        Rgba b = mottle(bone, x + f * 8, y, 542, 0.08);
        // The two outer columns are clear, so the shoulders are narrower than the box.
        if (f == kTop) return (x == 0 || x == w - 1) ? Rgba{} : b;  // shoulders
        if (f == kBottom) return b;
        bool spine = (f == kFront || f == kBack) && (x == 3 || x == 4);
        if (y <= 7) {
            // The spine comes before the rib rows, so it runs unbroken through the gaps. Ribs are
            // the odd rows 1, 3, 5 and 7; the even rows are clear beside it.
            if (spine) return boneShade;
            if (y % 2 == 1) return b;  // a rib
            return Rgba{};
        }
        // At the waist only the spine joins the ribs to the hips.
        if (y == 8 || y == 9) return spine ? boneShade : Rgba{};
        return b;  // hips
    });
    // Thin arms and legs of two by two by twelve.
    auto limb = [&](Face f, int x, int y, int w, int h) {
        Rgba b = mottle(bone, x + f * 2, y, 543, 0.08);
        if (f == kTop || f == kBottom) return boneShade;
        // Rows 5 and 6 are the middle two of the twelve, so the joint sits halfway along the limb.
        if (y == 5 || y == 6) return boneShade;  // the joint
        return b;
    };
    // Arm and leg share one painter and one seed, so the two regions come out alike.
    box(img, 40, 16, 2, 12, 2, limb);
    box(img, 0, 16, 2, 12, 2, limb);
    return img;
}

// ---- Creeper -----------------------------------------------------------------------

Rgba creeperGreen(int x, int y, uint32_t seed)
{
    // Patches of two pixels, mostly mid green, a few dark and pale ones.
    const Rgba pal[5] = {Rgb(40, 96, 38), Rgb(58, 128, 52), Rgb(76, 152, 64), Rgb(98, 172, 82), Rgb(150, 196, 136)};
    // Blends two hashes, 0.6 of one and 0.4 of the other. Values of 0.5 and 0.8 give 0.3 + 0.32 =
    // 0.62, which picks the middle green. Blending also makes extreme values rarer, so the darkest
    // and palest shades stay uncommon.
    double v = Hash_unit(x / 2 + (y % 2) * 7, y / 2 * 3 + x % 2, seed) * 0.6 + Hash_unit(x, y, seed + 1) * 0.4;
    // The limits are tested in rising order, so each one needs only its upper bound.
    int i = v < 0.18 ? 0 : v < 0.42 ? 1 : v < 0.7 ? 2 : v < 0.9 ? 3 : 4;
    return pal[i];
}

Image drawCreeper()
{
    Image img = newSkin();
    static const char* const face[8] = {
        "........", "........", "........", ".EE..EE.", ".EE..EE.", "...MM...", "..MMMM..", "..M..M..",
    };
    box(img, 0, 0, 8, 8, 8, [&](Face f, int x, int y, int w, int h) {
        Rgba g = creeperGreen(x + f * 8, y, 551);
        if (f == kFront) return fromPattern(face, x, y, g, {{'E', Rgb(16, 16, 16)}, {'M', Rgb(22, 30, 20)}});
        return g;
    });
    box(img, 16, 16, 8, 12, 4, [&](Face f, int x, int y, int w, int h) { return creeperGreen(x + f * 8, y, 552); });
    box(img, 0, 16, 4, 6, 4, [&](Face f, int x, int y, int w, int h) {
        // The sole and the lowest row of the sides share one flat dark green, which forms the
        // feet.
        if (f == kBottom || (isSide(f) && y == 5)) return Rgb(30, 70, 28);
        return creeperGreen(x + f * 4, y, 553);
    });
    return img;
}

// ---- Pig ---------------------------------------------------------------------------

Image drawPig()
{
    Image img = newSkin();
    const Rgba pink = Rgb(232, 160, 158), pinkDark = Rgb(206, 130, 130), snout = Rgb(246, 184, 182),
               hoof = Rgb(98, 66, 58);
    // The eyes sit at the outer edges with the pupils inward, and the nostrils lie inside the
    // snout.
    static const char* const face[8] = {
        "........", "........", "WK....KW", "........", "..SSSS..", "..SnnS..", "..SSSS..", "........",
    };
    box(img, 0, 0, 8, 8, 8, [&](Face f, int x, int y, int w, int h) {
        Rgba p = mottle(pink, x + f * 8, y, 561, 0.06);
        if (f == kFront)
            return fromPattern(
                face, x, y, p,
                {{'W', Rgb(250, 250, 250)}, {'K', Rgb(30, 24, 24)}, {'S', snout}, {'n', Rgb(150, 80, 84)}});
        if (f == kBottom) return pinkDark;
        return p;
    });
    // The body lies along the pig: its front face is the belly, its back face the
    // top of the back.
    box(img, 28, 8, 10, 16, 8, [&](Face f, int x, int y, int w, int h) {
        // The step of 10 matches the widest face of this box, so no two faces read the same
        // stretch of noise.
        Rgba p = mottle(pink, x + f * 10, y, 562, 0.07);
        // Halfway between the body pink and the paler snout, so the belly is lighter than the
        // flanks.
        if (f == kFront) return mottle(Rgba_mix(pink, snout, 0.5), x, y, 563, 0.05);
        // Scattered dark spots, on the back alone.
        if (f == kBack && Hash_unit(x, y, 564) > 0.93) return pinkDark;
        return p;
    });
    box(img, 0, 16, 4, 6, 4, [&](Face f, int x, int y, int w, int h) {
        // The hoof is the sole and the last two of the six side rows.
        if (f == kBottom || (isSide(f) && y >= 4)) return hoof;
        return mottle(pink, x + f * 4, y, 565, 0.06);
    });
    return img;
}

// ---- Sheep -------------------------------------------------------------------------

Rgba woolColour(int x, int y, uint32_t seed)
{
    // Curls: a light tuft with a shaded underside.
    double n = Noise_value(x, y, 2, 64, seed) * 0.6 + Hash_unit(x, y, seed + 1) * 0.4;
    const Rgba pal[4] = {Rgb(196, 192, 184), Rgb(216, 212, 204), Rgb(232, 229, 222), Rgb(246, 244, 238)};
    // The palette runs from shaded to light, so a higher value gives a brighter tuft: 0.6 picks
    // the third shade. Changing a limit shifts how much of the wool looks shaded.
    int i = n < 0.3 ? 0 : n < 0.5 ? 1 : n < 0.72 ? 2 : 3;
    return pal[i];
}

Image drawSheep()
{
    Image img = newSkin();
    const Rgba face = Rgb(222, 200, 182), faceShade = Rgb(196, 172, 154), skin = Rgb(226, 196, 184),
               hoof = Rgb(70, 58, 52);
    // Six rows of six, because the sheep's head is 6 by 6 in front, unlike the 8 by 8 heads of the
    // others.
    static const char* const pattern[6] = {
        "......", "K....K", "......", "..nn..", "..mm..", "......",
    };
    box(img, 0, 0, 6, 6, 8, [&](Face f, int x, int y, int w, int h) {
        Rgba c = mottle(face, x + f * 8, y, 571, 0.05);
        if (f == kFront)
            return fromPattern(pattern, x, y, c, {{'K', Rgb(28, 24, 22)}, {'n', Rgb(150, 110, 104)}, {'m', faceShade}});
        if (f == kBottom) return faceShade;
        return c;
    });
    // Shorn body: pale pink skin with a few stubbly tufts.
    box(img, 28, 8, 8, 16, 6, [&](Face f, int x, int y, int w, int h) {
        Rgba c = mottle(skin, x + f * 8, y, 572, 0.06);
        // Only a few pixels pass this limit, and they use the wool's own palette so that the tufts
        // match the fleece.
        if (Hash_unit(x + f * 8, y, 573) > 0.9) return woolColour(x, y, 574);
        return c;
    });
    box(img, 0, 16, 4, 12, 4, [&](Face f, int x, int y, int w, int h) {
        // The sheep's legs are twelve tall, so the hooves start at row 10, not at row 4 as on the
        // pig.
        if (f == kBottom || (isSide(f) && y >= 10)) return hoof;
        return mottle(face, x + f * 4, y, 575, 0.05);
    });
    return img;
}

// Boxes start at the sheep's own texture offsets, but only the body has the same size. The head is
// 6 deep instead of 8, so its front starts at (6, 6) here and at (8, 8) on the sheep, and the legs
// are 6 tall instead of 12. A pixel of one skin therefore need not match the same pixel of the
// other.
Image drawSheepFur()
{
    Image img = newSkin();
    box(img, 0, 0, 6, 6, 6, [&](Face f, int x, int y, int w, int h) { return woolColour(x + f * 6, y, 581); });
    box(img, 28, 8, 8, 16, 6, [&](Face f, int x, int y, int w, int h) { return woolColour(x + f * 8, y, 582); });
    box(img, 0, 16, 4, 6, 4, [&](Face f, int x, int y, int w, int h) {
        // The same grey as the darkest wool shade, so the underside looks shaded.
        if (f == kBottom) return Rgb(196, 192, 184);
        return woolColour(x + f * 4, y, 583);
    });
    return img;
}

// ---- Spider ------------------------------------------------------------------------

Rgba spiderHair(int x, int y, uint32_t seed)
{
    const Rgba pal[4] = {Rgb(26, 22, 20), Rgb(40, 34, 30), Rgb(56, 48, 42), Rgb(74, 64, 54)};
    double v = Hash_unit(x, y, seed);
    // With an even hash, about 30, 35, 25 and 10 percent of the pixels take the four shades, dark
    // to light, so the coat stays mostly dark.
    return pal[v < 0.3 ? 0 : v < 0.65 ? 1 : v < 0.9 ? 2 : 3];
}

Image drawSpider()
{
    // The boxes are packed tightly, using the corners that a box leaves unpainted. The body's top
    // and bottom end at column 31 in rows 12 to 23, and the head's sides begin at column 32 in
    // rows 12 to 19. Making a box larger can therefore overwrite its neighbour.
    Image img = newSkin();
    static const char* const eyes[8] = {
        "........", "........", ".e....e.", "..RR.RR.", ".rRR.RRr", "..r..r..", "...ff...", "..f..f..",
    };
    // Head.
    box(img, 32, 4, 8, 8, 8, [&](Face f, int x, int y, int w, int h) {
        Rgba c = spiderHair(x + f * 8, y, 591);
        if (f == kFront)
            return fromPattern(
                eyes, x, y, c,
                {{'R', Rgb(210, 30, 30)}, {'r', Rgb(150, 20, 20)}, {'e', Rgb(230, 80, 60)}, {'f', Rgb(90, 70, 56)}});
        return c;
    });
    // Neck.
    box(img, 0, 0, 6, 6, 6, [&](Face f, int x, int y, int w, int h) { return spiderHair(x + f * 6, y, 592); });
    // Body, with a pale mark on its back.
    box(img, 0, 12, 10, 8, 12, [&](Face f, int x, int y, int w, int h) {
        Rgba c = spiderHair(x + f * 12, y, 593);
        if (f == kTop) {
            // An hourglass of two triangles along the back.
            int dx = x * 2 - 9, dy = y - 6;
            // The top is 10 by 12, so its centre falls between pixels. Doubling x gives odd
            // distances from -9 to 9, and the extra -1 for the upper half gives rows 5 and 6 both
            // distance 0, which mirrors the halves.
            int ady = dy < 0 ? -dy - 1 : dy;
            int adx = dx < 0 ? -dx : dx;
            // The width grows with the distance from the middle: 2, 4, 6 and 8 pixels at distances
            // 1 to 4. At distance 1, adx may be at most 1, which leaves columns 4 and 5. Rows 5
            // and 6 stay plain, and the widest rows, 1 and 10, are the darker red.
            if (ady <= 4 && adx <= ady * 2 - 1 && ady >= 1) return ady == 4 ? Rgb(150, 40, 30) : Rgb(190, 56, 40);
        }
        return c;
    });
    // Legs: dark, with lighter joints.
    box(img, 18, 0, 16, 2, 2, [&](Face f, int x, int y, int w, int h) {
        Rgba c = spiderHair(x + f * 16, y, 594);
        // These four faces run along the leg's 16 pixels, so the two columns form rings around it.
        if ((f == kFront || f == kBack || f == kTop || f == kBottom) && (x == 5 || x == 11)) return Rgb(84, 70, 58);
        return c;
    });
    return img;
}

// ---- Armour plate --------------------------------------------------------------------

Image drawArmor()
{
    Image img = newSkin();
    const Rgba steel = Rgb(168, 172, 180), steelLight = Rgb(214, 218, 224), steelDark = Rgb(106, 110, 120),
               rivet = Rgb(72, 74, 82);
    // Keeps the steel colour and its variation the same on all pieces; callers change only the
    // position and the seed.
    auto metal = [&](int x, int y, uint32_t seed) { return mottle(steel, x, y, seed, 0.08); };
    // Helmet: clear where the face shows through.
    box(img, 0, 0, 8, 8, 8, [&](Face f, int x, int y, int w, int h) -> Rgba {
        // A light line along two edges of the top makes it look lit from one corner.
        if (f == kTop) return (x == 0 || y == 0) ? steelLight : metal(x, y, 601);
        if (f == kBottom) return Rgba{};
        if (f == kFront) {
            if (y == 0) return steelLight;
            if (y <= 2) return y == 2 ? steelDark : metal(x, y, 602);
            // Follows the brow rows and precedes the clear return, so the guard hangs from the
            // brow through rows 3 to 5 with the open face on both sides.
            if ((x == 3 || x == 4) && y <= 5) return x == 3 ? steelLight : steelDark;  // nose guard
            return Rgba{};
        }
        if (f == kBack) return y <= 6 ? (y == 6 ? steelDark : metal(x, y, 603)) : Rgba{};
        // The three columns next to the face, at high x on the left side and low x on the right.
        bool frontEdge = (f == kLeft) ? x >= 5 : x <= 2;
        if (y == 0) return steelLight;
        // Near the face the side ends at row 2, while behind it reaches row 6, each with a dark
        // rim. On the left side at row 4, column 6 is clear and column 2 is metal.
        if (y <= 2 || (!frontEdge && y <= 6)) return (y == 6 || (frontEdge && y == 2)) ? steelDark : metal(x, y, 604);
        return Rgba{};
    });
    // Chest plate over the body.
    box(img, 16, 16, 8, 12, 4, [&](Face f, int x, int y, int w, int h) -> Rgba {
        if (f == kTop) return steelLight;
        if (f == kBottom) return Rgba{};
        // The plate stops above the last two rows, and the dark row 9 closes it off.
        if (y >= 10) return Rgba{};
        if (y == 9) return steelDark;
        if (y == 0) return steelLight;
        // A light column beside a dark one makes the ridge look raised.
        if (f == kFront && (x == 3 || x == 4) && y >= 1 && y <= 8) return x == 3 ? steelLight : steelDark;  // ridge
        // Four rivets each on the front and the back, near the corners of the plate.
        if ((f == kFront || f == kBack) && (x == 1 || x == 6) && (y == 2 || y == 7)) return rivet;
        return metal(x + f * 8, y, 605);
    });
    // Shoulder pieces.
    box(img, 40, 16, 4, 12, 4, [&](Face f, int x, int y, int w, int h) -> Rgba {
        if (f == kTop) return steelLight;
        if (f == kBottom) return Rgba{};
        // Only the first five of the twelve rows are covered; the rest of the arm stays clear.
        if (y >= 5) return Rgba{};
        if (y == 4) return steelDark;
        if (y == 0) return steelLight;
        return metal(x + f * 4, y, 606);
    });
    return img;
}

}  // namespace

// Preview_draw picks the model by comparing these exact paths, so a renamed mob skin would be
// shown on the plain humanoid unless the comparison changes with it.
std::vector<NamedImage> Skins_drawAll()
{
    return {
        {"char.png", drawPlayer()},
        {"mob/zombie.png", drawZombie()},
        {"mob/skeleton.png", drawSkeleton()},
        {"mob/creeper.png", drawCreeper()},
        {"mob/pig.png", drawPig()},
        {"mob/sheep.png", drawSheep()},
        {"mob/sheep_fur.png", drawSheepFur()},
        {"mob/spider.png", drawSpider()},
        {"armor/plate.png", drawArmor()},
    };
}

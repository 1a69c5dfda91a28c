// The committed resources: made exactly by stonewick-resgen, decodable by the
// decoders the game uses, with the sizes, layouts and glyph widths the game expects.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

// Both roots come from macros the build has to define. The generated tree is read by the
// byte-for-byte comparison alone; the decoding tests read the committed tree, and that comparison
// is what carries their findings over to the generator's output.
const std::string kCommitted = std::string(STONEWICK_SOURCE_DIR) + "/resources";
const std::string kGenerated = STONEWICK_GENERATED_DIR;

struct ImageSpec {
    const char* path;
    int width, height;
};

// Used twice: these paths go into the exact list of files the tree may hold, and the sizes are
// checked against each image. An image added to the resources needs a row here, or the file list
// no longer matches.
const ImageSpec kImages[] = {
    {"terrain.png", 256, 256},  {"dirt.png", 16, 16},          {"rock.png", 16, 16},        {"water.png", 16, 16},
    {"gui.png", 256, 256},      {"icons.png", 256, 256},       {"default.png", 128, 128},   {"clouds.png", 256, 256},
    {"rain.png", 64, 128},      {"particles.png", 128, 128},   {"item/arrows.png", 32, 32}, {"char.png", 64, 32},
    {"mob/zombie.png", 64, 32}, {"mob/skeleton.png", 64, 32},  {"mob/creeper.png", 64, 32}, {"mob/pig.png", 64, 32},
    {"mob/sheep.png", 64, 32},  {"mob/sheep_fur.png", 64, 32}, {"mob/spider.png", 64, 32},  {"armor/plate.png", 64, 32},
    {"icon.png", 64, 64},
};

std::vector<std::string> stepFiles()
{
    // Four materials with four variants each give 16 paths, from sound/step/grass1.ogg to
    // sound/step/wood4.ogg.
    std::vector<std::string> out;
    for (const char* m : {"grass", "gravel", "stone", "wood"})
        for (int v = 1; v <= 4; v++) out.push_back(std::string("sound/step/") + m + std::to_string(v) + ".ogg");
    return out;
}

std::vector<std::string> musicFiles()
{
    return {"music/calm1.ogg", "music/calm2.ogg", "music/calm3.ogg"};
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Collects file paths relative to root, descending into directories. The top call passes an empty
// rel, so no path begins with a slash and the sets from two different roots can be compared
// directly. Directories themselves are not recorded.
void listFiles(const std::string& root, const std::string& rel, std::set<std::string>* out)
{
    DIR* d = opendir((root + "/" + rel).c_str());
    // A directory that cannot be opened adds nothing, so a wrong root shows up only as an empty
    // set.
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name == ".stamp") continue;
        std::string sub = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        if (stat((root + "/" + sub).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) listFiles(root, sub, out);
        else out->insert(sub);
    }
    closedir(d);
}

struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Rows run from the top with four bytes a pixel: in a 256 wide image (16, 1) starts at byte
    // (256 + 16) * 4 = 1088. There is no bounds check, so x and y must lie inside a loaded image.
    const unsigned char* at(int x, int y) const { return &rgba[((size_t)y * width + x) * 4]; }
};

Pixels load(const std::string& rel)
{
    Pixels p;
    int n = 0;
    // The final 4 makes stb_image expand every image to RGBA; n receives the file's own channel
    // count, which is not needed here. After a failed decode rgba stays empty, which is why tests
    // assert the width before calling at().
    unsigned char* data = stbi_load((kCommitted + "/" + rel).c_str(), &p.width, &p.height, &n, 4);
    if (data) {
        p.rgba.assign(data, data + (size_t)p.width * p.height * 4);
        stbi_image_free(data);
    }
    return p;
}

TEST(Resources, GeneratorReproducesEveryCommittedFileExactly)
{
    std::set<std::string> committed, generated;
    listFiles(kCommitted, "", &committed);
    listFiles(kGenerated, "", &generated);
    // Two unreadable trees would compare equal as empty sets, and the loop below would check
    // nothing.
    ASSERT_FALSE(generated.empty()) << "no generated resources in " << kGenerated;
    EXPECT_EQ(committed, generated);
    for (const std::string& f : generated)
        EXPECT_TRUE(readFile(kCommitted + "/" + f) == readFile(kGenerated + "/" + f)) << f << " differs";

    // A list kept apart from the generator, so a file that appears in or vanishes from both trees
    // alike is still noticed.
    std::set<std::string> expected = {"preview.png", "default.png.txt"};
    for (const ImageSpec& s : kImages) expected.insert(s.path);
    for (const std::string& s : stepFiles()) expected.insert(s);
    for (const std::string& s : musicFiles()) expected.insert(s);
    EXPECT_EQ(committed, expected);

    long total = 0;
    for (const std::string& f : committed) total += (long)readFile(kCommitted + "/" + f).size();
    EXPECT_LT(total, 8L * 1024 * 1024);
}

TEST(Resources, ImagesDecodeAsRgbaWithTheirSizes)
{
    for (const ImageSpec& s : kImages) {
        int w = 0, h = 0, n = 0;
        // stbi_info reports the channel count stored in the file, so the check for 4 means
        // something; load() always asks for 4. It does not decode the pixels, which the load()
        // call at the end does.
        ASSERT_TRUE(stbi_info((kCommitted + "/" + s.path).c_str(), &w, &h, &n)) << s.path;
        EXPECT_EQ(w, s.width) << s.path;
        EXPECT_EQ(h, s.height) << s.path;
        EXPECT_EQ(n, 4) << s.path;
        EXPECT_EQ(load(s.path).width, s.width) << s.path;
    }
}

// Pixel counts of a 16 x 16 terrain tile: opaque and fully clear.
void tileAlpha(const Pixels& t, int tile, int* opaque, int* clear)
{
    *opaque = *clear = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            // Tiles are numbered along rows of 16: tile 30 is column 14, row 1, so its corner is
            // at pixel (224, 16).
            int a = t.at((tile % 16) * 16 + x, (tile / 16) * 16 + y)[3];
            // A partly transparent pixel is counted in neither total, so opaque + clear falls
            // below 256 exactly when a tile has some.
            if (a == 255) ++*opaque;
            if (a == 0) ++*clear;
        }
}

TEST(Resources, TerrainHasEveryNamedTileWithSeeThroughWhereExpected)
{
    Pixels t = load("terrain.png");
    ASSERT_EQ(t.width, 256);
    const std::set<int> seeThrough = {15, 12, 13, 28, 29, 22, 49};  // plants, leaves, glass
    const std::set<int> translucent = {14};                         // the water, until its animation takes over
    std::vector<int> solid = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 16, 17, 18, 19, 20,
                              21, 23, 24, 30, 32, 33, 34, 35, 36, 37, 39, 40, 48, 55, 56};
    for (int c = 64; c <= 79; c++) solid.push_back(c);
    for (int tile : solid) {
        int opaque, clear;
        tileAlpha(t, tile, &opaque, &clear);
        EXPECT_EQ(opaque, 256) << "tile " << tile;
    }
    for (int tile : seeThrough) {
        int opaque, clear;
        tileAlpha(t, tile, &opaque, &clear);
        EXPECT_GT(opaque, 8) << "tile " << tile;
        EXPECT_GT(clear, 40) << "tile " << tile;
        EXPECT_EQ(opaque + clear, 256) << "tile " << tile << " has half-clear pixels";
    }
    for (int tile : translucent) {
        int opaque, clear;
        tileAlpha(t, tile, &opaque, &clear);
        // No clear pixel and fewer than 256 opaque ones together mean that at least one pixel is
        // partly transparent.
        EXPECT_EQ(clear, 0);
        EXPECT_LT(opaque, 256);
    }
    // The sixteen coloured blocks all differ.
    std::set<long> colours;
    for (int c = 64; c <= 79; c++) {
        long r = 0, g = 0, b = 0;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                const unsigned char* p = t.at((c % 16) * 16 + x, (c / 16) * 16 + y);
                r += p[0], g += p[1], b += p[2];
            }
        // Each channel is averaged over the tile's 256 pixels and cut to steps of 8 before
        // packing. Averages of 200 and 207 both become 25 and 208 becomes 26, so tiles that differ
        // only slightly can fall together and fail the count.
        colours.insert((r / 256 / 8) << 16 | (g / 256 / 8) << 8 | (b / 256 / 8));
    }
    EXPECT_EQ(colours.size(), 16u);
}

TEST(Resources, CrackStagesGrowAndLeaveTheRestUntouched)
{
    Pixels t = load("terrain.png");
    ASSERT_EQ(t.width, 256);
    // Starting from zero means stage 0 must already show at least one cracked pixel.
    int previous = 0;
    for (int stage = 0; stage < 10; stage++) {
        // The ten stages are tiles 240 to 249, in the atlas's last row.
        int tile = 240 + stage, cracked = 0;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                const unsigned char* p = t.at((tile % 16) * 16 + x, (tile / 16) * 16 + y);
                if (p[3] == 0) {
                    // Untouched: white, so multiplying leaves the block as it is.
                    EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255);
                    // Stage 0 has no earlier stage; the tile before it, 239, is not a crack.
                    if (stage > 0) {
                        // A pixel clear now must have been clear one stage earlier. With the
                        // strictly rising count below, each stage keeps all of the previous cracks
                        // and adds to them.
                        const unsigned char* q = t.at(((tile - 1) % 16) * 16 + x, ((tile - 1) / 16) * 16 + y);
                        EXPECT_EQ(q[3], 0) << "a crack of stage " << stage - 1 << " vanished";
                    }
                } else {
                    cracked++;
                    EXPECT_LT(p[0], 128);  // darkens the block under it
                }
            }
        EXPECT_GT(cracked, previous) << "stage " << stage;
        previous = cracked;
    }
}

TEST(Resources, FontMeasuresAsTheGameMeasuresIt)
{
    Pixels f = load("default.png");
    ASSERT_EQ(f.width, 128);
    for (int k = 33; k <= 126; k++) {
        int cx = (k % 16) * 8, cy = (k / 16) * 8;
        // The game's rule: the advance is the first column without a blue value above
        // 128, plus one; 8 when columns 0 to 6 are all filled.
        int width = 8;
        // A glyph with ink in columns 0 to 2 stops at j = 3 and gets width 4, the empty column
        // serving as the gap.
        for (int j = 0; j < 7; j++) {
            bool filled = false;
            for (int r = 0; r < 8; r++)
                if (f.at(cx + j, cy + r)[2] > 128) filled = true;
            if (!filled) {
                width = j + 1;
                break;
            }
        }
        EXPECT_GE(width, 2) << "glyph " << k;
        EXPECT_LE(width, 8) << "glyph " << k;
        // The width is measured from blue but visibility depends on alpha, so ink in the first
        // column is checked separately through alpha.
        bool inkInFirstColumn = false;
        for (int r = 0; r < 8; r++) {
            if (f.at(cx, cy + r)[3] > 0) inkInFirstColumn = true;
            // No visible pixel past the advance, so glyphs never overlap.
            for (int c = width; c < 8; c++) EXPECT_EQ(f.at(cx + c, cy + r)[3], 0) << "glyph " << k;
        }
        EXPECT_TRUE(inkInFirstColumn) << "glyph " << k;
    }
    // The space (measured as 4 by the game) and the control codes draw nothing.
    for (int k = 0; k <= 32; k++)
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++) EXPECT_EQ(f.at((k % 16) * 8 + c, (k / 16) * 8 + r)[3], 0);
}

struct Decoded {
    int channels = 0, rate = 0, frames = 0;
    double peak = 0, rms = 0;
};

Decoded decode(const std::string& rel)
{
    Decoded d;
    short* samples = nullptr;
    // The frame count is per channel and negative on failure. The samples are allocated by
    // stb_vorbis and belong to the caller, hence the free() below.
    d.frames = stb_vorbis_decode_filename((kCommitted + "/" + rel).c_str(), &d.channels, &d.rate, &samples);
    // Callers assert frames > 0 to catch this early return, which also keeps the division by n
    // away from zero.
    if (d.frames <= 0 || !samples) return d;
    double sum = 0;
    long n = (long)d.frames * d.channels;
    for (long i = 0; i < n; i++) {
        // Dividing by 32768 maps the lowest sample, -32768, to exactly 1.0, so peak lies between 0
        // and 1.
        double v = std::fabs(samples[i] / 32768.0);
        d.peak = std::max(d.peak, v);
        sum += v * v;
    }
    d.rms = std::sqrt(sum / n);
    free(samples);
    return d;
}

TEST(Resources, StepSoundsAreShortMonoAndDiffer)
{
    std::set<std::string> contents;
    for (const std::string& f : stepFiles()) {
        Decoded d = decode(f);
        ASSERT_GT(d.frames, 0) << f;
        EXPECT_EQ(d.channels, 1) << f;
        EXPECT_EQ(d.rate, 44100) << f;
        // 44100 / 20 is 2205 frames, so a step lasts more than 50 milliseconds and less than a
        // second.
        EXPECT_GT(d.frames, 44100 / 20) << f;
        EXPECT_LT(d.frames, 44100) << f;
        EXPECT_GT(d.peak, 0.2) << f;
        EXPECT_LT(d.peak, 0.99) << f;
        // The set holds whole file contents, so two byte-identical files would leave it smaller
        // than the list.
        contents.insert(readFile(kCommitted + "/" + f));
    }
    EXPECT_EQ(contents.size(), stepFiles().size());
}

TEST(Resources, MusicIsStereoOfOneToThreeMinutesWithoutClipping)
{
    for (const std::string& f : musicFiles()) {
        Decoded d = decode(f);
        ASSERT_GT(d.frames, 0) << f;
        EXPECT_EQ(d.channels, 2) << f;
        EXPECT_EQ(d.rate, 44100) << f;
        // Frames count both channels together, so one minute is 2646000 frames in stereo too.
        EXPECT_GE(d.frames, 60 * 44100) << f;
        EXPECT_LE(d.frames, 180 * 44100) << f;
        EXPECT_LT(d.peak, 0.95) << f;
        // The floor on the average level catches a track that is nearly silent apart from a few
        // peaks.
        EXPECT_GT(d.rms, 0.03) << f;
    }
}

}  // namespace

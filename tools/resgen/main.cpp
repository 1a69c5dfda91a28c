// stonewick-resgen OUTDIR: writes every image, sound and music file the game loads,
// plus a contact sheet of the images, into OUTDIR (laid out as resources/).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "resgen.h"

// Runs the generator from the command line: makes the directories, draws the images in memory,
// writes them, builds the contact sheet from those same images, then encodes the sounds and music.
// Failures to write are collected in ok and the run carries on, while a missing directory or font
// ends it at once. The exit code is 2 for wrong usage, 1 for a failure and 0 otherwise.
static bool makeDir(const std::string& path)
{
    // An existing path counts as success, so a second run into the same place works.
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    fprintf(stderr, "stonewick-resgen: cannot create %s: %s\n", path.c_str(), strerror(errno));
    return false;
}

static bool makeDirs(const std::string& root)
{
    // Parents come before children because mkdir creates one level. The parent of OUTDIR itself
    // must already exist.
    for (const char* sub : {"", "/item", "/mob", "/armor", "/sound", "/sound/step", "/music"})
        if (!makeDir(root + sub)) return false;
    return true;
}

static bool writeText(const std::string& path, const char* text)
{
    FILE* f = fopen(path.c_str(), "wb");
    bool ok = f && fputs(text, f) >= 0;
    // Buffered text may reach the disk no earlier than fclose, so its result counts as well.
    if (f && fclose(f) != 0) ok = false;
    if (!ok) fprintf(stderr, "stonewick-resgen: cannot write %s\n", path.c_str());
    return ok;
}

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0') {
        fprintf(stderr, "usage: stonewick-resgen OUTDIR\n");
        return 2;
    }
    std::string out = argv[1];
    if (!makeDirs(out)) return 1;
    bool ok = true;

    Image terrain = Terrain_draw();
    Image gui = Gui_drawAtlas();
    Image icons = Gui_drawIcons();
    Image font;
    if (!Font_drawAtlas(kFontPath, &font)) {
        fprintf(stderr, "stonewick-resgen: cannot read the font %s\n", kFontPath);
        return 1;
    }
    std::vector<NamedImage> surfaces = {
        {"dirt.png", Surface_dirt()},          {"rock.png", Surface_rock()}, {"water.png", Surface_water()},
        {"clouds.png", Surface_clouds()},      {"rain.png", Surface_rain()}, {"particles.png", Surface_particles()},
        {"item/arrows.png", Surface_arrows()},
    };
    std::vector<NamedImage> skins = Skins_drawAll();

    // The &= evaluates its right side even when ok is already false, so the remaining files are
    // still attempted.
    ok &= Image_writePng(terrain, out + "/terrain.png");
    ok &= Image_writePng(gui, out + "/gui.png");
    ok &= Image_writePng(icons, out + "/icons.png");
    ok &= Image_writePng(font, out + "/default.png");
    ok &= Image_writePng(Icon_draw(terrain), out + "/icon.png");
    ok &= writeText(out + "/default.png.txt", kFontNote);
    for (const NamedImage& s : surfaces) ok &= Image_writePng(s.image, out + "/" + s.path);
    for (const NamedImage& s : skins) ok &= Image_writePng(s.image, out + "/" + s.path);

    PreviewInput in{&terrain, &gui, &icons, &font, {}, {}};
    // These pointers aim into the vectors, which must not grow or shrink until the preview is
    // drawn.
    for (const NamedImage& s : skins) in.skins.push_back(&s);
    for (const NamedImage& s : surfaces) in.surfaces.push_back(&s);
    ok &= Image_writePng(Preview_draw(in), out + "/preview.png");

    // Footsteps: mono, short; the stream serials are fixed so the files never change.
    int serial = 0x5700;
    for (const char* material : {"grass", "gravel", "stone", "wood"})
        for (int v = 1; v <= 4; v++) {
            std::string path = out + "/sound/step/" + material + std::to_string(v) + ".ogg";
            // Sixteen sounds take serials 0x5700 to 0x570f, in loop order.
            ok &= Ogg_write(path, StepSound_make(material, v), 1, 44100, 0.4f, serial++);
        }
    for (int piece = 1; piece <= 3; piece++) {
        std::string path = out + "/music/calm" + std::to_string(piece) + ".ogg";
        ok &= Ogg_write(path, Music_compose(piece), 2, 44100, 0.5f, 0x4d00 + piece);
    }
    return ok ? 0 : 1;
}

// The parts of the resource generator: each draws or synthesizes one family of files.
#pragma once
#include <string>
#include <vector>

#include "image.h"

// Terrain atlas: 16 x 16 tiles of 16 pixels.
Image Terrain_draw();
// The repeating 16 x 16 surfaces and the small effect images.
Image Surface_dirt();
Image Surface_rock();
Image Surface_water();
Image Surface_clouds();
Image Surface_rain();
Image Surface_particles();
Image Surface_arrows();
// Hotbar, selection frame and buttons; HUD icons.
Image Gui_drawAtlas();
Image Gui_drawIcons();
// The 8 x 8 font from an X11 bitmap font file; false when it cannot be read.
bool Font_drawAtlas(const std::string& fontPath, Image* out);
// The font file the glyphs are taken from, and the note on its origin and licence
// that goes beside the image.
extern const char* const kFontPath;
extern const char* const kFontNote;

// The 64 x 64 icon of the desktop entry, drawn from the terrain atlas.
Image Icon_draw(const Image& terrain);

struct NamedImage {
    std::string path;  // relative to the resources folder
    Image image;
};
// Every 64 x 32 skin: player, mobs, wool, armour.
std::vector<NamedImage> Skins_drawAll();

struct PreviewInput {
    const Image* terrain;
    const Image* gui;
    const Image* icons;
    const Image* font;
    std::vector<const NamedImage*> skins;
    std::vector<const NamedImage*> surfaces;
};
Image Preview_draw(const PreviewInput& in);

// Footstep of a material ("grass", "gravel", "stone", "wood"), variant 1..4:
// mono samples at 44100 Hz in -1..1.
std::vector<float> StepSound_make(const std::string& material, int variant);
// Calm piece 1..3: interleaved stereo samples at 44100 Hz in -1..1.
std::vector<float> Music_compose(int piece);

// Encodes samples (interleaved when stereo) as Ogg Vorbis with a fixed stream serial.
bool Ogg_write(const std::string& path, const std::vector<float>& samples, int channels, int rate, float quality,
               int serial);

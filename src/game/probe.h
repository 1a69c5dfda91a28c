// The frame-rate probe (stonewick --bench-frames SECONDS ...): its options from
// the command line, the fixed level, view and crowd it sets up, and the figures
// it takes of every frame until it prints them. The module owns both; the rest
// of the game asks it whether it runs and what it chose.
#pragma once
#include <cstdint>

struct LevelGenConfig;
struct Renderer;
struct WorldSim;

struct ProbeOptions {
    int32_t frameSeconds;  // how long frames are timed; 0: no probe
    // --bench-at X Y Z YAW PITCH: where the probe stands and looks.
    bool at;
    float x, y, z, yaw, pitch;
    // --bench-cull: bit 0 back faces, bit 1 hidden chunks, bit 2 hidden quads left
    // out, bit 3 the quads every frame (default the first three).
    int32_t cull;
    int32_t mobs;      // --bench-mobs N: N mobs stand frozen in view and no others come (-1: not given)
    int32_t geometry;  // --bench-geometry lists|buffers: how chunks are drawn (-1: the renderer's choice)
    int32_t size;      // --bench-size small|normal|huge: the level is 128 << size blocks square
    bool oracle;       // --bench-oracle: the probe ends by counting the quads that own a pixel
};

// Takes "--bench-frames SECONDS [--bench-at X Y Z YAW PITCH] [--bench-cull
// none|faces|hidden|chunks|quads|all|always] [--bench-geometry lists|buffers]
// [--bench-mobs N] [--bench-size small|normal|huge] [--bench-oracle]";
// false (and no probe) when argv does not start with it.
bool Probe_parseArgs(int argc, const char* const* argv);
// Whether this run is the probe, and what it was asked for.
bool Probe_running();
const ProbeOptions* Probe_options();
// "launch to fully drawn" counts from here (the start of start-up).
void Probe_markLaunch();
// The probe's level: always the same seed, 64 high, 256 square unless --bench-size says otherwise.
void Probe_generateLevel(WorldSim* world, const LevelGenConfig* config);
// The fixed view (or the --bench-at one) and the frozen crowd, once the level
// and the player are in. What the renderer leaves out is given to Render_init
// from the options.
void Probe_setUpView(WorldSim* world);
// The --bench-mobs crowd: fixed kinds, places and poses in front of the player.
void Probe_placeMobs(WorldSim* world, int32_t count);
// After each frame: waits until every chunk is built, then times the frames
// and takes the renderer's counts; true once the figures are printed (and,
// with --bench-oracle, the quads owning a pixel counted) and the game should close.
bool Probe_afterFrame(Renderer* renderer);

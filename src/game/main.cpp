// Process entry: stonewick [host [port [user name]]], or
// stonewick --bench-frames SECONDS [--bench-at X Y Z YAW PITCH]
// [--bench-cull none|faces|hidden|chunks|quads|all|always] [--bench-geometry lists|buffers]
// [--bench-mobs N] [--bench-size small|normal|huge] [--bench-oracle] to measure the frame rate
// on a fixed level, from the spawn or the given place, with what the renderer
// leaves out, how it keeps the chunks' geometry, with N frozen mobs in view,
// and on a level of 128, 256 (the default) or 512 blocks square.
#include <cstdlib>
#include <cstring>

#include "base/math_tables.h"
#include "base/random.h"
#include "game/game.h"
#include "game/probe.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/heap.h"
#include "platform/signals.h"

int main(int argc, char** argv)
{
    File_binaryStandardStreams();
    Platform_installQuitSignals();
    Heap_keepLargeBlocksApart();
    if (Probe_parseArgs(argc, argv)) {
        // A probe, not a host name: single-player on the probe's own level.
        CommandLine_parse(&game.cmd, 1, argv);
    } else {
        CommandLine_parse(&game.cmd, argc, argv);
    }
    Math_initTables();
    Math_seedRandom(Platform_seedTime());
    game.windowWasFocused = true;
    Game_run();
    return 0;
}

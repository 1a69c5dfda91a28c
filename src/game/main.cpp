// Process entry: stonewick [host [port [user name]]], or
// stonewick --bench-frames SECONDS [--bench-at X Y Z YAW PITCH]
// [--bench-cull none|faces|hidden|all] [--bench-geometry lists|buffers]
// [--bench-mobs N] to measure the frame rate on a fixed level, from the spawn
// or the given place, with what the renderer leaves out, how it keeps the
// chunks' geometry, and with N frozen mobs in view.
#include <cstdlib>
#include <cstring>

#include "base/math_tables.h"
#include "base/random.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/signals.h"

int main(int argc, char** argv)
{
    Platform_installQuitSignals();
    Heap_keepLargeBlocksApart();
    if (argc >= 3 && strcmp(argv[1], "--bench-frames") == 0) {
        // A probe, not a host name: single-player on the probe's own level.
        int seconds = atoi(argv[2]);
        game.benchFrameSeconds = seconds > 0 ? (seconds < 3600 ? seconds : 3600) : 1;
        game.benchCull = 3;
        game.benchMobs = -1;
        game.benchGeometry = -1;
        for (int i = 3; i < argc; i++) {
            if (strcmp(argv[i], "--bench-at") == 0 && i + 5 < argc) {
                float v[5];
                for (int k = 0; k < 5; k++) {
                    v[k] = strtof(argv[i + 1 + k], nullptr);
                    if (!(v[k] > -1.0e6f && v[k] < 1.0e6f)) v[k] = 0.0f;  // NaN and the absurd
                }
                game.benchAt = true;
                game.benchX = v[0];
                game.benchY = v[1];
                game.benchZ = v[2];
                game.benchYaw = v[3];
                game.benchPitch = v[4];
                i += 5;
            } else if (strcmp(argv[i], "--bench-cull") == 0 && i + 1 < argc) {
                const char* what = argv[++i];
                game.benchCull = strcmp(what, "none") == 0     ? 0
                                 : strcmp(what, "faces") == 0  ? 1
                                 : strcmp(what, "hidden") == 0 ? 2
                                                               : 3;
            } else if (strcmp(argv[i], "--bench-mobs") == 0 && i + 1 < argc) {
                int n = atoi(argv[++i]);
                game.benchMobs = n < 0 ? 0 : (n > 4096 ? 4096 : n);
            } else if (strcmp(argv[i], "--bench-geometry") == 0 && i + 1 < argc) {
                game.benchGeometry = strcmp(argv[++i], "lists") == 0 ? 0 : 1;
            }
        }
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

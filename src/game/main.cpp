// Process entry: stonewick [host [port [user name]]], or
// stonewick --bench-frames SECONDS to measure the frame rate on a fixed level.
#include <cstdlib>
#include <cstring>

#include "base/math_tables.h"
#include "game/game.h"
#include "platform/signals.h"

int main(int argc, char** argv)
{
    Platform_installQuitSignals();
    if (argc == 3 && strcmp(argv[1], "--bench-frames") == 0) {
        // A probe, not a host name: single-player on the probe's own level.
        int seconds = atoi(argv[2]);
        game.benchFrameSeconds = seconds > 0 ? (seconds < 3600 ? seconds : 3600) : 1;
        CommandLine_parse(&game.cmd, 1, argv);
    } else {
        CommandLine_parse(&game.cmd, argc, argv);
    }
    Math_initTables();
    game.windowWasFocused = true;
    Game_run();
    return 0;
}

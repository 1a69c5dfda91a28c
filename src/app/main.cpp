// Process entry: stonewick [host [port [user name]]].
#include "app/game.h"
#include "app/math_tables.h"
#include "platform/signals.h"

int main(int argc, char** argv)
{
    Platform_installQuitSignals();
    CommandLine_parse(&game.cmd, argc, argv);
    Math_initTables();
    game.windowWasFocused = true;
    Game_run();
    return 0;
}

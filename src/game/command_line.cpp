// Command-line parsing for the game.
#include "game/command_line.h"

#include <cstdlib>
#include <cstring>

// Keeps at most cap - 1 bytes plus the terminator, so cap must be at least 1: a 64-byte field
// holds 63.
static void copyCut(char* dst, size_t cap, const char* src)
{
    size_t n = strnlen(src, cap - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

void CommandLine_parse(CommandLine* cl, int argc, const char* const* argv)
{
    // Texts not given stay empty, which CommandLine_playerName relies on.
    memset(cl, 0, sizeof *cl);
    cl->port = 25565;
    if (argc > 1) copyCut(cl->host, sizeof cl->host, argv[1]);
    if (argc > 2) cl->port = atoi(argv[2]);
    if (argc > 3) copyCut(cl->userName, sizeof cl->userName, argv[3]);
}

const char* CommandLine_playerName(const CommandLine* cl)
{
    // An empty host wins even over a given user name.
    if (cl->host[0] == 0) return "anonymous";
    return cl->userName[0] ? cl->userName : "guest";
}

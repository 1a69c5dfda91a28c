// stonewick-server: shares one level with the players who join it.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/random.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/heap.h"
#include "platform/signals.h"
#include "server/server.h"

// Only prints, leaving the exit code to the caller: 0 after --help, 2 after a bad command line.
static void usage()
{
    fprintf(stderr,
            "usage: stonewick-server [--port P] [--level FILE] [--name TEXT] [--motd TEXT]\n"
            "                        [--max-players N] [--seed S]\n"
            "  --port P         TCP port to listen on (default 25565)\n"
            "  --level FILE     the level file (default server-level.dat; made when absent)\n"
            "  --name TEXT      the server's name shown while joining\n"
            "  --motd TEXT      the message of the day shown while joining\n"
            "  --max-players N  at most N players at once, 1 to 127 (default 16)\n"
            "  --seed S         the seed of a level generated when the file is absent\n");
}

// Accepts a whole decimal number from low to high, both included. On failure out keeps its old
// value.
static bool number(const char* text, int64_t low, int64_t high, int64_t* out)
{
    // strtoll reports overflow through errno but never clears it, so a leftover error would reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    long long v = strtoll(text, &end, 10);
    // With no digits, end stays at text; with trailing characters, as in "80x", it stops at the x.
    // Both are refused, as is an empty string.
    if (errno || end == text || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

// Fills options from the command line; false (after saying why) on a bad one.
static bool parse(int argc, char** argv, ServerOptions* o)
{
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        // Tested before the check for a value, since help takes none and may be the last argument.
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            usage();
            exit(0);
        }
        if (i + 1 >= argc) {
            fprintf(stderr, "stonewick-server: %s needs a value\n", a);
            return false;
        }
        // Options come in pairs: this steps onto the value, and the loop's own increment then
        // moves to the next option. An option given twice keeps its last value.
        const char* v = argv[++i];
        int64_t n = 0;
        if (strcmp(a, "--port") == 0) {
            if (!number(v, 1, 65535, &n)) {
                fprintf(stderr, "stonewick-server: --port must be 1 to 65535\n");
                return false;
            }
            o->port = (int)n;
        } else if (strcmp(a, "--level") == 0) {
            // The length must leave room for the terminating zero. A path cut short would name a
            // different file, so a long one is refused, while --name and --motd below are simply
            // truncated to their buffers.
            if (!v[0] || strlen(v) >= sizeof o->levelPath) {
                fprintf(stderr, "stonewick-server: --level needs a path of at most %zu characters\n",
                        sizeof o->levelPath - 1);
                return false;
            }
            snprintf(o->levelPath, sizeof o->levelPath, "%s", v);
        } else if (strcmp(a, "--name") == 0) {
            snprintf(o->name, sizeof o->name, "%s", v);
        } else if (strcmp(a, "--motd") == 0) {
            snprintf(o->motd, sizeof o->motd, "%s", v);
        } else if (strcmp(a, "--max-players") == 0) {
            if (!number(v, 1, SERVER_MAX_PLAYERS, &n)) {
                fprintf(stderr, "stonewick-server: --max-players must be 1 to %d\n", SERVER_MAX_PLAYERS);
                return false;
            }
            o->maxPlayers = (int)n;
        } else if (strcmp(a, "--seed") == 0) {
            // The limits span the whole int64_t range, so only malformed or overflowing text
            // fails.
            if (!number(v, INT64_MIN, INT64_MAX, &n)) {
                fprintf(stderr, "stonewick-server: --seed must be a whole number\n");
                return false;
            }
            // A separate flag marks the seed as given, so 0 can be asked for like any other value.
            o->fixedSeed = true;
            o->seed = n;
        } else {
            fprintf(stderr, "stonewick-server: unknown option %s\n", a);
            return false;
        }
    }
    return true;
}

// Exits with 2 for a bad command line, 1 when the server can't open or the level can't be saved,
// and 0 after a stop with the level saved.
int main(int argc, char** argv)
{
    File_binaryStandardStreams();
    // A stop asked for at any moment from here on ends the server the orderly way.
    Platform_installQuitSignals();
    // Each connection's queues are given back to the system when it ends.
    Heap_keepLargeBlocksApart();
    Math_seedRandom(Platform_seedTime());
    // Defaults go in first because parse writes only the options that were given.
    ServerOptions options = ServerOptions_defaults();
    if (!parse(argc, argv, &options)) {
        usage();
        return 2;
    }
    // Static storage keeps the server off the stack.
    static Server server;
    char error[512];
    // On failure the reason is in error, and the server is neither run nor closed.
    if (!Server_open(&server, &options, error, sizeof error)) {
        fprintf(stderr, "stonewick-server: %s\n", error);
        return 1;
    }
    // Reads the level's size through server.world, so it has to come after a successful open.
    fprintf(stderr, "stonewick-server: listening on port %d, level %s (%d x %d x %d), at most %d players\n",
            server.options.port, options.levelPath, server.world->level.width, server.world->level.height,
            server.world->level.depth, server.options.maxPlayers);
    Server_run(&server);
    fprintf(stderr, "stonewick-server: stopping\n");
    // The result of the save becomes the exit code, so a script that started the server can tell
    // when the level was not saved.
    bool saved = Server_close(&server);
    if (saved) fprintf(stderr, "stonewick-server: level saved to %s\n", options.levelPath);
    return saved ? 0 : 1;
}

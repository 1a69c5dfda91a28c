// stonewick-level: generates a level the way the game does, with a progress
// bar on standard error, optionally writing its blocks and printing statistics.
#include <zlib.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "base/math_tables.h"
#include "world/block.h"
#include "world/level.h"

static void usage()
{
    fputs(
        "usage: stonewick-level generate [--seed S] [--size small|normal|huge|WxHxD] [--raw FILE] [--stats]\n"
        "  --seed S   reproducible generation from the integer seed S\n"
        "  --size     128x128x64, 256x256x64 (the default), 512x512x64, or width x height x depth\n"
        "  --raw FILE write the blocks, width*height*depth bytes, x fastest, then z, then y\n"
        "  --stats    print the level's sizes, spawn, names, block checksum and counts as JSON\n",
        stderr);
    exit(2);
}

static bool parseInt64(const char* text, int64_t* out)
{
    if (!*text) return false;
    errno = 0;
    char* end = nullptr;
    long long v = strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

// One positive dimension of WxHxD, up to the next 'x' or the end.
static bool parseDimension(const char** text, int* out)
{
    const char* p = *text;
    int64_t v = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > INT32_MAX) return false;
        p++;
        digits++;
    }
    if (digits == 0 || v < 1) return false;
    *out = (int)v;
    *text = p;
    return true;
}

static bool parseSize(const char* text, int* w, int* h, int* d)
{
    if (strcmp(text, "small") == 0) {
        *w = 128, *h = 128, *d = 64;
        return true;
    }
    if (strcmp(text, "normal") == 0) {
        *w = 256, *h = 256, *d = 64;
        return true;
    }
    if (strcmp(text, "huge") == 0) {
        *w = 512, *h = 512, *d = 64;
        return true;
    }
    const char* p = text;
    if (!parseDimension(&p, w) || *p++ != 'x') return false;
    if (!parseDimension(&p, h) || *p++ != 'x') return false;
    if (!parseDimension(&p, d) || *p != '\0') return false;
    return true;
}

// The progress bar: the phase text, a bar and the percentage. On a terminal
// it is redrawn in place; otherwise each phase gets one line with its final state.
struct ProgressBar {
    char text[64];
    int percent;
    bool pending;  // a phase line is open
    bool terminal;
};

static void drawBar(const ProgressBar* bar)
{
    char cells[41];
    int p = bar->percent < 0 ? 0 : (bar->percent > 100 ? 100 : bar->percent);
    int filled = p * 40 / 100;
    for (int i = 0; i < 40; i++) cells[i] = i < filled ? '#' : '.';
    cells[40] = '\0';
    if (bar->percent < 0) fprintf(stderr, "\r%-12s [%s]     ", bar->text, cells);
    else fprintf(stderr, "\r%-12s [%s] %3d%%", bar->text, cells, p);
}

// Ends the open phase line.
static void closeBar(ProgressBar* bar)
{
    if (!bar->pending) return;
    if (!bar->terminal) drawBar(bar);
    fputc('\n', stderr);
    bar->pending = false;
}

static void barTitle(void* context, const char* title)
{
    ProgressBar* bar = (ProgressBar*)context;
    closeBar(bar);
    fprintf(stderr, "%s\n", title);
}

static void barText(void* context, const char* text)
{
    ProgressBar* bar = (ProgressBar*)context;
    closeBar(bar);
    snprintf(bar->text, sizeof bar->text, "%s", text);
    bar->percent = -1;
    bar->pending = true;
    if (bar->terminal) drawBar(bar);
}

static void barPercent(void* context, int percent)
{
    ProgressBar* bar = (ProgressBar*)context;
    if (percent == bar->percent) return;
    bar->percent = percent;
    if (bar->terminal) drawBar(bar);
}

static void printJsonString(const char* s)
{
    putchar('"');
    for (const unsigned char* p = (const unsigned char*)s; *p; p++) {
        if (*p == '"' || *p == '\\') printf("\\%c", *p);
        else if (*p < 0x20) printf("\\u%04x", *p);
        else putchar(*p);
    }
    putchar('"');
}

static uint32_t blocksCrc32(const uint8_t* data, size_t n)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (n > 0) {
        uInt chunk = n > (1u << 30) ? (1u << 30) : (uInt)n;
        crc = crc32(crc, data, chunk);
        data += chunk;
        n -= chunk;
    }
    return (uint32_t)crc;
}

static void printStats(const Level* level)
{
    size_t n = (size_t)level->width * level->height * level->depth;
    uint64_t counts[256] = {};
    for (size_t i = 0; i < n; i++) counts[level->blocks[i]]++;
    printf("{\"width\": %d, \"height\": %d, \"depth\": %d, ", level->width, level->height, level->depth);
    printf("\"xSpawn\": %d, \"ySpawn\": %d, \"zSpawn\": %d, ", level->xSpawn, level->ySpawn, level->zSpawn);
    printf("\"name\": ");
    printJsonString(level->name);
    printf(", \"creator\": ");
    printJsonString(level->creator);
    printf(", \"waterLevel\": %d, \"blocksCrc32\": %" PRIu32 ", \"counts\": {", level->waterLevel,
           blocksCrc32(level->blocks, n));
    bool first = true;
    for (int id = 0; id < 256; id++) {
        if (!counts[id]) continue;
        printf("%s\"%d\": %" PRIu64, first ? "" : ", ", id, counts[id]);
        first = false;
    }
    printf("}}\n");
}

static bool writeRaw(const char* path, const Level* level)
{
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    size_t n = (size_t)level->width * level->height * level->depth;
    bool ok = fwrite(level->blocks, 1, n, f) == n;
    ok = (fclose(f) == 0) && ok;
    return ok;
}

int main(int argc, char** argv)
{
    if (argc < 2 || strcmp(argv[1], "generate") != 0) usage();
    int w = 256, h = 256, d = 64;
    const char* rawPath = nullptr;
    bool stats = false;
    LevelGenConfig config = LevelGenConfig_defaults();
    for (int i = 2; i < argc; i++) {
        const char* arg = argv[i];
        if (strcmp(arg, "--seed") == 0 && i + 1 < argc) {
            int64_t seed;
            if (!parseInt64(argv[++i], &seed)) usage();
            config.fixedSeed = 1;
            config.seed = seed;
        } else if (strcmp(arg, "--size") == 0 && i + 1 < argc) {
            if (!parseSize(argv[++i], &w, &h, &d)) usage();
        } else if (strcmp(arg, "--raw") == 0 && i + 1 < argc) {
            rawPath = argv[++i];
            if (!*rawPath) usage();
        } else if (strcmp(arg, "--stats") == 0) {
            stats = true;
        } else {
            usage();
        }
    }

    Math_initTables();
    BlockTypes_init();
    ProgressBar bar = {};
    bar.terminal = isatty(STDERR_FILENO) != 0;
    config.progress = ProgressSink{&bar, barTitle, barText, barPercent};

    static Level level;
    level.growTrees = 1;
    Level_init(&level, w, h, d);
    Level_generateNew(&level, w, h, d, &config);
    closeBar(&bar);

    int status = 0;
    if (rawPath && !writeRaw(rawPath, &level)) {
        fprintf(stderr, "stonewick-level: cannot write %s: %s\n", rawPath, strerror(errno));
        status = 1;
    }
    if (stats && status == 0) printStats(&level);
    fflush(stdout);
    Level_destroy(&level);
    return status;
}

// stonewick-level: generates a level the way the game does (with a progress bar
// on standard error, its blocks, statistics or a level file), shows what a level
// file holds, and re-saves a level file with the game's own reader and writer.
#include <zlib.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <vector>

#include "base/math_tables.h"
#include "entity/mob_kinds.h"
#include "entity/player.h"
#include "entity/world_sim.h"
#include "persist/level_file.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "world/block.h"
#include "world/level.h"

static void usage()
{
    fputs(
        "usage: stonewick-level generate [--seed S] [--size small|normal|huge|WxHxD] [--raw FILE] [--stats] [--out "
        "FILE]\n"
        "       stonewick-level info FILE\n"
        "       stonewick-level resave IN OUT\n"
        "  --seed S   reproducible generation from the integer seed S\n"
        "  --size     128x128x64, 256x256x64 (the default), 512x512x64, or width x height x depth\n"
        "  --raw FILE write the blocks, width*height*depth bytes, x fastest, then z, then y\n"
        "  --stats    print the level's sizes, spawn, names, block checksum and counts as JSON\n"
        "  --out FILE save the level, its mobs and a new player at the spawn as a level file\n"
        "  info       print what a level file holds as JSON: the level and every entity\n"
        "  resave     load IN as the game does and save it as OUT (always the current version)\n",
        stderr);
    // This does not return, and the callers rely on it: main goes on to read argv[1] straight
    // after its check of argc.
    exit(2);
}

static bool parseInt64(const char* text, int64_t* out)
{
    if (!*text) return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise look like a bad number.
    errno = 0;
    char* end = nullptr;
    long long v = strtoll(text, &end, 10);
    // The whole text must be used up: "12abc" stops at the a, and "twelve" stops at once with end
    // still at its t. On failure out is not written.
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

// One positive dimension of WxHxD, up to the next 'x' or the end.
static bool parseDimension(const char** text, int* out)
{
    const char* p = *text;
    // The value is held in 64 bits and checked after each digit. It is at most INT32_MAX before
    // the next step, so multiplying by ten cannot overflow.
    int64_t v = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > INT32_MAX) return false;
        p++;
        digits++;
    }
    // Digits are counted because an empty field would otherwise look like 0; both are refused. The
    // outputs are written after this point, so a failure leaves them as they were.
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
    // The || stops at the first failure, so p steps over the x after a dimension has been read. In
    // "64x64" the second dimension ends at the terminator where an x is due, and parsing stops
    // there.
    if (!parseDimension(&p, w) || *p++ != 'x') return false;
    if (!parseDimension(&p, h) || *p++ != 'x') return false;
    // The text must end here, which refuses "64x64x64x1". A late failure may leave w and h already
    // changed, so the caller has to give up and not use them.
    if (!parseDimension(&p, d) || *p != '\0') return false;
    return true;
}

// The progress bar: the phase text, a bar and the percentage. On a terminal
// it is redrawn in place; otherwise each phase gets one line with its final state.
struct ProgressBar {
    char text[64];
    // -1 stands for a phase that has not reported a percentage yet.
    int percent;
    bool pending;  // a phase line is open
    bool terminal;
};

static void drawBar(const ProgressBar* bar)
{
    char cells[41];
    int p = bar->percent < 0 ? 0 : (bar->percent > 100 ? 100 : bar->percent);
    // The division rounds down, so 50 percent fills 20 cells and 99 percent fills 39; the bar is
    // full at 100 alone.
    int filled = p * 40 / 100;
    for (int i = 0; i < 40; i++) cells[i] = i < filled ? '#' : '.';
    cells[40] = '\0';
    // The five blanks are as wide as a percentage such as " 100%", so they wipe out the number of
    // an earlier drawing on the same line.
    if (bar->percent < 0) fprintf(stderr, "\r%-12s [%s]     ", bar->text, cells);
    else fprintf(stderr, "\r%-12s [%s] %3d%%", bar->text, cells, p);
}

// Ends the open phase line.
static void closeBar(ProgressBar* bar)
{
    if (!bar->pending) return;
    // Away from a terminal this is the one place that draws, which gives each phase a single line
    // with its last percentage.
    if (!bar->terminal) drawBar(bar);
    fputc('\n', stderr);
    // Clearing the flag makes a second call do nothing, so main can close the bar whether or not a
    // phase is open.
    bar->pending = false;
}

static void barTitle(void* context, const char* title)
{
    ProgressBar* bar = (ProgressBar*)context;
    // The open phase has to end first, or the title would run on in its line.
    closeBar(bar);
    fprintf(stderr, "%s\n", title);
}

static void barText(void* context, const char* text)
{
    ProgressBar* bar = (ProgressBar*)context;
    closeBar(bar);
    // The text is copied, as it is drawn again on later calls; anything beyond 63 characters is
    // cut off.
    snprintf(bar->text, sizeof bar->text, "%s", text);
    // Starting from -1 lets a first report of 0 percent count as a change in barPercent.
    bar->percent = -1;
    bar->pending = true;
    if (bar->terminal) drawBar(bar);
}

static void barPercent(void* context, int percent)
{
    ProgressBar* bar = (ProgressBar*)context;
    // Repeated values are dropped, so the terminal is redrawn when the number changes and not on
    // every report.
    if (percent == bar->percent) return;
    bar->percent = percent;
    if (bar->terminal) drawBar(bar);
}

static void printJsonString(const char* s)
{
    putchar('"');
    // The bytes are read as unsigned so that those from 0x80 up do not turn negative and get
    // escaped as control characters. They pass through unchanged.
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
        // zlib takes a 32-bit length while n can be larger, so the data goes in pieces of at most
        // 1 GiB. The running value is handed on, so the split does not affect the result.
        uInt chunk = n > (1u << 30) ? (1u << 30) : (uInt)n;
        crc = crc32(crc, data, chunk);
        data += chunk;
        n -= chunk;
    }
    return (uint32_t)crc;
}

static void printStats(const Level* level)
{
    // The cast on the first factor makes the whole product 64 bits wide on a 64-bit build; as
    // plain ints it could overflow for large levels.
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
        // Ids that do not occur are left out, so a reader has to take a missing id as zero.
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
    // fclose stands first so that the file is closed after a short write too. Its result counts
    // because buffered data may fail to reach the disk at that point.
    ok = (fclose(f) == 0) && ok;
    return ok;
}

// The running game's world, headless, and its level, player and entity pools.
static WorldSim world;
// These are references into world and not copies, so changes made through the WorldSim functions
// show up here at once.
static Level& level = world.level;
static Player& player = world.player;
static EntityTables& tables = world.entities;

// Loads path as the game does at start-up: the level, its light and spawn, then
// the player and the entities into the pools (a new player when the file has none).
// Exits with status 1 and the reason when the file does not load.
static void loadAsTheGame(const char* path, std::vector<RestoredEntity>* restored)
{
    WorldSim_init(&world, nullptr);
    LevelGraph graph;
    if (!LevelFile_load(&level, path, &graph)) {
        fprintf(stderr, "stonewick-level: cannot load %s: %s\n", path, LevelFile_lastError());
        exit(1);
    }
    Level_calcLightDepths(&level, 0, 0, level.width, level.height);
    // A spawn of 0, 0, 0 is taken to mean that none was stored, and a new one is searched for.
    if (level.xSpawn == 0 && level.ySpawn == 0 && level.zSpawn == 0) Level_findSpawn(&level);
    // The world takes over the level before the entities are restored; the graph read with the
    // level is kept until then.
    WorldSim_levelIn(&world, WORLD_LEVEL_LOADED, nullptr);
    SaveContext ctx = SaveContext_of(&world);
    // A false result means that the file held no player, so the new one gets its starting TNT. The
    // restored list may be null, as resave passes it.
    if (!LevelFile_restoreEntities(&ctx, &graph, restored)) Player_giveStartingTnt(&player);
}

// The version byte of a level file, or -1.
static int fileVersion(const char* path)
{
    gzFile gz = gzopen(path, "rb");
    if (!gz) return -1;
    uint8_t head[5];
    // gzread unpacks the data, so the version is the fifth byte of the uncompressed content. A
    // shorter file gives -1.
    int n = gzread(gz, head, 5);
    gzclose(gz);
    return n == 5 ? head[4] : -1;
}

static void printFloat(const char* name, float v)
{
    // Nine significant digits are enough to read back exactly the same float.
    printf("\"%s\": %.9g", name, (double)v);
}

// The index of e among the restored entities, or -1.
static int indexOf(const std::vector<RestoredEntity>& restored, const Entity* e)
{
    // A null entity gives -1 as well, which printLink writes as null.
    for (size_t i = 0; i < restored.size(); i++)
        if (e && restored[i].entity == e) return (int)i;
    return -1;
}

static void printLink(const char* name, int index)
{
    if (index < 0) printf(", \"%s\": null", name);
    else printf(", \"%s\": %d", name, index);
}

static bool inPool(const Entity* e, const void* pool, size_t stride, int32_t count)
{
    // The addresses are compared as integers, since ordering pointers into different arrays has no
    // defined result. The end is open and set by count, so slots beyond the ones in use do not
    // match.
    uintptr_t p = (uintptr_t)e, base = (uintptr_t)pool;
    return p >= base && p < base + stride * (size_t)count;
}

static void printEntity(const std::vector<RestoredEntity>& restored, const RestoredEntity& r)
{
    const Entity* e = r.entity;
    printf("{\"class\": ");
    printJsonString(r.className);
    printf(", ");
    printFloat("x", e->x);
    printf(", ");
    printFloat("y", e->y);
    printf(", ");
    printFloat("z", e->z);
    printf(", \"inBlockMap\": %s", e->inBlockMap ? "true" : "false");
    // The kind is decided by where the entity is stored and not by its class name. Each cast below
    // is valid just because the address was found in the pool of that type.
    if (e == &player.e) {
        const Inventory& inv = player.inventory;
        printf(", \"health\": %d, \"score\": %d, \"arrows\": %d, \"selected\": %d, \"hotbar\": [", e->health,
               player.score, player.arrows, inv.selected);
        for (int i = 0; i < INVENTORY_SLOTS; i++)
            printf("%s{\"id\": %d, \"count\": %d}", i ? ", " : "", inv.slots[i], inv.count[i]);
        printf("]");
    } else if (inPool(e, tables.mobs, sizeof(Mob), tables.mobCount)) {
        const Mob* m = (const Mob*)e;
        printf(", \"health\": %d, \"damage\": %d", e->health, m->ai.damage);
        // Targets and owners are printed as positions in the entities array. One that was not
        // restored from the file becomes null.
        printLink("target", indexOf(restored, m->ai.attackTarget));
    } else if (inPool(e, tables.items, sizeof(Item), tables.itemCount)) {
        printf(", \"resource\": %d", ((const Item*)e)->resource);
    } else if (inPool(e, tables.arrows, sizeof(Arrow), tables.arrowCount)) {
        printLink("owner", indexOf(restored, e->owner));
    } else if (inPool(e, tables.primedTnt, sizeof(PrimedTnt), tables.primedTntCount)) {
        printf(", \"life\": %d", ((const PrimedTnt*)e)->life);
    }
    printf("}");
}

static int info(const char* path)
{
    std::vector<RestoredEntity> restored;
    loadAsTheGame(path, &restored);
    size_t n = (size_t)level.width * level.height * level.depth;
    printf("{\"version\": %d, \"width\": %d, \"height\": %d, \"depth\": %d, ", fileVersion(path), level.width,
           level.height, level.depth);
    printf("\"name\": ");
    printJsonString(level.name);
    printf(", \"creator\": ");
    printJsonString(level.creator);
    printf(", \"createTime\": %" PRId64 ", ", level.createTime);
    printf("\"xSpawn\": %d, \"ySpawn\": %d, \"zSpawn\": %d, ", level.xSpawn, level.ySpawn, level.zSpawn);
    printFloat("rotSpawn", level.rotSpawn);
    printf(", \"skyColor\": %d, \"fogColor\": %d, \"cloudColor\": %d, \"waterLevel\": %d, ", level.skyColor,
           level.fogColor, level.cloudColor, level.waterLevel);
    printf("\"tickCount\": %d, \"blocksCrc32\": %" PRIu32 ", \"entities\": [", level.tickCount,
           blocksCrc32(level.blocks, n));
    // The array keeps the order of restored, which is what the indices printed for targets and
    // owners refer to.
    for (size_t i = 0; i < restored.size(); i++) {
        printf(i ? ", " : "");
        printEntity(restored, restored[i]);
    }
    printf("]}\n");
    fflush(stdout);
    return 0;
}

static int resave(const char* in, const char* out)
{
    // No list of entities is needed here, since the save reads them from the world.
    loadAsTheGame(in, nullptr);
    SaveContext ctx = SaveContext_of(&world);
    return LevelFile_save(&ctx, out) ? 0 : 1;
}

int main(int argc, char** argv)
{
    File_binaryStandardStreams();
    if (argc < 2) usage();
    Math_initTables();
    Math_seedRandom(Platform_seedTime());
    // This setup comes before the command is chosen, because each of the three commands works on a
    // level.
    BlockTypes_init();
    if (strcmp(argv[1], "info") == 0) {
        if (argc != 3) usage();
        return info(argv[2]);
    }
    if (strcmp(argv[1], "resave") == 0) {
        if (argc != 4) usage();
        return resave(argv[2], argv[3]);
    }
    if (strcmp(argv[1], "generate") != 0) usage();
    int w = 256, h = 256, d = 64;
    const char* rawPath = nullptr;
    const char* outPath = nullptr;
    bool stats = false;
    LevelGenConfig config = LevelGenConfig_defaults();
    for (int i = 2; i < argc; i++) {
        const char* arg = argv[i];
        // An option that needs a value but stands last fails this test, matches no other branch
        // and ends in usage.
        if (strcmp(arg, "--seed") == 0 && i + 1 < argc) {
            int64_t seed;
            if (!parseInt64(argv[++i], &seed)) usage();
            // The flag tells the generator to use the given seed, so that a seed of 0 is a valid
            // choice too.
            config.fixedSeed = 1;
            config.seed = seed;
        } else if (strcmp(arg, "--size") == 0 && i + 1 < argc) {
            if (!parseSize(argv[++i], &w, &h, &d)) usage();
        } else if (strcmp(arg, "--raw") == 0 && i + 1 < argc) {
            rawPath = argv[++i];
            if (!*rawPath) usage();
        } else if (strcmp(arg, "--out") == 0 && i + 1 < argc) {
            outPath = argv[++i];
            if (!*outPath) usage();
        } else if (strcmp(arg, "--stats") == 0) {
            stats = true;
        } else {
            usage();
        }
    }

    ProgressBar bar = {};
    bar.terminal = isatty(STDERR_FILENO) != 0;
    // The sink holds the address of bar, which therefore has to live until the last call that
    // reports progress, the one for --out included.
    config.progress = ProgressSink{&bar, barTitle, barText, barPercent};

    WorldSim_init(&world, nullptr);
    Level_init(&level, w, h, d);
    Level_generateNew(&level, w, h, d, &config);
    // No further phase text arrives to end the last line, so it is closed here, before an error
    // message could run into it.
    closeBar(&bar);

    int status = 0;
    if (rawPath && !writeRaw(rawPath, &level)) {
        fprintf(stderr, "stonewick-level: cannot write %s: %s\n", rawPath, strerror(errno));
        status = 1;
    }
    // Once a step has failed, the later ones are skipped, so the statistics are printed for a run
    // whose files were all written.
    if (outPath && status == 0) {
        // As after a new level in the game: its mobs, the rules of play, then a
        // new player at the spawn with ten TNT.
        WorldSim_levelIn(&world, WORLD_LEVEL_GENERATED, &config.progress);
        // This does nothing if placing the mobs reported no phase, since the bar was already
        // closed above.
        closeBar(&bar);
        SaveContext ctx = SaveContext_of(&world);
        if (!LevelFile_save(&ctx, outPath)) status = 1;
    }
    if (stats && status == 0) printStats(&level);
    fflush(stdout);
    WorldSim_destroy(&world);
    return status;
}

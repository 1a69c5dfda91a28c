// Loading "level.dat": the gzip content with a size cap and a clean end, the
// raw layout of versions 0 and 1, and the object stream of version 2, whose
// graph goes to the caller for the entity restore.
#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "persist/field_lookup.h"
#include "persist/level_classes.h"
#include "persist/level_file.h"
#include "persist/level_graph.h"
#include "platform/file.h"

// Reads a level file whole into memory, checks its four-byte magic and hands the rest to the raw
// or the object-stream reader according to the version byte. Both readers check sizes and lengths
// first, then install the blocks through one shared helper, and only afterwards set names and
// other fields, so a failed load leaves the level alone. The content buffer has one owner at a
// time: the load function frees it, unless the stream reader succeeds and takes it over. A failure
// leaves its reason in this per-thread buffer, where the next message overwrites it.
static thread_local char lastError[256];

// The pointer leads straight into the thread's buffer, so copy the text before calling anything
// that may load or save again.
const char* LevelFile_lastError()
{
    return lastError;
}

void LevelFile_setError(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    // Longer messages are cut to 255 characters plus the terminator. Never pass the buffer itself
    // as an argument, since source and destination would overlap.
    vsnprintf(lastError, sizeof lastError, format, ap);
    va_end(ap);
}

void LevelGraph_free(LevelGraph* graph)
{
    // The reader goes before the content because its values point into those bytes. The root gets
    // no free of its own. Clearing the pointers lets the destructor run after an explicit free,
    // and marks the graph as empty for the entity restore.
    ObjectReader_free(graph->reader);
    free(graph->content);
    graph->reader = nullptr;
    graph->root = nullptr;
    graph->content = nullptr;
}

float LevelGraph_angle(float degrees)
{
    // The remainder keeps its sign: 36100 becomes 100 and -36100 becomes -100, while 36000 itself
    // passes unchanged.
    return std::fabs(degrees) > 36000.0f ? std::fmod(degrees, 360.0f) : degrees;
}

// ---- The decompressed content ----

// Reads the whole gzip file (or a plain file, which zlib passes through) into a
// malloc'd buffer: at most LevelFile_maxContent bytes, and only a stream that
// ends cleanly (a truncated file is a failure, not a short level).
static uint8_t* readContent(const char* path, size_t* size)
{
    // Cleared so that the message below cannot report an error left over from an earlier call.
    errno = 0;
    int fd = File_openForRead(path);
    if (fd < 0) {
        LevelFile_setError("cannot open %s: %s", path, strerror(errno));
        return nullptr;
    }
    gzFile gz = gzdopen(fd, "rb");  // closes fd when it is closed
    if (!gz) {
        // A failed gzdopen does not take over the descriptor, so it must be closed here.
        File_close(fd);
        LevelFile_setError("cannot open %s: out of memory", path);
        return nullptr;
    }
    // zlib accepts a new buffer size only before the first read.
    gzbuffer(gz, 1u << 17);
    size_t room = 1u << 20, length = 0;
    uint8_t* buffer = (uint8_t*)malloc(room);
    bool ok = buffer != nullptr;
    if (!ok) LevelFile_setError("out of memory");
    while (ok) {
        if (length == room) {
            // The buffer may grow one byte beyond the cap, which tells a file of exactly the cap
            // from a larger one. Room doubles from 1 MiB to 64 MiB, then becomes 64 MiB + 1:
            // content of exactly 64 MiB leaves that last byte unfilled and passes, while one more
            // byte fills it and ends here.
            if (room >= LevelFile_maxContent + 1) {
                LevelFile_setError("content larger than %zu MiB", LevelFile_maxContent >> 20);
                ok = false;
                break;
            }
            size_t grown = room * 2 > LevelFile_maxContent + 1 ? LevelFile_maxContent + 1 : room * 2;
            // The result goes to a separate pointer because a failed realloc leaves the old block
            // allocated, and the exit path still has to free it.
            uint8_t* p = (uint8_t*)realloc(buffer, grown);
            if (!p) {
                LevelFile_setError("out of memory");
                ok = false;
                break;
            }
            buffer = p;
            room = grown;
        }
        int n = gzread(gz, buffer + length, (unsigned)(room - length));
        if (n < 0) {
            int err = 0;
            const char* text = gzerror(gz, &err);
            LevelFile_setError("cannot read %s: %s", path, err == Z_ERRNO ? strerror(errno) : text);
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            length += (size_t)n;
        }
    }
    if (ok) {
        int err = Z_OK;
        // A gzip stream cut off in the middle still delivers its bytes and then reads as an
        // ordinary end of file; only the error state shows the difference.
        const char* text = gzerror(gz, &err);
        if (err != Z_OK) {
            LevelFile_setError("%s is cut short or damaged: %s", path, text);
            ok = false;
        }
    }
    // This also frees the string gzerror returned, so the messages above had to be formatted
    // before it.
    gzclose(gz);
    if (!ok) {
        free(buffer);
        return nullptr;
    }
    *size = length;
    return buffer;
}

// ---- Sizes and blocks ----

// The sizes of a level the game can hold: each positive, at most 2^31-1 blocks.
static bool sizesFit(int64_t width, int64_t height, int64_t depth)
{
    if (width < 1 || height < 1 || depth < 1) return false;
    if (width > INT32_MAX || height > INT32_MAX || depth > INT32_MAX) return false;
    // The order prevents overflow: two factors below 2^31 fit in 64 bits, and depth is multiplied
    // in only once width * height is known to fit 31 bits. So 65536 x 65536 is refused at the
    // first comparison.
    return width * height <= INT32_MAX && width * height * depth <= INT32_MAX;
}

// Copies the blocks into a new array and installs it; the level is untouched on failure.
static bool installBlocks(Level* level, int32_t width, int32_t height, int32_t depth, const uint8_t* bytes)
{
    size_t n = (size_t)width * height * depth;
    uint8_t* blocks = (uint8_t*)malloc(n);
    if (!blocks) {
        LevelFile_setError("out of memory for %zu blocks", n);
        return false;
    }
    // A copy is needed because the source lies in the content buffer, which is freed separately
    // from the level.
    memcpy(blocks, bytes, n);
    // Once this succeeds the array is no longer freed here; on failure it still belongs to this
    // function.
    if (!Level_setData(level, width, height, depth, blocks)) {
        free(blocks);
        LevelFile_setError("out of memory for a %dx%dx%d level", width, height, depth);
        return false;
    }
    return true;
}

static void setText(char* dst, const char* src, size_t n)
{
    // The destination must hold at least 64 bytes: up to 63 of text and the terminator. The source
    // needs no terminator, as its length is given.
    if (n > 63) n = 63;
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// ---- Versions 0 and 1 ----

static uint64_t bigEndian(const uint8_t* p, int n)
{
    uint64_t v = 0;
    // The first byte ends up highest, so 0x01 0x02 gives 258. At most 8 bytes fit the result.
    for (int i = 0; i < n; i++) v = (v << 8) | p[i];
    return v;
}

// Expects p just past the magic and version byte. The layout is a 2-byte length and the name, the
// same for the creator, an 8-byte time, three 2-byte sizes, then the blocks. The fixed parts add
// up to 18 bytes, so a 5-byte name and a 3-byte creator put the blocks at offset 26.
static bool loadRaw(Level* level, const uint8_t* p, size_t size)
{
    if (size < 2) {
        LevelFile_setError("raw level: no name length");
        return false;
    }
    size_t n = (size_t)bigEndian(p, 2);
    // The 4 covers both length prefixes, so the creator's length can be read next without passing
    // the end.
    if (size < n + 4) {
        LevelFile_setError("raw level: name of %zu bytes runs past the end", n);
        return false;
    }
    size_t m = (size_t)bigEndian(p + 2 + n, 2);
    if (size < n + m + 18) {
        LevelFile_setError("raw level: creator of %zu bytes or the sizes run past the end", m);
        return false;
    }
    const uint8_t* q = p + 4 + n + m;
    int64_t createTime = (int64_t)bigEndian(q, 8);
    int64_t width = (int64_t)bigEndian(q + 8, 2), height = (int64_t)bigEndian(q + 10, 2),
            depth = (int64_t)bigEndian(q + 12, 2);
    if (!sizesFit(width, height, depth)) {
        LevelFile_setError("raw level: bad size %lldx%lldx%lld", (long long)width, (long long)height, (long long)depth);
        return false;
    }
    size_t blocks = (size_t)(width * height * depth);
    // The subtraction cannot wrap, because size was checked above to be at least n + m + 18. Bytes
    // beyond the blocks are ignored.
    if (size - (n + m + 18) < blocks) {
        LevelFile_setError("raw level: %zu blocks expected, %zu bytes left", blocks, size - (n + m + 18));
        return false;
    }
    if (!installBlocks(level, (int32_t)width, (int32_t)height, (int32_t)depth, q + 14)) return false;
    setText(level->name, (const char*)p + 2, n);
    setText(level->creator, (const char*)p + 4 + n, m);
    level->createTime = createTime;
    return true;
}

// ---- Version 2 ----

static int32_t colourOr(int64_t value, int32_t fallback)
{
    // Zero counts as unset: a skyColor of 0 becomes 0x99CCFF.
    return value == 0 ? fallback : (int32_t)value;
}

// Call only after the blocks are installed: the default water level is taken from the level's new
// depth. Nothing here can fail, so odd values are replaced or limited instead of refused.
static void applyLevelFields(Level* level, FieldLookup* f, const StreamValue* root)
{
    const StreamValue* name = FieldLookup_string(f, root, nullptr, "name");
    const StreamValue* creator = FieldLookup_string(f, root, nullptr, "creator");
    // Emptied first, so a file without these strings does not leave the previous level's text
    // behind.
    level->name[0] = '\0';
    level->creator[0] = '\0';
    if (name) setText(level->name, name->text, (size_t)name->textLength);
    if (creator) setText(level->creator, creator->text, (size_t)creator->textLength);

    level->createTime = FieldLookup_long(f, root, nullptr, "createTime");
    level->creativeMode = FieldLookup_bool(f, root, nullptr, "creativeMode");
    level->growTrees = FieldLookup_bool(f, root, nullptr, "growTrees");
    level->xSpawn = (int32_t)FieldLookup_long(f, root, nullptr, "xSpawn");
    level->ySpawn = (int32_t)FieldLookup_long(f, root, nullptr, "ySpawn");
    level->zSpawn = (int32_t)FieldLookup_long(f, root, nullptr, "zSpawn");
    float rot = (float)FieldLookup_double(f, root, nullptr, "rotSpawn");
    level->rotSpawn = std::isfinite(rot) ? LevelGraph_angle(rot) : 0.0f;
    level->tickCount = (int32_t)FieldLookup_long(f, root, nullptr, "tickCount");
    // The random-tick carry is a remainder of 200; anything else would make one tick run long.
    int64_t unprocessed = FieldLookup_long(f, root, nullptr, "unprocessed");
    // For example, 250 becomes 199 and -3 becomes 0.
    level->unprocessed = (int32_t)(unprocessed < 0 ? 0 : (unprocessed > 199 ? 199 : unprocessed));

    int64_t water = FieldLookup_long(f, root, nullptr, "waterLevel");
    level->waterLevel = water == 0 ? level->depth / 2 : (int32_t)water;
    level->skyColor = colourOr(FieldLookup_long(f, root, nullptr, "skyColor"), 0x99CCFF);
    level->fogColor = colourOr(FieldLookup_long(f, root, nullptr, "fogColor"), 0xFFFFFF);
    level->cloudColor = colourOr(FieldLookup_long(f, root, nullptr, "cloudColor"), 0xFFFFFF);
}

// Every check before the level is touched; false with the reason set.
static bool checkStream(const ObjectReader* r, const StreamValue* root, FieldLookup* f, const StreamValue** blocks,
                        int32_t sizes[3])
{
    if (!StreamValue_isClass(root, LEVEL_CLASS_LEVEL)) {
        LevelFile_setError("the root object is a %s, not a level",
                           root->classDesc && root->classDesc->name ? root->classDesc->name : "classless object");
        return false;
    }
    if (const char* name = ObjectReader_firstUnlistedClass(r, LevelClasses_accepted, LEVEL_ACCEPTED_CLASS_COUNT)) {
        LevelFile_setError("class \"%.120s\" does not belong in a level file", name);
        return false;
    }
    if (const char* name = ObjectReader_firstVersionMismatch(r, LevelClasses_versioned, LevelClasses_versions,
                                                             LEVEL_VERSIONED_CLASS_COUNT)) {
        LevelFile_setError("class \"%s\" has another serialVersionUID than this game's", name);
        return false;
    }
    // Kept in 64 bits until checked, so an oversized value is refused rather than wrapped into a
    // plausible one.
    int64_t width = FieldLookup_long(f, root, nullptr, "width");
    int64_t height = FieldLookup_long(f, root, nullptr, "height");
    int64_t depth = FieldLookup_long(f, root, nullptr, "depth");
    if (!sizesFit(width, height, depth)) {
        LevelFile_setError("bad level size %lldx%lldx%lld", (long long)width, (long long)height, (long long)depth);
        return false;
    }
    const StreamValue* b = FieldLookup_array(f, root, nullptr, "blocks", "[B");
    if (!b) {
        LevelFile_setError("the level has no block array");
        return false;
    }
    // The block copy takes its byte count from the sizes, not from the array, so a shorter array
    // would be read past its end.
    if ((int64_t)b->length != width * height * depth) {
        LevelFile_setError("the block array holds %d bytes, the size %lldx%lldx%lld needs %lld", b->length,
                           (long long)width, (long long)height, (long long)depth, (long long)(width * height * depth));
        return false;
    }
    *blocks = b;
    sizes[0] = (int32_t)width;
    sizes[1] = (int32_t)height;
    sizes[2] = (int32_t)depth;
    return true;
}

// On success the reader and content go into graph (freed at once when graph is
// null); otherwise the reader is freed and content stays the caller's.
static bool loadStream(Level* level, uint8_t* content, size_t size, LevelGraph* graph)
{
    StreamError err = {};
    StreamValue* root = nullptr;
    ObjectReader* r = ObjectReader_open(content + 5, size - 5, &root, &err);
    if (!r) {
        // The reader counts from behind the 5-byte header; adding 5 gives the position in the
        // decompressed content.
        LevelFile_setError("bad object stream at byte %zu: %s", err.offset + 5, err.text);
        return false;
    }
    FieldLookup f;
    FieldLookup_init(&f, r);
    const StreamValue* blocks = nullptr;
    int32_t sizes[3];
    // The order matters: sizes and blocks are set only when checkStream succeeds.
    if (!checkStream(r, root, &f, &blocks, sizes) ||
        !installBlocks(level, sizes[0], sizes[1], sizes[2], blocks->bytes)) {
        ObjectReader_free(r);
        return false;
    }
    applyLevelFields(level, &f, root);
    if (graph) {
        // Reader and content move together, since the parsed values point into the content and
        // must not outlive it.
        graph->reader = r;
        graph->root = root;
        graph->content = content;
    } else {
        ObjectReader_free(r);
        free(content);
    }
    return true;
}

bool LevelFile_load(Level* level, const char* path, LevelGraph* graph)
{
    if (graph) LevelGraph_free(graph);
    lastError[0] = '\0';
    size_t size = 0;
    uint8_t* content = readContent(path, &size);
    if (!content) return false;
    static const uint8_t magic[4] = {0x27, 0x1B, 0xB7, 0x88};
    // The size test also guarantees that the version byte at index 4 exists.
    if (size <= 4 || memcmp(content, magic, 4) != 0) {
        LevelFile_setError("%s is not a level file (no magic number)", path);
        free(content);
        return false;
    }
    switch (content[4]) {
    case 0:
    case 1: {
        bool ok = loadRaw(level, content + 5, size - 5);
        // Blocks and texts have been copied by now, so the content can go whether or not the load
        // succeeded.
        free(content);
        return ok;
    }
    case 2:
        if (loadStream(level, content, size, graph)) return true;  // content now the graph's
        free(content);
        return false;
    default:
        LevelFile_setError("%s has version %d; this game reads versions 0 to 2", path, content[4]);
        free(content);
        return false;
    }
}

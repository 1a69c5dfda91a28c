// The level file: its exact bytes, versions 0 to 2, every entity kind through a
// save and a load, the grid and links, and files that must fail or be tamed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "level_fixture.h"
#include "persist/field_lookup.h"
#include "persist/level_classes.h"
#include "persist/level_snapshot.h"

namespace {

// Checks the level file from both sides: worlds are filled, saved and loaded into a second world,
// or the loader is fed files assembled byte by byte. Loading takes two steps, LevelFile_load for
// the level and the object graph, then LevelFile_restoreEntities, which turns that graph into
// entities and uses it up. Each fixture has one path, so a save or a gzipFile replaces what the
// next load reads. Some tests also open the saved stream with ObjectReader, to see what a reload
// alone would not show.
class LevelFileTest : public ::testing::Test {
protected:
    std::string dir = Test_tempDir("level_file");
    // Must stay declared after dir: members are initialised in the order of declaration, and this
    // one reads dir.
    std::string path = dir + "/level.dat";
    LevelGraph graph;  // what the last load parsed, until its restore

    // Returns void because gtest's fatal assertions need a void function. A failed save leaves
    // this helper only, not the test that called it.
    void save(World& w)
    {
        SaveContext ctx = w.ctx();
        ASSERT_TRUE(LevelFile_save(&ctx, path.c_str())) << LevelFile_lastError();
    }
    // Loads path into w (fresh pools and player first, as at start-up).
    bool load(World& w, bool* playerRestored = nullptr)
    {
        w.clearEntities();
        // A failed parse returns before playerRestored is written, so the caller's variable keeps
        // the value it was given.
        if (!LevelFile_load(&w.level, path.c_str(), &graph)) return false;
        SaveContext ctx = w.ctx();
        // The result speaks of the player only. A file without a player still counts as loaded,
        // and load returns true for it.
        bool p = LevelFile_restoreEntities(&ctx, &graph);
        if (playerRestored) *playerRestored = p;
        return true;
    }
};

// ---- Hand-made streams ----

// A Level object with the given values and no block map.
struct BareLevel {
    int32_t width = 16, height = 16, depth = 16;
    int32_t blocksLength = -1;       // -1: width * height * depth
    // Anything other than "[B" makes writeBlocks emit an int array, whatever class is named here.
    const char* blocksClass = "[B";  // null: no blocks at all
    int32_t waterLevel = 0, skyColor = 0, fogColor = 0, cloudColor = 0;
    std::string name = "Bare";
    bool fewFields = false;                  // a Level class of only the sizes and the blocks
    const ClassDesc* playerClass = nullptr;  // an object of this class in `player`
};

// The stream stores the values without their names, so bareLevelFile has to write them in exactly
// this order: depth, height, width, then the blocks.
const FieldDesc fewLevelFields[] = {{'I', "depth", ""}, {'I', "height", ""}, {'I', "width", ""}, {'[', "blocks", "[B"}};
// Bears the same class name as the full Level but describes four fields only, so a loader that
// assumed the usual field list would read the wrong bytes.
const ClassDesc fewLevelClass = {"com.vellor.stonewick.level.Level", 0, SC_SERIALIZABLE, 4, fewLevelFields, nullptr};
// Has no fields, so an object of it is complete after its descriptor. That keeps the stream well
// formed and leaves the class name as the one thing to reject.
const ClassDesc strangerClass = {"com.example.Stranger", 0, SC_SERIALIZABLE, 0, nullptr, nullptr};
// Here the name is one the loader knows and the uid of 0 is what must be refused, so the case
// shows that a matching name is not enough.
const ClassDesc sheepAIUidZero = {"com.vellor.stonewick.mob.Sheep$1", 0, SC_SERIALIZABLE, 0, nullptr, nullptr};
const ClassDesc intArrayClass = {"[I", (int64_t)0x4DBA602676EAB2A5ull, SC_SERIALIZABLE, 0, nullptr, nullptr};

void writeBlocks(ObjectWriter* w, const BareLevel& b)
{
    if (!b.blocksClass) {
        ObjectWriter_writeNull(w);
        return;
    }
    // The product is formed only when no length was given. Cases with huge or negative sizes set
    // blocksLength to 0, so 65536 * 65536 is never multiplied in 32 bits here.
    int32_t n = b.blocksLength >= 0 ? b.blocksLength : b.width * b.height * b.depth;
    std::vector<uint8_t> blocks((size_t)n, 1);
    if (strcmp(b.blocksClass, "[B") == 0) {
        ObjectWriter_writeByteArray(w, blocks.data(), n);
    } else {
        // Has as many elements as the byte array would have, so the loader cannot turn it down for
        // its length, only for its type.
        std::vector<int32_t> ints((size_t)n, 1);
        ObjectWriter_writeIntArray(w, ints.data(), n);
    }
}

std::vector<uint8_t> bareLevelFile(const BareLevel& b)
{
    ObjectWriter w;
    ObjectWriter_init(&w);
    // Only the address matters: the writer takes it as the identity of the object, and the value
    // is never read.
    static const char root = 0;
    if (b.fewFields) {
        ObjectWriter_writeNewObject(&w, &fewLevelClass, &root);
        ObjectWriter_writeInt(&w, b.depth);
        ObjectWriter_writeInt(&w, b.height);
        ObjectWriter_writeInt(&w, b.width);
        writeBlocks(&w, b);
    } else {
        ObjectWriter_writeNewObject(&w, &LevelClass_level, &root);
        // From here on the order is the field order of the Level class: primitives sorted by name,
        // then the objects sorted by name. Nothing in the stream marks a value, so two swapped int
        // lines would still parse and would land in each other's fields.
        ObjectWriter_writeInt(&w, b.cloudColor);
        ObjectWriter_writeLong(&w, 777);
        ObjectWriter_writeByte(&w, 1);  // creativeMode
        ObjectWriter_writeInt(&w, b.depth);
        ObjectWriter_writeInt(&w, b.fogColor);
        ObjectWriter_writeByte(&w, 0);  // growTrees
        ObjectWriter_writeInt(&w, b.height);
        ObjectWriter_writeByte(&w, 1);  // networkMode: not applied
        ObjectWriter_writeFloat(&w, 90.0f);
        ObjectWriter_writeInt(&w, b.skyColor);
        ObjectWriter_writeInt(&w, 5);  // tickCount
        ObjectWriter_writeInt(&w, 7);  // unprocessed
        ObjectWriter_writeInt(&w, b.waterLevel);
        ObjectWriter_writeInt(&w, b.width);
        // The spawn point, x then y then z; the defaults test looks for the 3 in xSpawn.
        ObjectWriter_writeInt(&w, 3);
        ObjectWriter_writeInt(&w, 4);
        ObjectWriter_writeInt(&w, 5);
        ObjectWriter_writeNull(&w);  // blockMap
        writeBlocks(&w, b);
        ObjectWriter_writeString(&w, "maker");
        ObjectWriter_writeString(&w, b.name.c_str());
        // No values follow the new object because both classes used here have no fields. Its
        // identity is null, as nothing refers back to it.
        if (b.playerClass) ObjectWriter_writeNewObject(&w, b.playerClass, nullptr);
        else ObjectWriter_writeNull(&w);
    }
    // Four magic bytes and the version, here 2. The object stream starts right behind them, which
    // is why the tests hand ObjectReader the bytes from offset 5.
    std::vector<uint8_t> file = {0x27, 0x1B, 0xB7, 0x88, 0x02};
    file.insert(file.end(), w.bytes.begin(), w.bytes.end());
    ObjectWriter_free(&w);
    return file;
}

// A raw version-0/1 file.
std::vector<uint8_t> rawLevelFile(int version, const std::string& name, const std::string& creator, int w, int h, int d,
                                  int64_t blocks)
{
    std::vector<uint8_t> f = {0x27, 0x1B, 0xB7, 0x88, (uint8_t)version};
    // Appends the low n bytes of v with the highest first, so be(16, 2) gives 00 10. Higher bits
    // are dropped, which limits the names and the sizes below to 16 bits.
    auto be = [&f](uint64_t v, int n) {
        for (int i = n - 1; i >= 0; i--) f.push_back((uint8_t)(v >> (8 * i)));
    };
    be(name.size(), 2);
    f.insert(f.end(), name.begin(), name.end());
    be(creator.size(), 2);
    f.insert(f.end(), creator.begin(), creator.end());
    be(1234567890123ull, 8);
    be((uint64_t)w, 2);
    be((uint64_t)h, 2);
    be((uint64_t)d, 2);
    // The count is separate from the sizes, so a caller can leave the data one block short. The
    // pattern repeats every 50, which puts 4095 - 81 * 50 = 45 in the last block of a 16-cube.
    for (int64_t i = 0; i < blocks; i++) f.push_back((uint8_t)(i % 50));
    return f;
}

// Writes every field of the class chain with a zero (null for objects) except the
// given floats; the object takes the given identity.
void writeZeroObject(ObjectWriter* w, const ClassDesc* cls, const void* identity,
                     const std::map<std::string, float>& floats)
{
    ObjectWriter_writeNewObject(w, cls, identity);
    std::vector<const ClassDesc*> chain;
    // Inserting at the front puts the topmost superclass first. Serialized object data runs from
    // that class down to the object's own, so the reverse order would shift every value.
    for (const ClassDesc* c = cls; c; c = c->superclass) chain.insert(chain.begin(), c);
    for (const ClassDesc* c : chain) {
        for (int i = 0; i < c->fieldCount; i++) {
            const FieldDesc& fd = c->fields[i];
            // The lookup is by field name alone, so a name found in two classes of the chain gets
            // the same value in both. A number meant for an integer field loses its fraction in
            // the casts below.
            auto found = floats.find(fd.name);
            float v = found != floats.end() ? found->second : 0.0f;
            switch (fd.typeCode) {
            case 'F': ObjectWriter_writeFloat(w, v); break;
            case 'D': ObjectWriter_writeDouble(w, v); break;
            case 'I': ObjectWriter_writeInt(w, (int32_t)v); break;
            case 'J': ObjectWriter_writeLong(w, (int64_t)v); break;
            case 'B':
            case 'Z': ObjectWriter_writeByte(w, (int)v); break;
            default: ObjectWriter_writeNull(w); break;
            }
        }
    }
}

// ---- The bytes ----

TEST_F(LevelFileTest, OpeningBytesAndTheLevelsHandle)
{
    World w;
    save(w);
    std::vector<uint8_t> bytes = gunzipFile(path);
    // After the five bytes of the file's own header come the stream header AC ED 00 05, the object
    // and class markers 73 and 72, and the name's length: 00 20 is 32, the letters of the class
    // name that follows.
    std::vector<uint8_t> want = {0x27, 0x1B, 0xB7, 0x88, 0x02, 0xAC, 0xED, 0x00, 0x05, 0x73, 0x72, 0x00, 0x20};
    for (char c : std::string("com.vellor.stonewick.level.Level")) want.push_back((uint8_t)c);
    // Eight bytes of uid, the flag for serializable, 00 16 for 22 fields, then the first field: 49
    // is 'I', and 00 0A is the length of cloudColor.
    want.insert(want.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x16, 0x49, 0x00, 0x0A});
    for (char c : std::string("cloudColor")) want.push_back((uint8_t)c);
    ASSERT_GE(bytes.size(), want.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + (long)want.size()), want);

    // The second string signature of the descriptor is a reference to handle 3.
    const uint8_t ref3[] = {0x71, 0x00, 0x7E, 0x00, 0x03};
    // A reference is 71 and then 0x7E0000 plus the handle, so the pattern stands for handle 3. The
    // search covers the first 600 bytes only, since the same string may be referred to again
    // further on.
    auto at = std::search(bytes.begin(), bytes.begin() + 600, std::begin(ref3), std::end(ref3));
    EXPECT_NE(at, bytes.begin() + 600);

    StreamValue* root = nullptr;
    ObjectReader* r = ObjectReader_open(bytes.data() + 5, bytes.size() - 5, &root);
    ASSERT_TRUE(r);
    // The descriptor takes handle 0. Its object fields bring in four different type strings, for
    // blockMap, blocks, creator and player, as handles 1 to 4; name reuses the one of creator.
    // That leaves 5 for the level itself.
    EXPECT_EQ(root->handle, 5);
    for (int h = 1; h <= 4; h++) EXPECT_EQ(r->handles[(size_t)h].value->kind, StreamKind_string) << h;
    EXPECT_STREQ(r->handles[3].value->text, "Ljava/lang/String;");
    ObjectReader_free(r);
}

TEST_F(LevelFileTest, ListCapacityGrowsAsTheListWould)
{
    // The capacities follow the list's growth rule, old * 3 / 2 + 1 from a start of 10: 10, 16,
    // 25, 38, 58, 88, 133, 200. So 11 entities need 16, 17 need 25, and 134 just miss 133 and need
    // 200.
    struct Case {
        int entities, capacity;
    } cases[] = {{1, 10}, {10, 10}, {11, 16}, {17, 25}, {134, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entities);
        World w;
        // Starts at 1 because the player is itself in the list; one entity therefore means no mob
        // at all.
        for (int i = 1; i < c.entities; i++) addMob(w, MOB_PIG, 8.0f, 2.0f, 8.0f);
        save(w);
        std::vector<uint8_t> bytes = gunzipFile(path);
        // The first list is `all`: its size field, then 4 bytes of block data with the capacity.
        const uint8_t sizeField[] = {0x00, 0x04, 's', 'i', 'z', 'e', TC_ENDBLOCKDATA, TC_NULL};
        // The pattern is the end of the list's class descriptor: its only field, no annotations,
        // no superclass. Later lists refer back to that descriptor by handle, so the first match
        // belongs to the first list.
        auto at = std::search(bytes.begin(), bytes.end(), std::begin(sizeField), std::end(sizeField));
        ASSERT_NE(at, bytes.end());
        const uint8_t* p = &*at + sizeof sizeField;
        // Behind the descriptor, p[0] to p[3] hold the size field, p[4] the block data marker,
        // p[5] the block's length and p[6] to p[9] the capacity, all big-endian.
        EXPECT_EQ((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3], c.entities);
        EXPECT_EQ(p[4], TC_BLOCKDATA);
        EXPECT_EQ(p[5], 4);
        EXPECT_EQ((p[6] << 24) | (p[7] << 16) | (p[8] << 8) | p[9], c.capacity);
    }
}

TEST_F(LevelFileTest, NamesAreWrittenAsPrintableAscii)
{
    World w;
    // Three bytes lie outside printable ASCII: the two that encode the accented letter, and the
    // tab. Each becomes its own question mark, so the expected name has three, while the tilde,
    // the last printable character, stays.
    snprintf(w.level.name, sizeof w.level.name, "Caf\xC3\xA9\tX~");
    // The literal is split because a hex escape takes every hex digit that follows; written in one
    // piece, the b of bob would become part of it.
    snprintf(w.level.creator, sizeof w.level.creator,
             "\x7F"
             "bob");
    save(w);
    World back;
    ASSERT_TRUE(load(back));
    EXPECT_STREQ(back.level.name, "Caf??\?X~");
    EXPECT_STREQ(back.level.creator, "?bob");
}

// ---- Versions and level fields ----

TEST_F(LevelFileTest, RawVersionsLoadTheLevelOnly)
{
    // Longer than the level keeps: the check further down expects the first 63 characters.
    std::string longName(70, 'n');
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(gzipFile(path, rawLevelFile(version, longName, "maker", 16, 16, 16, 4096)));
        // Starts from other sizes and another water level than the file leads to, so the values
        // checked below can only come from the load.
        World w(4, 4, 4);
        w.level.waterLevel = 1;
        ASSERT_TRUE(LevelFile_load(&w.level, path.c_str(), &graph)) << LevelFile_lastError();
        EXPECT_EQ(w.level.width, 16);
        EXPECT_EQ(w.level.height, 16);
        EXPECT_EQ(w.level.depth, 16);
        EXPECT_EQ(w.level.waterLevel, 8);
        EXPECT_EQ(std::string(w.level.name), longName.substr(0, 63));
        EXPECT_STREQ(w.level.creator, "maker");
        EXPECT_EQ(w.level.createTime, 1234567890123LL);
        EXPECT_EQ(w.level.blocks[4095], 4095 % 50);
        SaveContext ctx = w.ctx();
        // These versions hold no objects, so there is a level but nothing to restore, and the call
        // has to report false without adding a mob.
        EXPECT_FALSE(LevelFile_restoreEntities(&ctx, &graph));
        EXPECT_EQ(w.tables->mobCount, 0);
    }
}

TEST_F(LevelFileTest, ZeroOrMissingColoursAndWaterTakeTheDefaults)
{
    // The first round writes the colours and the water level as 0, the second uses a class that
    // lacks those fields. Both must end in the same defaults.
    for (bool few : {false, true}) {
        SCOPED_TRACE(few);
        BareLevel b;
        b.fewFields = few;
        b.name = std::string(63, 'a') + "bcdefg";
        ASSERT_TRUE(gzipFile(path, bareLevelFile(b)));
        World w(4, 4, 4);
        snprintf(w.level.name, sizeof w.level.name, "old");
        // Passing no graph is allowed when only the level is wanted.
        ASSERT_TRUE(LevelFile_load(&w.level, path.c_str(), nullptr)) << LevelFile_lastError();
        EXPECT_EQ(w.level.waterLevel, 8);
        EXPECT_EQ(w.level.skyColor, 0x99CCFF);
        EXPECT_EQ(w.level.fogColor, 0xFFFFFF);
        EXPECT_EQ(w.level.cloudColor, 0xFFFFFF);
        // Without a name field the name ends up empty. The "old" set above must not survive, or a
        // loaded level would carry the name of the one before it.
        EXPECT_EQ(std::string(w.level.name), few ? "" : std::string(63, 'a'));
        EXPECT_EQ(w.level.creativeMode, few ? 0 : 1);
        EXPECT_EQ(w.level.networkMode, 0);
        EXPECT_EQ(w.level.xSpawn, few ? 0 : 3);
        EXPECT_EQ(w.level.unprocessed, few ? 0 : 7);
    }
}

TEST_F(LevelFileTest, FilesThatDoNotLoadLeaveTheLevelAlone)
{
    auto bare = [](std::function<void(BareLevel&)> change) {
        BareLevel b;
        change(b);
        return bareLevelFile(b);
    };
    // A real save, kept as compressed bytes, so the last two cases can damage the gzip layer
    // itself. The inner scope ends its world before the cases run.
    std::vector<uint8_t> good;
    {
        World w;
        save(w);
        good = readFile(path);
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool compress;
        const char* reason;
    } cases[] = {
        {"short blocks", bare([](BareLevel& b) { b.blocksLength = 4095; }), true, "block array holds 4095"},
        {"size 0", bare([](BareLevel& b) {
             // The block array is empty too and so agrees with 0 * 16 * 16, which leaves the size
             // itself as the only thing to object to.
             b.width = 0;
             b.blocksLength = 0;
         }),
         true, "bad level size"},
        {"2^32 blocks", bare([](BareLevel& b) {
             // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would then match the empty
             // block array. The check has to work on something wider.
             b.width = 65536;
             b.height = 65536;
             b.depth = 1;
             b.blocksLength = 0;
         }),
         true, "bad level size"},
        {"2^31 blocks", bare([](BareLevel& b) {
             // 2048 * 2048 * 512 is 2^31, one more than a signed 32-bit count can hold, though
             // each size alone looks harmless.
             b.width = 2048;
             b.height = 2048;
             b.depth = 512;
             b.blocksLength = 0;
         }),
         true, "bad level size"},
        {"negative size", bare([](BareLevel& b) {
             b.depth = -16;
             b.blocksLength = 0;
         }),
         true, "bad level size"},
        {"no blocks", bare([](BareLevel& b) { b.blocksClass = nullptr; }), true, "no block array"},
        {"int blocks", bare([](BareLevel& b) { b.blocksClass = "[I"; }), true, "no block array"},
        {"foreign class", bare([](BareLevel& b) { b.playerClass = &strangerClass; }), true, "com.example.Stranger"},
        {"Sheep$1 of uid 0", bare([](BareLevel& b) { b.playerClass = &sheepAIUidZero; }), true, "serialVersionUID"},
        {"root not a level",
         [] {
             ObjectWriter w;
             ObjectWriter_init(&w);
             ObjectWriter_writeNewObject(&w, &LevelClass_blockMap, nullptr);
             // Three ints and five nulls fill the block map's fields completely, so the stream
             // parses and only the class of its root is wrong.
             for (int i = 0; i < 3; i++) ObjectWriter_writeInt(&w, 1);
             for (int i = 0; i < 5; i++) ObjectWriter_writeNull(&w);
             std::vector<uint8_t> file = {0x27, 0x1B, 0xB7, 0x88, 0x02};
             file.insert(file.end(), w.bytes.begin(), w.bytes.end());
             ObjectWriter_free(&w);
             return file;
         }(),
         true, "not a level"},
        {"bad magic", {0x27, 0x1B, 0xB7, 0x89, 0x02, 0xAC, 0xED, 0x00, 0x05}, true, "no magic"},
        {"magic only", {0x27, 0x1B, 0xB7, 0x88}, true, "no magic"},
        {"empty", {}, true, "no magic"},
        {"version 3", {0x27, 0x1B, 0xB7, 0x88, 0x03, 0xAC, 0xED, 0x00, 0x05}, true, "version 3"},
        {"not a stream", {0x27, 0x1B, 0xB7, 0x88, 0x02, 'j', 'u', 'n', 'k'}, true, "bad object stream"},
        {"raw, blocks short", rawLevelFile(1, "n", "c", 16, 16, 16, 4095), true, "raw level"},
        {"raw, size 0", rawLevelFile(1, "n", "c", 16, 0, 16, 0), true, "bad size"},
        {"raw, name past the end", {0x27, 0x1B, 0xB7, 0x88, 0x01, 0x00, 0x40, 'a'}, true, "raw level"},
        {"truncated gzip", std::vector<uint8_t>(good.begin(), good.end() - 64), false, "cut short"},
        {"damaged gzip",
         [&] {
             auto b = good;
             // The last eight bytes of a gzip file are the checksum and the length, four each. The
             // sixth from the end lies in the checksum, so all the data inflates and the error
             // appears only at the very end.
             b[b.size() - 6] ^= 0xFF;
             return b;
         }(),
         false, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two damaged files are gzip bytes already; compressing them again would hide the
        // damage inside an intact outer file.
        ASSERT_TRUE(c.compress ? gzipFile(path, c.bytes) : writeFile(path, c.bytes));
        World w(8, 8, 8);
        Level_setTileNotifyNone(&w.level, 1, 2, 3, BLOCK_METAL_1);
        // The pointer is compared after the load as well as the tile, so a level whose blocks were
        // swapped for an equal copy would fail too.
        const uint8_t* blocks = w.level.blocks;
        EXPECT_FALSE(LevelFile_load(&w.level, path.c_str(), &graph));
        EXPECT_NE(std::string(LevelFile_lastError()).find(c.reason), std::string::npos) << LevelFile_lastError();
        EXPECT_EQ(w.level.blocks, blocks);
        EXPECT_EQ(w.level.width, 8);
        EXPECT_EQ(Level_getTile(&w.level, 1, 2, 3), BLOCK_METAL_1);
        SaveContext ctx = w.ctx();
        EXPECT_FALSE(LevelFile_restoreEntities(&ctx, &graph));  // no graph given
    }
    World w;
    EXPECT_FALSE(LevelFile_load(&w.level, (dir + "/missing.dat").c_str(), nullptr));
    EXPECT_NE(std::string(LevelFile_lastError()).find("cannot open"), std::string::npos);
}

TEST_F(LevelFileTest, ContentIsCappedWhileDecompressing)
{
    gzFile gz = gzopen(path.c_str(), "wb1");
    ASSERT_TRUE(gz);
    const uint8_t head[5] = {0x27, 0x1B, 0xB7, 0x88, 0x02};
    gzwrite(gz, head, 5);
    std::vector<uint8_t> zeros(1 << 20, 0);
    // The <= makes one extra turn: for a limit of n MiB it writes n + 1, so the content always
    // passes the limit. The zeros compress to a small file.
    for (size_t i = 0; i <= LevelFile_maxContent >> 20; i++) gzwrite(gz, zeros.data(), (unsigned)zeros.size());
    ASSERT_EQ(gzclose(gz), Z_OK);
    World w(4, 4, 4);
    EXPECT_FALSE(LevelFile_load(&w.level, path.c_str(), nullptr));
    // The zeros are no valid object stream either, so the load would fail even without a limit.
    // The reason in the message is what proves that the limit stopped it.
    EXPECT_NE(std::string(LevelFile_lastError()).find("larger than"), std::string::npos) << LevelFile_lastError();
}

// ---- Entities ----

void expectSameHead(const Entity& want, const Entity& got, bool motion)
{
    // Floats are compared exactly, here and below. The stream stores their bits, so a round trip
    // has no rounding to allow for.
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
    EXPECT_EQ(got.xo, want.xo);
    EXPECT_EQ(got.yo, want.yo);
    EXPECT_EQ(got.zo, want.zo);
    // Left out for items and TNT, which keep their motion in fields of their own class; the caller
    // checks those separately.
    if (motion) {
        EXPECT_EQ(got.xd, want.xd);
        EXPECT_EQ(got.yd, want.yd);
        EXPECT_EQ(got.zd, want.zd);
        EXPECT_EQ(got.xRot, want.xRot);
        EXPECT_EQ(got.yRot, want.yRot);
        EXPECT_EQ(got.xRotO, want.xRotO);
        EXPECT_EQ(got.yRotO, want.yRotO);
    }
    EXPECT_EQ(got.bbWidth, want.bbWidth);
    EXPECT_EQ(got.bbHeight, want.bbHeight);
    EXPECT_EQ(got.bb.x0, want.bb.x0);
    EXPECT_EQ(got.bb.y1, want.bb.y1);
    EXPECT_EQ(got.bb.z1, want.bb.z1);
    EXPECT_EQ(got.heightOffset, want.heightOffset);
    EXPECT_EQ(got.footSize, want.footSize);
    EXPECT_EQ(got.ySlideOffset, want.ySlideOffset);
    EXPECT_EQ(got.pushthrough, want.pushthrough);
    EXPECT_EQ(got.onGround, want.onGround);
    EXPECT_EQ(got.horizontalCollision, want.horizontalCollision);
    EXPECT_EQ(got.collision, want.collision);
    EXPECT_EQ(got.walkDist, want.walkDist);
    EXPECT_EQ(got.walkDistO, want.walkDistO);
    EXPECT_EQ(got.nextStep, want.nextStep);
    EXPECT_EQ(got.makeStepSound, want.makeStepSound);
    EXPECT_EQ(got.fallDistance, want.fallDistance);
    // Compared with 1 and not with the saved entity: after a load every entity has an old
    // position, whatever it had before.
    EXPECT_EQ(got.hasOldPos, 1);
    EXPECT_EQ(got.xOld, want.xOld);
    EXPECT_EQ(got.zOld, want.zOld);
    EXPECT_EQ(got.inBlockMap, want.inBlockMap);
}

void expectSameMobFields(const Entity& want, const Entity& got)
{
    EXPECT_EQ(got.health, want.health);
    EXPECT_EQ(got.lastHealth, want.lastHealth);
    EXPECT_EQ(got.invulnerableTime, want.invulnerableTime);
    EXPECT_EQ(got.hurtTime, want.hurtTime);
    EXPECT_EQ(got.hurtDuration, want.hurtDuration);
    EXPECT_EQ(got.hurtDir, want.hurtDir);
    EXPECT_EQ(got.deathTime, want.deathTime);
    EXPECT_EQ(got.attackTime, want.attackTime);
    EXPECT_EQ(got.airSupply, want.airSupply);
    EXPECT_EQ(got.yBodyRot, want.yBodyRot);
    EXPECT_EQ(got.yBodyRotO, want.yBodyRotO);
    EXPECT_EQ(got.dead, want.dead);
    EXPECT_EQ(got.tickCount, want.tickCount);
    EXPECT_EQ(got.run, want.run);
    EXPECT_EQ(got.oRun, want.oRun);
    EXPECT_EQ(got.animStep, want.animStep);
    EXPECT_EQ(got.animStepO, want.animStepO);
    EXPECT_EQ(got.timeOffs, want.timeOffs);
    EXPECT_EQ(got.rot, want.rot);
    EXPECT_EQ(got.rotA, want.rotA);
    EXPECT_EQ(got.renderOffset, want.renderOffset);
}

TEST_F(LevelFileTest, EveryKindComesBackAsSaved)
{
    World w;
    Player& p = w.player;
    // Each entity is filled from a different base number, so values restored into the wrong entity
    // would not match.
    fillHead(&p.e, 2.0f);
    fillMobFields(&p.e, 100);
    p.arrows = 33, p.score = 1234, p.userType = 3, p.bob = 0.5f, p.oBob = 0.25f, p.tilt = 1.5f, p.oTilt = 1.25f;
    const int32_t slots[9] = {1, 2, 3, -1, 4, 5, 6, 7, BLOCK_TNT};
    for (int i = 0; i < 9; i++) {
        p.inventory.slots[i] = slots[i];
        // An empty slot, here the fourth, gets a count of 0. The others get 10 plus their index,
        // so the TNT in the last slot has 18.
        p.inventory.count[i] = slots[i] < 0 ? 0 : 10 + i;
        p.inventory.popTime[i] = i % 3;
    }
    p.inventory.selected = 4;

    // One mob of each kind, added in order, so that t->mobs[kind] is the mob of that kind. The
    // links below and the comparison at the end rely on it.
    for (int kind = 0; kind < MOB_KIND_COUNT; kind++) {
        Mob* m = addMob(w, kind, 0, 0, 0);
        fillHead(&m->e, 3.0f + kind);
        fillMobFields(&m->e, 200 + 20 * kind);
        m->helmet = kind == MOB_ZOMBIE, m->armor = kind == MOB_SKELETON;
        m->graze = 0.5f, m->grazeO = 0.25f, m->grazing = 1, m->grazingTime = 17, m->hasFur = 0;
        AI& ai = m->ai;
        ai.defaultLookAngle = 30 + kind, ai.attackDelay = 5 + kind, ai.jumping = 1, ai.noActionTime = 40 + kind;
        ai.runSpeed = 0.5f + kind, ai.xxa = 0.125f, ai.yya = -0.25f, ai.yRotA = 3.5f, ai.damage = 10 + kind;
        // The seed stays within 48 bits, the width of the generator's state, even with kind added.
        // The stored gaussian is -0.75, which a binary double holds exactly.
        ai.random.seed = 0x123456789ABCLL + kind, ai.random.haveNextNextGaussian = 1,
        ai.random.nextNextGaussian = -0.75;
    }
    EntityTables* t = w.tables;
    // Set once all mobs are there. One link leads to the player and one from mob to mob, which
    // covers both kinds of target a load can reconnect.
    t->mobs[MOB_ZOMBIE].ai.attackTarget = &p.e;
    t->mobs[MOB_SKELETON].ai.attackTarget = &t->mobs[MOB_ZOMBIE].e;
    Item* it = addItem(w, 0, 0, 0, BLOCK_STONE);
    fillHead(&it->e, 9.0f);
    it->age = 77, it->rot = 45.5f, it->tickCount = 66;
    Arrow* a = addArrow(w, 0, 0, 0, &t->mobs[MOB_SKELETON].e);
    fillHead(&a->e, 10.0f);
    a->damage = 7, a->gravity = 0.5f, a->hasHit = 1, a->stickTime = 12, a->time = 34, a->type = 1;
    PrimedTnt* tnt = addTnt(w, 0, 0, 0, 33);
    fillHead(&tnt->e, 11.0f);
    tnt->defused = 1, tnt->xd = 0.125f, tnt->yd = -0.5f, tnt->zd = 0.0625f;
    w.level.tickCount = 999, w.level.unprocessed = 123, w.level.creativeMode = 1, w.level.growTrees = 0;
    w.level.xSpawn = 4, w.level.ySpawn = 5, w.level.zSpawn = 6, w.level.rotSpawn = 12.5f, w.level.skyColor = 0x102030;
    save(w);

    World back;
    bool playerRestored = false;
    ASSERT_TRUE(load(back, &playerRestored)) << LevelFile_lastError();
    ASSERT_TRUE(playerRestored);
    EXPECT_EQ(back.level.tickCount, 999);
    EXPECT_EQ(back.level.unprocessed, 123);
    EXPECT_EQ(back.level.creativeMode, 1);
    EXPECT_EQ(back.level.growTrees, 0);
    EXPECT_EQ(back.level.zSpawn, 6);
    EXPECT_EQ(back.level.rotSpawn, 12.5f);
    EXPECT_EQ(back.level.skyColor, 0x102030);
    EXPECT_EQ(memcmp(back.level.blocks, w.level.blocks, 16 * 16 * 16), 0);

    {
        SCOPED_TRACE("player");
        const Player& q = back.player;
        expectSameHead(p.e, q.e, true);
        expectSameMobFields(p.e, q.e);
        EXPECT_EQ(q.arrows, 33);
        EXPECT_EQ(q.score, 1234);
        EXPECT_EQ(q.userType, 3);
        EXPECT_EQ(q.bob, 0.5f);
        EXPECT_EQ(q.oBob, 0.25f);
        EXPECT_EQ(q.tilt, 1.5f);
        EXPECT_EQ(q.oTilt, 1.25f);
        EXPECT_EQ(q.inventory.selected, 4);
        for (int i = 0; i < 9; i++) {
            EXPECT_EQ(q.inventory.slots[i], p.inventory.slots[i]) << i;
            EXPECT_EQ(q.inventory.count[i], p.inventory.count[i]) << i;
            EXPECT_EQ(q.inventory.popTime[i], p.inventory.popTime[i]) << i;
        }
        EXPECT_EQ(q.e.typeId, ENTITY_TYPE_PLAYER);
    }
    EntityTables* u = back.tables;
    ASSERT_EQ(u->mobCount, MOB_KIND_COUNT);
    for (int kind = 0; kind < MOB_KIND_COUNT; kind++) {
        SCOPED_TRACE(kind);
        const Mob& want = t->mobs[kind];
        const Mob& got = u->mobs[kind];
        EXPECT_EQ(got.mobKind, kind);
        EXPECT_EQ(got.e.typeId, kind);
        // The ai pointer has to lead into the restored mob's own pool entry; one copied from
        // elsewhere would steer the wrong mob.
        EXPECT_EQ(got.e.ai, &u->mobs[kind].ai);
        expectSameHead(want.e, got.e, true);
        expectSameMobFields(want.e, got.e);
        EXPECT_EQ(got.ai.defaultLookAngle, want.ai.defaultLookAngle);
        EXPECT_EQ(got.ai.attackDelay, want.ai.attackDelay);
        EXPECT_EQ(got.ai.jumping, 1);
        EXPECT_EQ(got.ai.noActionTime, want.ai.noActionTime);
        EXPECT_EQ(got.ai.runSpeed, want.ai.runSpeed);
        EXPECT_EQ(got.ai.xxa, want.ai.xxa);
        EXPECT_EQ(got.ai.yya, want.ai.yya);
        EXPECT_EQ(got.ai.yRotA, want.ai.yRotA);
        bool attacker = kind != MOB_PIG && kind != MOB_SHEEP;
        // All kinds were given 10 + kind above, so the 6 for pig and sheep shows that their saved
        // number did not come through.
        EXPECT_EQ(got.ai.damage, attacker ? want.ai.damage : 6);  // only attacking AIs store it
        EXPECT_EQ(got.ai.random.seed, want.ai.random.seed);
        EXPECT_EQ(got.ai.random.haveNextNextGaussian, 1);
        EXPECT_EQ(got.ai.random.nextNextGaussian, -0.75);
        bool humanoid = kind == MOB_ZOMBIE || kind == MOB_SKELETON;
        EXPECT_EQ(got.helmet, humanoid ? want.helmet : 0);
        EXPECT_EQ(got.armor, humanoid ? want.armor : 0);
        if (kind == MOB_SHEEP) {
            EXPECT_EQ(got.graze, 0.5f);
            EXPECT_EQ(got.grazeO, 0.25f);
            EXPECT_EQ(got.grazing, 1);
            EXPECT_EQ(got.grazingTime, 17);
            EXPECT_EQ(got.hasFur, 0);
        }
    }
    // Links must come back as pointers into the new world's player and pools. The first world is
    // still alive here, so a pointer into it would compare as different and not just dangle.
    EXPECT_EQ(u->mobs[MOB_ZOMBIE].ai.attackTarget, &back.player.e);
    EXPECT_EQ(u->mobs[MOB_SKELETON].ai.attackTarget, &u->mobs[MOB_ZOMBIE].e);
    EXPECT_EQ(u->mobs[MOB_PIG].ai.attackTarget, nullptr);

    ASSERT_EQ(u->itemCount, 1);
    expectSameHead(it->e, u->items[0].e, false);  // an item's motion is its class's own, it has no angles
    EXPECT_EQ(u->items[0].e.xd, it->e.xd);
    EXPECT_EQ(u->items[0].e.yd, it->e.yd);
    EXPECT_EQ(u->items[0].e.zd, it->e.zd);
    EXPECT_EQ(u->items[0].resource, BLOCK_STONE);
    EXPECT_EQ(u->items[0].age, 77);
    EXPECT_EQ(u->items[0].rot, 45.5f);
    EXPECT_EQ(u->items[0].tickCount, 66);

    ASSERT_EQ(u->arrowCount, 1);
    const Arrow& b = u->arrows[0];
    expectSameHead(a->e, b.e, true);
    EXPECT_EQ(b.damage, 7);
    EXPECT_EQ(b.gravity, 0.5f);
    EXPECT_EQ(b.hasHit, 1);
    EXPECT_EQ(b.stickTime, 12);
    EXPECT_EQ(b.time, 34);
    EXPECT_EQ(b.type, 1);
    EXPECT_EQ(b.e.owner, &u->mobs[MOB_SKELETON].e);

    ASSERT_EQ(u->primedTntCount, 1);
    const PrimedTnt& q = u->primedTnt[0];
    expectSameHead(tnt->e, q.e, false);
    EXPECT_EQ(q.life, 33);
    EXPECT_EQ(q.defused, 1);
    EXPECT_EQ(q.xd, 0.125f);
    EXPECT_EQ(q.yd, -0.5f);
    EXPECT_EQ(q.zd, 0.0625f);

    // The graph went with the restore.
    SaveContext ctx = back.ctx();
    EXPECT_FALSE(LevelFile_restoreEntities(&ctx, &graph));
}

TEST_F(LevelFileTest, GridListsHoldTheListedEntitiesOfTheirCell)
{
    World w(256, 256, 64);
    Mob* listed = addMob(w, MOB_PIG, 20.5f, 40.0f, 255.9f);
    Mob* unlisted = addMob(w, MOB_PIG, 20.5f, 40.0f, 255.9f);
    // Takes the pig out of the grid only. It stays in the list of all entities, so it is still
    // expected after the load.
    unlisted->e.inBlockMap = 0;
    Mob* moved = addMob(w, MOB_PIG, 100.0f, 10.0f, 100.0f);
    // Stands at x = 100 now, but its old position is the first pig's place. The grid files an
    // entity under the old position, so it belongs in that pig's cell.
    moved->e.hasOldPos = 1, moved->e.xOld = 20.5f, moved->e.yOld = 40.0f, moved->e.zOld = 255.9f;
    (void)listed;
    save(w);

    std::vector<uint8_t> bytes = gunzipFile(path);
    StreamValue* root = nullptr;
    ObjectReader* r = ObjectReader_open(bytes.data() + 5, bytes.size() - 5, &root);
    ASSERT_TRUE(r);
    FieldLookup f;
    FieldLookup_init(&f, r);
    StreamValue* blockMap = FieldLookup_object(&f, root, nullptr, "blockMap");
    EXPECT_EQ(FieldLookup_long(&f, blockMap, nullptr, "width"), 16);
    EXPECT_EQ(FieldLookup_long(&f, blockMap, nullptr, "depth"), 4);
    EXPECT_EQ(FieldLookup_long(&f, blockMap, nullptr, "height"), 16);
    const FieldValue* grid = FieldLookup_find(&f, blockMap, nullptr, "entityGrid");
    ASSERT_TRUE(grid && grid->reference);
    ASSERT_EQ(grid->reference->length, 16 * 4 * 16);
    // Cells are 16 blocks wide. x 20.5, y 40 and z 255.9 fall in cell 1, 2, 15, and with 16 cells
    // along x and 4 along y the index is (15 * 4 + 2) * 16 + 1 = 993.
    const StreamValue* cell = grid->reference->references[993];
    ASSERT_EQ(cell->annotationCount, 2);  // the listed pig and the one registered there
    EXPECT_EQ(FieldLookup_double(&f, cell->annotations[0], nullptr, "x"), 20.5);
    EXPECT_EQ(FieldLookup_double(&f, cell->annotations[1], nullptr, "x"), 100.0);
    int listedEntities = 0;
    // Adds up every cell, so an entity filed a second time in some other cell would raise the
    // count above 3.
    for (int32_t i = 0; i < grid->reference->length; i++)
        listedEntities += grid->reference->references[i]->annotationCount;
    EXPECT_EQ(listedEntities, 3);  // the player, the listed pig, the moved one
    ObjectReader_free(r);

    World back(256, 256, 64);
    ASSERT_TRUE(load(back));
    ASSERT_EQ(back.tables->mobCount, 3);
    EXPECT_EQ(back.tables->mobs[0].e.inBlockMap, 1);
    // All three mobs return, but the one missing from the grid keeps its 0: the flag follows from
    // whether the grid lists the mob.
    EXPECT_EQ(back.tables->mobs[1].e.inBlockMap, 0);
    EXPECT_EQ(back.tables->mobs[2].e.inBlockMap, 1);
}

TEST_F(LevelFileTest, LinksLeadOnlyToThePlayerOrAMob)
{
    World w;
    // Lives on the stack and in none of the world's pools, so the saver has no object to write for
    // it.
    Entity stray;
    Entity_init(&stray, &w.level);
    Mob* zombie = addMob(w, MOB_ZOMBIE, 4, 2, 4);
    Item* item = addItem(w, 5, 2, 5, BLOCK_DIRT);
    PrimedTnt* tnt = addTnt(w, 6, 2, 6, 40);
    addArrow(w, 7, 2, 7, &stray);    // outside every pool
    addArrow(w, 7, 2, 8, &item->e);  // an item moves without its links
    addArrow(w, 7, 2, 9, &zombie->e);
    addArrow(w, 7, 2, 10, &w.player.e);
    // A target that is neither the player nor a mob; the last check expects it to come back as
    // null.
    zombie->ai.attackTarget = &tnt->e;
    save(w);

    std::vector<uint8_t> bytes = gunzipFile(path);
    StreamValue* root = nullptr;
    ObjectReader* r = ObjectReader_open(bytes.data() + 5, bytes.size() - 5, &root);
    ASSERT_TRUE(r);
    FieldLookup f;
    FieldLookup_init(&f, r);
    int arrows = 0;
    // Handles are given out in the order objects are first written, so the arrows turn up here in
    // the order they were added, the stray's first.
    for (const ReaderHandle& h : r->handles) {
        if (!h.value || !StreamValue_isClass(h.value, LEVEL_CLASS_ARROW)) continue;
        const FieldValue* owner = FieldLookup_find(&f, h.value, nullptr, "owner");
        ASSERT_TRUE(owner);
        if (arrows++ == 0) EXPECT_EQ(owner->reference, nullptr);  // written as TC_NULL
        else EXPECT_NE(owner->reference, nullptr);
    }
    EXPECT_EQ(arrows, 4);
    ObjectReader_free(r);

    World back;
    ASSERT_TRUE(load(back));
    EntityTables* u = back.tables;
    ASSERT_EQ(u->arrowCount, 4);
    EXPECT_EQ(u->arrows[0].e.owner, nullptr);
    // The item was written as owner, as the loop above found, and the link is dropped on the way
    // back in: an item is no possible owner for a restored arrow.
    EXPECT_EQ(u->arrows[1].e.owner, nullptr);
    EXPECT_EQ(u->arrows[2].e.owner, &u->mobs[0].e);
    EXPECT_EQ(u->arrows[3].e.owner, &back.player.e);
    EXPECT_EQ(u->mobs[0].ai.attackTarget, nullptr);
}

TEST_F(LevelFileTest, EntitiesBeingCollectedAreNotSaved)
{
    World w;
    // One item and one arrow are marked as taken and one item is not, so a saver that ignored the
    // mark would bring back two items and an arrow.
    addItem(w, 4, 2, 4, BLOCK_DIRT)->taken = 1;
    addItem(w, 5, 2, 5, BLOCK_SAND);
    addArrow(w, 6, 2, 6, nullptr)->taken = 1;
    save(w);
    World back;
    ASSERT_TRUE(load(back));
    ASSERT_EQ(back.tables->itemCount, 1);
    EXPECT_EQ(back.tables->items[0].resource, BLOCK_SAND);
    EXPECT_EQ(back.tables->arrowCount, 0);
    std::vector<uint8_t> bytes = gunzipFile(path);
    StreamValue* root = nullptr;
    // The stream is read as well because the reloaded world would not show an item left behind in
    // a grid cell only.
    ObjectReader* r = ObjectReader_open(bytes.data() + 5, bytes.size() - 5, &root);
    ASSERT_TRUE(r);
    int items = 0;
    for (const ReaderHandle& h : r->handles) items += h.value && StreamValue_isClass(h.value, LEVEL_CLASS_ITEM);
    EXPECT_EQ(items, 1);  // in neither the list nor the grid
    ObjectReader_free(r);
}

// Targets chained through every mob: the writer nests no deeper than our reader follows.
TEST_F(LevelFileTest, LongTargetChainsStayReadable)
{
    World w;
    EntityTables* t = w.tables;
    for (int i = 0; i < MOB_CAPACITY; i++) addMob(w, MOB_ZOMBIE, 8, 2, 8);
    // Each zombie targets the next one and the last targets the player. A writer that follows
    // targets as it meets them would nest one level deeper for every mob in the pool.
    for (int i = 0; i + 1 < MOB_CAPACITY; i++) t->mobs[i].ai.attackTarget = &t->mobs[i + 1].e;
    t->mobs[MOB_CAPACITY - 1].ai.attackTarget = &w.player.e;
    save(w);
    World back;
    ASSERT_TRUE(load(back)) << LevelFile_lastError();
    EntityTables* u = back.tables;
    ASSERT_EQ(u->mobCount, MOB_CAPACITY);
    int kept = 0;
    for (int i = 0; i + 1 < MOB_CAPACITY; i++) {
        Entity* target = u->mobs[i].ai.attackTarget;
        // Where the nesting would grow too deep a link may come back as null, but it must never
        // lead to a different mob than the saved one.
        ASSERT_TRUE(target == nullptr || target == &u->mobs[i + 1].e) << i;
        kept += target != nullptr;
    }
    // Bounds how many links may be given up: with a capacity of 1000, more than 900 of the 999
    // links between mobs have to survive.
    EXPECT_GT(kept, MOB_CAPACITY * 9 / 10);
    EXPECT_EQ(u->mobs[0].ai.attackTarget, &u->mobs[1].e);
}

// A list naming one mob many times, and a grid of a million references to one list:
// each mob is made once and the load stays quick.
TEST_F(LevelFileTest, RepeatedReferencesCostNothing)
{
    const int pigs = 200;
    ObjectWriter w;
    ObjectWriter_init(&w);
    // Each variable serves only through its address, as the identity by which the writer
    // recognises an object it has written before. The array below gives every pig one of its own.
    static const char levelKey = 0, mapKey = 0, listKey = 0;
    static char pigKeys[pigs];
    ObjectWriter_writeNewObject(&w, &LevelClass_level, &levelKey);
    ObjectWriter_writeInt(&w, 0);  // cloudColor
    ObjectWriter_writeLong(&w, 0);
    ObjectWriter_writeByte(&w, 0);
    ObjectWriter_writeInt(&w, 16);  // depth
    ObjectWriter_writeInt(&w, 0);
    ObjectWriter_writeByte(&w, 0);
    ObjectWriter_writeInt(&w, 16);  // height
    ObjectWriter_writeByte(&w, 0);
    ObjectWriter_writeFloat(&w, 0);
    for (int i = 0; i < 4; i++) ObjectWriter_writeInt(&w, 0);  // sky, tickCount, unprocessed, water
    ObjectWriter_writeInt(&w, 16);                             // width
    for (int i = 0; i < 3; i++) ObjectWriter_writeInt(&w, 1);  // spawn
    // blockMap
    ObjectWriter_writeNewObject(&w, &LevelClass_blockMap, &mapKey);
    // The grid calls itself 1 by 1 by 1 while its array further down has a million entries, so its
    // sizes and its length disagree.
    for (int i = 0; i < 3; i++) ObjectWriter_writeInt(&w, 1);
    ObjectWriter_writeNewObject(&w, &LevelClass_arrayList, &listKey);
    // The size counts every mention, 200 * 6 = 1200, although only 200 different pigs exist.
    ObjectWriter_writeInt(&w, pigs * 6);
    const uint8_t cap[4] = {0, 0, 0x10, 0};
    ObjectWriter_writeBlockData(&w, cap, 4);
    for (int k = 0; k < 6; k++) {
        for (int i = 0; i < pigs; i++) {
            // Fails for a pig not yet written, which is then written in full. That happens in the
            // first round only; the other five rounds add 1000 references.
            if (ObjectWriter_writeReference(&w, &pigKeys[i])) continue;
            writeZeroObject(&w, &LevelClass_pig, &pigKeys[i],
                            {{"x", 8.0f}, {"y", 3.0f}, {"z", 8.0f}, {"bbWidth", 1.0f}});
        }
    }
    ObjectWriter_writeEndBlockData(&w);
    ObjectWriter_writeNewArray(&w, &LevelClass_arrayListArray, nullptr, 1000000);
    // Every entry is a five-byte reference to the same list. A loader that walked the list again
    // for each entry would visit 1200 * 1000000 mentions.
    for (int i = 0; i < 1000000; i++) ObjectWriter_writeReference(&w, &listKey);
    for (int i = 0; i < 3; i++) ObjectWriter_writeNull(&w);  // slot, slot2, tmp
    std::vector<uint8_t> blocks(16 * 16 * 16, 0);
    ObjectWriter_writeByteArray(&w, blocks.data(), (int32_t)blocks.size());
    for (int i = 0; i < 3; i++) ObjectWriter_writeNull(&w);  // creator, name, player
    std::vector<uint8_t> file = {0x27, 0x1B, 0xB7, 0x88, 0x02};
    file.insert(file.end(), w.bytes.begin(), w.bytes.end());
    ObjectWriter_free(&w);
    ASSERT_TRUE(gzipFile(path, file));

    World back;
    // Starts as true, so that the false expected below must have been written by the load; the
    // file's player is null.
    bool playerRestored = true;
    ASSERT_TRUE(load(back, &playerRestored)) << LevelFile_lastError();
    EXPECT_FALSE(playerRestored);
    ASSERT_EQ(back.tables->mobCount, pigs);
    for (int i = 0; i < pigs; i++) EXPECT_EQ(back.tables->mobs[i].e.inBlockMap, 1);
    EXPECT_EQ(back.tables->mobs[0].mobKind, MOB_PIG);
    EXPECT_EQ(back.tables->mobs[0].e.bbWidth, 1.0f);
}

// ---- Hostile values ----

struct Hostile {
    const char* what;
    std::function<void(World&)> change;
    // Gets the reloaded world before it has ticked, along with whether the player came back.
    std::function<void(World&, bool playerRestored)> check;
};

TEST_F(LevelFileTest, HostileValuesAreTamedAndTheFirstTicksEnd)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Two outcomes run through the table. A value that is not finite costs the whole entity, as do
    // a place far outside the level and an item of no known block. Other extremes are brought into
    // range and the entity stays.
    const Hostile cases[] = {
        {"NaN position", [&](World& w) { w.tables->mobs[0].e.x = nan; },
         [](World& w, bool) { EXPECT_EQ(w.tables->mobCount, 0); }},
        {"infinite motion", [&](World& w) { w.tables->arrows[0].e.yd = inf; },
         [](World& w, bool) { EXPECT_EQ(w.tables->arrowCount, 0); }},
        {"NaN random state", [&](World& w) { w.tables->mobs[0].ai.random.nextNextGaussian = nan; },
         [](World& w, bool) { EXPECT_EQ(w.tables->mobCount, 0); }},
        {"NaN player", [&](World& w) { w.player.e.yRot = nan; },
         [](World& w, bool restored) { EXPECT_FALSE(restored); }},
        {"motion of 1e30",
         [](World& w) {
             w.tables->mobs[0].e.xd = 1e30f;
             w.tables->mobs[0].e.zd = -1e30f;
         },
         [](World& w, bool) {
             // Fatal, because the lines after it read mob 0, which would mean nothing if the mob
             // had been dropped.
             ASSERT_EQ(w.tables->mobCount, 1);
             EXPECT_LE(std::fabs(w.tables->mobs[0].e.xd), 32.0f);
             EXPECT_LE(std::fabs(w.tables->mobs[0].e.zd), 32.0f);
         }},
        {"pushthrough and gravity of -1e30",
         [](World& w) {
             w.tables->mobs[0].e.pushthrough = -1e30f;
             w.tables->arrows[0].gravity = 1e30f;
             addMob(w, MOB_PIG, 8.2f, 3.0f, 8.1f);  // close enough to push
         },
         [](World& w, bool) {
             EXPECT_GE(w.tables->mobs[0].e.pushthrough, 0.0f);
             EXPECT_LE(w.tables->arrows[0].gravity, 32.0f);
             // The push only shows in the neighbour's motion, so the world has to tick once before
             // the second mob is checked.
             tickWorld(w);
             EXPECT_LE(std::fabs(w.tables->mobs[1].e.xd), 32.0f);
         }},
        {"a place far beyond the level", [](World& w) { w.tables->primedTnt[0].e.x = 1.8e25f; },
         [](World& w, bool) { EXPECT_EQ(w.tables->primedTntCount, 0); }},
        {"heights above the box of 1e25",
         [](World& w) { w.tables->primedTnt[0].e.heightOffset = 1.8e25f, w.tables->primedTnt[0].life = 0; },
         [](World& w, bool) { EXPECT_LE(w.tables->primedTnt[0].e.heightOffset, 16.0f); }},
        {"a box far from its entity",
         [](World& w) { AABB_set(&w.tables->mobs[0].e.bb, 1e30f, 3.0f, 8.0f, 1e30f, 4.8f, 8.6f); },
         [](World& w, bool) { EXPECT_LT(w.tables->mobs[0].e.bb.x1, 100.0f); }},
        {"TNT motion of 1e30", [](World& w) { w.tables->primedTnt[0].yd = 1e30f; },
         [](World& w, bool) { EXPECT_LE(std::fabs(w.tables->primedTnt[0].yd), 32.0f); }},
        {"huge box", [](World& w) { AABB_set(&w.tables->items[0].e.bb, -1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f); },
         [](World& w, bool) {
             const Entity& e = w.tables->items[0].e;
             EXPECT_LE(e.bb.x1 - e.bb.x0, 16.0f);
             EXPECT_LE(e.bb.y1 - e.bb.y0, 16.0f);
         }},
        {"inverted box", [](World& w) { AABB_set(&w.player.e.bb, 5, 5, 5, 4, 4, 4); },
         [](World& w, bool) { EXPECT_GE(w.player.e.bb.x1, w.player.e.bb.x0); }},
        {"huge size and step",
         [](World& w) {
             w.tables->mobs[0].e.bbWidth = 1e9f;
             w.tables->mobs[0].e.footSize = 1e9f;
         },
         [](World& w, bool) {
             // Exactly 16, so the size is cut to the limit and neither reset to the mob's usual
             // value nor dropped.
             EXPECT_EQ(w.tables->mobs[0].e.bbWidth, 16.0f);
             EXPECT_EQ(w.tables->mobs[0].e.footSize, 16.0f);
         }},
        {"angles of 1e30",
         [](World& w) {
             // At 1e30 neighbouring floats lie much further apart than 360, so subtracting 360
             // changes nothing. A loop that turns an angle step by step would never end on such a
             // value.
             w.tables->mobs[0].e.yRot = 1e30f;
             w.tables->mobs[0].e.yBodyRot = -3e20f;
             w.tables->mobs[0].ai.yRotA = 1e30f;
         },
         [](World& w, bool) {
             EXPECT_LT(std::fabs(w.tables->mobs[0].e.yRot), 360.0f);
             EXPECT_LT(std::fabs(w.tables->mobs[0].e.yBodyRot), 360.0f);
             EXPECT_LT(std::fabs(w.tables->mobs[0].ai.yRotA), 360.0f);
         }},
        {"selected 9", [](World& w) { w.player.inventory.selected = 9; },
         [](World& w, bool restored) {
             // Slots run from 0 to 8, so 9 is the first index past the end. A bad selection falls
             // back to 0 and does not cost the player.
             EXPECT_TRUE(restored);
             EXPECT_EQ(w.player.inventory.selected, 0);
         }},
        {"selected -1", [](World& w) { w.player.inventory.selected = -1; },
         [](World& w, bool) { EXPECT_EQ(w.player.inventory.selected, 0); }},
        {"slot ids and counts",
         [](World& w) {
             Inventory& inv = w.player.inventory;
             // Ids 300, 0 and 60 stand for no block, so their slots become empty, -1, and the
             // first is also checked for a count of 0. For real blocks the id matters less than
             // the count: 500 is cut to 99 and -5 is raised to 0.
             inv.slots[0] = 300, inv.count[0] = 5;
             inv.slots[1] = 0, inv.count[1] = 5;
             inv.slots[2] = BLOCK_STONE, inv.count[2] = 500;
             inv.slots[3] = BLOCK_DIRT, inv.count[3] = -5;
             inv.slots[4] = 60, inv.count[4] = 1;  // an id with no block
         },
         [](World& w, bool) {
             const Inventory& inv = w.player.inventory;
             EXPECT_EQ(inv.slots[0], -1);
             EXPECT_EQ(inv.count[0], 0);
             EXPECT_EQ(inv.slots[1], -1);
             EXPECT_EQ(inv.slots[2], BLOCK_STONE);
             EXPECT_EQ(inv.count[2], 99);
             EXPECT_EQ(inv.count[3], 0);
             EXPECT_EQ(inv.slots[4], -1);
         }},
        {"resource 0", [](World& w) { w.tables->items[0].resource = 0; },
         [](World& w, bool) { EXPECT_EQ(w.tables->itemCount, 0); }},
        {"resource 300", [](World& w) { w.tables->items[0].resource = 300; },
         [](World& w, bool) { EXPECT_EQ(w.tables->itemCount, 0); }},
        {"counters at the limit",
         [](World& w) {
             w.tables->mobs[0].e.tickCount = INT32_MAX;
             w.tables->mobs[0].e.health = INT32_MIN;
             w.tables->arrows[0].time = INT32_MAX;
             w.level.tickCount = INT32_MAX;
         },
         [](World& w, bool) {
             // Entity counters are held to 2^30 either way, which leaves over a billion steps
             // before a 32-bit overflow. The level's own tickCount is expected back unchanged.
             EXPECT_EQ(w.tables->mobs[0].e.tickCount, 1 << 30);
             EXPECT_EQ(w.tables->mobs[0].e.health, -(1 << 30));
             EXPECT_EQ(w.level.tickCount, INT32_MAX);
         }},
        {"unprocessed too large", [](World& w) { w.level.unprocessed = 5000000; },
         [](World& w, bool) { EXPECT_EQ(w.level.unprocessed, 199); }},
        {"unprocessed negative", [](World& w) { w.level.unprocessed = -5; },
         [](World& w, bool) { EXPECT_EQ(w.level.unprocessed, 0); }},
        {"spawn yaw of 1e30", [](World& w) { w.level.rotSpawn = 1e30f; },
         [](World& w, bool) { EXPECT_LT(std::fabs(w.level.rotSpawn), 360.0f); }},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // One entity of each pool, so every case finds its target at index 0. The inner scope
            // ends this world before the reload, which therefore has only the file to draw on.
            World w;
            addMob(w, MOB_ZOMBIE, 8, 3, 8);
            addItem(w, 9, 3, 9, BLOCK_DIRT);
            addArrow(w, 7, 3, 7, &w.player.e);
            addTnt(w, 6, 3, 6, 40);
            w.player.inventory.slots[8] = BLOCK_TNT, w.player.inventory.count[8] = 10;
            // Applied before the save, so the bad value travels through the file and the load has
            // to deal with it.
            c.change(w);
            save(w);
        }
        World back;
        bool restored = false;
        ASSERT_TRUE(load(back, &restored)) << LevelFile_lastError();
        // Runs before the ticks, since ticking changes motion and counters. The three ticks after
        // it make no check of their own; they pass by coming to an end.
        c.check(back, restored);
        for (int i = 0; i < 3; i++) tickWorld(back);
    }
}

}  // namespace

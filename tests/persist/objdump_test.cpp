/*
 * Runs stonewick-objdump on small files and checks its exit status, its printed text and its error
 * line. Each test builds stream bytes with the seed helpers, an ObjectWriter or by hand, stores
 * them raw or gzipped through writeFile, and hands the path to dump, which collects both outputs.
 * Successful dumps are checked by searching for pieces of text, faults by one exact prefix.
 * Offsets in fault lines count from the start of the unpacked file, so a level file's five header
 * bytes are included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zlib.h>

#include "persist/object_stream.h"
#include "seed_streams.h"
#include "support/process.h"

// Four magic bytes and version 2. The object stream starts right after them, at byte 5.
static const std::vector<uint8_t> levelHeader = {0x27, 0x1B, 0xB7, 0x88, 0x02};

// Returns the path so that a call can stand directly in an argument list or a table row.
static std::string writeFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes,
                             bool gzip)
{
    std::string path = dir + "/" + name;
    if (gzip) {
        gzFile f = gzopen(path.c_str(), "wb");
        gzwrite(f, bytes.data(), (unsigned)bytes.size());
        gzclose(f);
    } else {
        FILE* f = fopen(path.c_str(), "wb");
        // The data pointer of an empty vector may be null, so an empty file is made by opening and
        // closing alone.
        if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}

static int dump(const std::vector<std::string>& args, std::string* out, std::string* err)
{
    ChildProcess p = Process_start(Test_binPath("stonewick-objdump"), args);
    return Process_wait(p, 30000, out, err);
}

// The search resumes one character after each match, so overlapping occurrences count too: "aa" is
// found twice in "aaa".
static size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

TEST(ObjectDump, ShowsLevelFileGraph)
{
    const SampleLevel l = SeedStreams_sampleLevel();
    std::vector<uint8_t> content = levelHeader;
    std::vector<uint8_t> stream = SeedStreams_writeLevel(l);
    content.insert(content.end(), stream.begin(), stream.end());
    std::string dir = Test_tempDir("objdump");
    std::string out, err;
    ASSERT_EQ(dump({writeFile(dir, "level.dat", content, true)}, &out, &err), 0) << err;
    EXPECT_EQ(err, "");
    char crc[64];
    // Computed from the sample's blocks with zlib and padded to eight upper-case hex digits, the
    // form expected in the dump.
    snprintf(crc, sizeof crc, "crc32 0x%08lX", crc32(crc32(0, Z_NULL, 0), l.blocks.data(), (uInt)l.blocks.size()));
    // Some pieces span several lines, which fixes the order of neighbours, and the leading spaces
    // fix the nesting. The @ numbers are stream handles, so a change in what the sample writer
    // emits first shifts them.
    for (const std::string& line : {
             std::string("level file: magic 0x271BB788, version 2"),
             std::string("  @0 class com.vellor.stonewick.level.Level\n"
                         "    serialVersionUID 0x0000000000000000, flags 0x02 (serializable), 16 fields\n"
                         "    I cloudColor\n"),
             std::string("    L creator Ljava/lang/String;\n"),
             std::string("serialVersionUID 0x7881D21D99C7619D, flags 0x03 (serializable, custom data), 1 field\n"),
             std::string("    superclass @16 com.vellor.stonewick.Entity\n"),
             std::string("root: @5 object com.vellor.stonewick.level.Level\n  cloudColor = 16777215\n"),
             std::string("  createTime = 1234567890123\n  creativeMode = false\n"),
             std::string("  rotSpawn = 90.5\n"),
             std::string("  blocks = @57 array [B (512 bytes) " + std::string(crc) + "\n"),
             std::string("  name = @59 \"A Nice World\"\n"),
             std::string("  player = -> @19 com.vellor.stonewick.player.Player\n"),
             std::string("      custom data (4 values):\n        [0] = @19 object com.vellor.stonewick.player.Player\n"
                         "          -- com.vellor.stonewick.Entity\n          onGround = true\n          x = 3.5\n"),
             std::string("          yd = -0.08\n"),
             std::string("          level = -> @5 com.vellor.stonewick.level.Level\n"),
             std::string("          userType = -3\n"),
             std::string("slots = @33 array [I (9 elements) {1, 2, 3, 4, -1, 6, 7, 8, 9}\n"),
             std::string("              nextNextGaussian = -0.5\n              seed = 20015998343868\n"),
             std::string("          modelName = -> @39 \"zombie\"\n"),
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;
    // Each descriptor is printed once, however often the stream refers to it.
    EXPECT_EQ(count(out, "class com.vellor.stonewick.mob.Mob\n"), 1u);
    // Later mentions take the form "-> @40" followed by the class name, so this text matches only
    // the place where the object is printed in full.
    EXPECT_EQ(count(out, "@40 object"), 1u);
}

TEST(ObjectDump, FaultsPrintOneLineAndExitOne)
{
    std::string dir = Test_tempDir("objdump-bad");
    std::vector<uint8_t> stream = SeedStreams_writeLevel(SeedStreams_sampleLevel());
    std::vector<uint8_t> cut = levelHeader;
    cut.insert(cut.end(), stream.begin(), stream.begin() + 1000);
    // The reader itself is run on the cut stream to learn the expected text and offset. Its offset
    // counts from the stream's start, hence the 5 added in the table below.
    StreamValue* root;
    StreamError e;
    ASSERT_EQ(ObjectReader_open(cut.data() + 5, cut.size() - 5, &root, &e), nullptr);
    std::vector<uint8_t> badTag = {0xAC, 0xED, 0x00, 0x05, TC_OBJECT, TC_NULL};
    // Replaces the null descriptor. Four header bytes and the object tag come before it, so the
    // fault lies at byte 5.
    badTag[5] = 0x41;
    std::vector<uint8_t> version1 = levelHeader;
    version1[4] = 1;
    std::vector<uint8_t> whole = levelHeader;
    whole.insert(whole.end(), stream.begin(), stream.end());
    std::string gz = writeFile(dir, "whole.dat", whole, true);
    // Reads the valid gzip file back and keeps the first half of its packed bytes, so the failure
    // arises while unpacking, before the stream's contents matter.
    FILE* f = fopen(gz.c_str(), "rb");
    std::vector<uint8_t> packed(100000);
    packed.resize(fread(packed.data(), 1, packed.size(), f));
    fclose(f);
    packed.resize(packed.size() / 2);

    struct Case {
        std::string path;
        std::string line;  // after "path: "
    };
    // Building the table writes the files. Only missing.dat is never created, and an empty line
    // means that just the path prefix is compared.
    const Case cases[] = {
        {writeFile(dir, "cut.dat", cut, true), std::string(e.text) + " at byte " + std::to_string(5 + e.offset)},
        {writeFile(dir, "tag.bin", badTag, false), "tag 0x41 where a class descriptor is expected at byte 5"},
        {writeFile(dir, "v1.dat", version1, true), "level file version 1 holds no object stream at byte 4"},
        {writeFile(dir, "empty.bin", {}, false), "not an object stream (bad header) at byte 0"},
        {writeFile(dir, "half.gz", packed, false), ""},  // the gzip layer's own words
        {dir + "/missing.dat", "cannot open: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out, err;
        EXPECT_EQ(dump({c.path}, &out, &err), 1);
        // Nothing may be printed even when the fault lies far into the stream, as in cut.dat,
        // whose first 1000 stream bytes are intact.
        EXPECT_EQ(out, "");
        EXPECT_EQ(count(err, "\n"), 1u) << err;
        // Searching backwards from position 0 can match only there, so this tests for a prefix.
        EXPECT_EQ(err.rfind(c.path + ": " + c.line, 0), 0u) << err;
    }
}

TEST(ObjectDump, LongArraysShortenedUnlessAll)
{
    static const FieldDesc fields[] = {{'[', "values", "[I"}};
    static const ClassDesc holder = {"Holder", 0, SC_SERIALIZABLE, 1, fields, nullptr};
    std::vector<int32_t> values(100);
    for (int i = 0; i < 100; i++) values[i] = i;
    ObjectWriter w;
    ObjectWriter_init(&w);
    // The holder is never referred to again, so it needs no identity.
    ObjectWriter_writeNewObject(&w, &holder, nullptr);
    ObjectWriter_writeIntArray(&w, values.data(), 100);
    std::string path = writeFile(Test_tempDir("objdump-long"), "long.bin", w.bytes, false);
    ObjectWriter_free(&w);

    std::string out, err;
    ASSERT_EQ(dump({path}, &out, &err), 0) << err;
    EXPECT_NE(out.find("(100 elements) {0, 1, 2,"), std::string::npos);
    // The first 32 elements, 0 to 31, are shown, and 100 - 32 leaves 68.
    EXPECT_NE(out.find(", 30, 31, ... 68 more}\n"), std::string::npos) << out;
    ASSERT_EQ(dump({"--all", path}, &out, &err), 0) << err;
    EXPECT_NE(out.find(", 98, 99}\n"), std::string::npos) << out;
}

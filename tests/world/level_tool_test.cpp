// stonewick-level, run as a program: reproducible statistics, the raw block
// file, the progress bar's phases, bad arguments and unallocatable sizes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

// Standard output and standard error are kept apart, because the tool prints its JSON to the first
// and progress and errors to the second.
struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun runTool(const std::vector<std::string>& args)
{
    // Sizes too large to allocate must fail cleanly, also under the sanitizers.
    ChildProcess p = Process_start(Test_binPath("stonewick-level"), args, {"ASAN_OPTIONS=allocator_may_return_null=1"});
    ToolRun r;
    r.status = Process_wait(p, 120000, &r.out, &r.err);
    return r;
}

long long field(const std::string& json, const std::string& name)
{
    // The quotes and the colon belong to the search key, so looking for id 1 does not stop at "10"
    // or "21". The search ignores nesting and takes the first match in the text.
    std::string key = "\"" + name + "\": ";
    size_t at = json.find(key);
    // A missing name gives a number that no field here can hold, so a test can also check that
    // something is absent.
    if (at == std::string::npos) return -999999;
    return std::stoll(json.substr(at + key.size()));
}

TEST(LevelToolTest, SameSeedSameBlocksAndRawFileMatchesTheStats)
{
    std::string dir = Test_tempDir("level_tool");
    std::string raw = dir + "/blocks.raw";
    ToolRun a = runTool({"generate", "--seed", "42", "--size", "96x80x48", "--stats", "--raw", raw});
    ToolRun b = runTool({"generate", "--seed", "42", "--size", "96x80x48", "--stats"});
    // The third run differs in its seed alone, so a changed checksum shows that the seed reaches
    // the generator.
    ToolRun c = runTool({"generate", "--seed", "43", "--size", "96x80x48", "--stats"});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);  // spawn, counts and checksum alike
    EXPECT_NE(field(a.out, "blocksCrc32"), field(c.out, "blocksCrc32"));

    EXPECT_EQ(field(a.out, "width"), 96);
    EXPECT_EQ(field(a.out, "height"), 80);
    EXPECT_EQ(field(a.out, "depth"), 48);
    EXPECT_EQ(field(a.out, "waterLevel"), 24);
    EXPECT_NE(a.out.find("\"name\": \"A Nice World\""), std::string::npos);
    EXPECT_NE(a.out.find("\"creator\": \""), std::string::npos);

    std::ifstream in(raw, std::ios::binary);
    std::vector<unsigned char> blocks((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size is asserted because the next checks read a full layer of 96 * 80 = 7680 bytes from
    // the front of the data.
    ASSERT_EQ(blocks.size(), 96u * 80u * 48u);
    EXPECT_EQ((long long)crc32(0, blocks.data(), (uInt)blocks.size()), field(a.out, "blocksCrc32"));
    // Lava floor: the first layer of the file.
    EXPECT_EQ(std::count(blocks.begin(), blocks.begin() + 96 * 80, 10), 96 * 80);
    long long counted = 0;
    for (int id = 0; id < 256; id++) {
        long long n = std::count(blocks.begin(), blocks.end(), (unsigned char)id);
        long long reported = field(a.out, std::to_string(id));
        // The tool leaves out ids that do not occur, so a count of zero is expected as the
        // missing-field value and not as 0.
        EXPECT_EQ(n ? n : -999999, reported) << "id " << id;
        counted += n;
    }
    EXPECT_EQ(counted, 96 * 80 * 48);
}

TEST(LevelToolTest, ProgressFollowsThePhases)
{
    ToolRun r = runTool({"generate", "--seed", "1", "--size", "small"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --stats nothing belongs on standard output, and all the progress goes to standard
    // error.
    EXPECT_TRUE(r.out.empty());
    size_t at = r.err.find("Generating level");
    ASSERT_NE(at, std::string::npos) << r.err;
    for (const char* text :
         {"Raising..", "Eroding..", "Soiling..", "Carving..", "Watering..", "Melting..", "Growing..", "Planting.."}) {
        // Each search starts where the previous phase was found, so phases printed out of order
        // fail although every text is present.
        size_t next = r.err.find(text, at);
        ASSERT_NE(next, std::string::npos) << text << " in " << r.err;
        at = next;
    }
    EXPECT_NE(r.err.find("100%", at), std::string::npos);
}

TEST(LevelToolTest, BadArgumentsGiveUsageAndStatusTwo)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"make"},
        {"generate", "--size"},
        {"generate", "--size", "enormous"},
        {"generate", "--size", "64x64"},
        {"generate", "--size", "0x64x64"},
        {"generate", "--size", "64x64x64x1"},
        {"generate", "--size", "-64x64x64"},
        {"generate", "--size", "99999999999x1x1"},
        {"generate", "--seed", "twelve"},
        {"generate", "--seed", "99999999999999999999"},
        {"generate", "--raw"},
        {"generate", "--colour"},
    };
    // The cases cover missing values, unknown words, wrong numbers of dimensions, zero and
    // negative sizes, and numbers too big for their type: 99999999999 does not fit 32 bits, nor
    // the twenty-digit seed 64.
    for (auto& args : cases) {
        std::string joined;
        for (auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        ToolRun r = runTool(args);
        // Status 2 is kept for bad arguments, so scripts can tell it from the 1 of a run that
        // failed.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: stonewick-level generate"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(LevelToolTest, UnallocatableSizesFailWithStatusOne)
{
    // Each dimension fits an int, so the argument parser accepts both sizes and the failure comes
    // from the allocation. The first asks for 2^38 blocks; the product of the second does not even
    // fit 64 bits.
    for (const char* size : {"65536x65536x64", "2147483647x2147483647x2147483647"}) {
        ToolRun r = runTool({"generate", "--size", size, "--stats"});
        EXPECT_EQ(r.status, 1) << size;
        EXPECT_NE(r.err.find("Failed to allocate level memory\n"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(LevelToolTest, UnwritableRawFileIsAnError)
{
    // Generation itself succeeds at this size, so the status comes from opening the file in a
    // directory that does not exist.
    ToolRun r = runTool({"generate", "--size", "16x16x16", "--raw", "/nonexistent-dir/blocks.raw"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos);
}

}  // namespace

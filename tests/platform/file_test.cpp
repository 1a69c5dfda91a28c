// The file primitives: the replace over an existing file (which a plain rename
// cannot do on Windows), binary streams, and what "a regular file of at most N
// bytes" lets through.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/file.h"
#include "support/process.h"

namespace {

// Returns void because the ASSERT macros leave a function with a bare return; a failure here ends
// only this helper, and the calling test runs on.
void write(const std::string& path, const std::string& bytes)
{
    FILE* f = File_open(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    ASSERT_TRUE(File_syncStream(f));
    fclose(f);
}

// A file that does not open gives a marker text in place of an error, so the caller's comparison
// fails and prints it.
std::string read(const std::string& path)
{
    FILE* f = File_open(path.c_str(), "r");
    if (!f) return "<missing>";
    std::string s;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

}  // namespace

TEST(File, ReplaceTakesTheNewFileOverTheOldAndKeepsEveryByte)
{
    std::string dir = Test_tempDir("file-replace");
    std::string path = dir + "/level.dat", tmp = path + ".tmp";
    write(path, "old\n");
    // The length is passed because the bytes hold a NUL: 3 letters, CR, two LFs, 0x1a, NUL and 3
    // letters make 11. Built from the bare literal, the string would stop after 7.
    write(tmp, std::string("new\r\n\n\x1a\0end", 11));  // what text mode would mangle
    ASSERT_TRUE(File_replace(tmp.c_str(), path.c_str()));
    EXPECT_EQ(read(path), std::string("new\r\n\n\x1a\0end", 11));
    EXPECT_FALSE(File_exists(tmp.c_str()));
    char why[160] = "";
    EXPECT_TRUE(File_syncDirectoryOf(path.c_str(), why, sizeof why)) << why;
}

TEST(File, AFailedReplaceKeepsTheOldFile)
{
    std::string dir = Test_tempDir("file-keep");
    std::string path = dir + "/options.txt";
    write(path, "old\n");
    // The source was never created, so the replace has nothing to move and must leave the target
    // alone.
    EXPECT_FALSE(File_replace((dir + "/missing.tmp").c_str(), path.c_str()));
    EXPECT_EQ(read(path), "old\n");
    // A folder in the temporary's place: it cannot be created as a file.
    ASSERT_TRUE(File_makeDirectory((path + ".tmp").c_str()));
    EXPECT_LT(File_createForWrite((path + ".tmp").c_str()), 0);
    EXPECT_EQ(read(path), "old\n");
}

TEST(File, OpenRegularLetsThroughOnlyFilesUpToTheLimit)
{
    std::string dir = Test_tempDir("file-regular");
    write(dir + "/small.txt", "12345");
    write(dir + "/big.txt", std::string(100, 'x'));
    ASSERT_TRUE(File_makeDirectory((dir + "/folder").c_str()));
    struct Case {
        const char* name;
        FileOpenRegular expected;
    } cases[] = {
        {"small.txt", FILE_REGULAR_OK},
        {"big.txt", FILE_REGULAR_TOO_LARGE},
        {"folder", FILE_REGULAR_NOT_FILE},
        {"missing.txt", FILE_REGULAR_MISSING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* f = nullptr;
        // With a limit of 99, the 5-byte file passes and the 100-byte one is a single byte over.
        EXPECT_EQ(File_openRegular((dir + "/" + c.name).c_str(), 99, &f), c.expected);
        EXPECT_EQ(f != nullptr, c.expected == FILE_REGULAR_OK);
        if (f) {
            char buf[8] = {};
            // The buffer has room for 8, so getting exactly 5 shows the stream starts at the first
            // byte and ends with the file.
            EXPECT_EQ(fread(buf, 1, sizeof buf, f), 5u);
            fclose(f);
        }
    }
}

TEST(File, FoldersNamesAndTheLocalTime)
{
    std::string dir = Test_tempDir("file-folders");
    std::string sub = dir + "/screenshots";
    EXPECT_FALSE(File_exists(sub.c_str()));
    EXPECT_TRUE(File_makeDirectory(sub.c_str()));
    EXPECT_TRUE(File_makeDirectory(sub.c_str()));  // there already
    EXPECT_TRUE(File_exists(sub.c_str()));
    // Only the last folder of a path is made; a missing parent is a failure.
    EXPECT_FALSE(File_makeDirectory((dir + "/missing/deeper").c_str()));
    std::string named = dir + "/caf\xc3\xa9.txt";  // UTF-8 names reach the disk as such
    write(named, "x");
    // Looked up through the standard library, so a name garbled the same way by both File_open and
    // File_exists would still be caught.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(named)));
    EXPECT_TRUE(File_remove(named.c_str()));
    EXPECT_FALSE(File_exists(named.c_str()));

    struct tm t {};
    // 365 days after the epoch is midnight UTC on 1 January 1971; zones west of UTC are still in
    // 1970, hence either year.
    ASSERT_TRUE(Platform_localTime(86400 * 365, &t));
    EXPECT_TRUE(t.tm_year == 70 || t.tm_year == 71);
}

// Screenshot files: the time-stamped name, the numbered suffix, the folder
// made on demand, and a failure that says why.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/screenshot.h"
#include "support/process.h"

namespace {

// The fields are local time, with months counted from 0, so 2 is March. A tm_isdst of -1 lets
// mktime work out daylight saving itself.
time_t fixedTime()
{
    struct tm t {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    t.tm_isdst = -1;
    return mktime(&t);
}

}  // namespace

TEST(Screenshot, NamesByTimeWithSuffixes)
{
    std::string dir = Test_tempDir("shots");
    std::vector<uint8_t> rgb(4 * 2 * 3, 200);
    char message[96];
    const char* expected[] = {"2026-03-04_05.06.07.png", "2026-03-04_05.06.07-2.png", "2026-03-04_05.06.07-3.png"};
    // All three writes carry the same second, so the second and third must find the earlier files
    // and move on to -2 and -3. The first also has to create the folder.
    for (const char* name : expected) {
        ASSERT_TRUE(
            Screenshot_write((dir + "/screenshots").c_str(), fixedTime(), rgb.data(), 4, 2, message, sizeof message));
        EXPECT_EQ(std::string(message), std::string("Saved screenshot as ") + name);
        std::ifstream f(dir + "/screenshots/" + name, std::ios::binary);
        char magic[8] = {};
        f.read(magic, 8);
        // The eight bytes every PNG file starts with.
        EXPECT_EQ(memcmp(magic, "\x89PNG\r\n\x1a\n", 8), 0) << name;
    }
}

TEST(Screenshot, FailuresSayWhy)
{
    std::string dir = Test_tempDir("shots-fail");
    // A plain file in the folder's place stops "deeper" from being created, whatever permissions
    // the test runs with.
    std::ofstream(dir + "/screenshots") << "a file where the folder should be";
    std::vector<uint8_t> rgb(3, 0);
    char message[96];
    EXPECT_FALSE(Screenshot_write((dir + "/screenshots/deeper").c_str(), fixedTime(), rgb.data(), 1, 1, message,
                                  sizeof message));
    // Only the 27 characters of the fixed prefix are compared; the reason after them depends on
    // the system.
    EXPECT_EQ(strncmp(message, "Failed to save screenshot: ", 27), 0) << message;
    EXPECT_FALSE(Screenshot_takeFrame("unused", 0, 0, message, sizeof message));  // minimised: nothing drawn
    EXPECT_STREQ(message, "Failed to save screenshot: the window is minimised");
}

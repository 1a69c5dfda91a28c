// options.txt: the exact file the defaults make, every row read back, the
// rules for odd lines, and saving that never leaves a broken file behind.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>  // mkfifo
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/options.h"
#include "support/process.h"

namespace {

// A file that is missing or cannot be opened comes back as an empty string, so a content
// comparison fails instead of crashing. Binary mode keeps CR LF and LF apart on platforms that
// would translate them.
std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The stream is a temporary, so the text is flushed and the file closed at the end of the
// statement, before a caller reads it back.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Defaults go in before the load, so a setting the text does not mention, or that the reader
// skips, shows its default in the result.
Options loaded(const std::string& text)
{
    std::string path = Test_tempDir("options-read") + "/options.txt";
    writeFile(path, text);
    Options o;
    Options_setDefaults(&o);
    Options_loadFrom(&o, path.c_str());
    return o;
}

// Only points the options at a file in dir; nothing is read or created until a test saves or
// loads.
Options at(const std::string& dir)
{
    Options o;
    Options_setDefaults(&o);
    snprintf(o.path, sizeof o.path, "%s/options.txt", dir.c_str());
    return o;
}

// The numbers after key_ are the file's own key codes, not the GLFW codes held in memory: Jump is
// 57 here and 32 in keyBindings. Tests compare the whole text, so line order, spelling and the
// final line end all count.
const char* const kDefaultFile =
    "music:true\nsound:true\ninvertYMouse:false\nshowFrameRate:false\nviewDistance:0\nbobView:true\n"
    "anaglyph3d:false\nlimitFramerate:false\nkey_Forward:17\nkey_Left:30\nkey_Back:31\nkey_Right:32\n"
    "key_Jump:57\nkey_Build:48\nkey_Chat:20\nkey_Toggle fog:33\nkey_Save location:28\nkey_Load location:19\n";

}  // namespace

// Eight settings and ten keys make the eighteen lines.
TEST(OptionsFile, DefaultsWriteTheEighteenLines)
{
    std::string dir = Test_tempDir("options-defaults");
    Options o = at(dir);
    ASSERT_TRUE(Options_save(&o));
    EXPECT_EQ(readFile(o.path), kDefaultFile);
    EXPECT_NE(access((dir + "/options.txt.tmp").c_str(), F_OK), 0);  // no temporary left behind
}

TEST(OptionsFile, EveryRowRoundTrips)
{
    std::string dir = Test_tempDir("options-roundtrip");
    Options o = at(dir);
    // Each setting gets a value other than its default, so a row that is not written or not read
    // back shows up as a difference.
    o.music = 0;
    o.sound = 0;
    o.invertYMouse = 1;
    o.showFrameRate = 1;
    o.viewDistance = 2;
    o.bobView = 0;
    o.anaglyph3d = 1;
    o.limitFramerate = 1;
    // Rows 10, 17, 24 and so on give every action a different key. They come from keyTable because
    // a key outside it is saved as 0 and would not read back.
    for (int i = 0; i < OPTIONS_KEY_COUNT; i++) o.keyBindings[i].key = keyTable[10 + 7 * i].glfw;
    ASSERT_TRUE(Options_save(&o));
    Options back = at(dir);
    Options_loadFrom(&back, o.path);
    // Compares byte by byte the fields declared before keyBindings; the loop below then checks
    // each key by itself.
    EXPECT_EQ(memcmp(&back, &o, offsetof(Options, keyBindings)), 0);
    for (int i = 0; i < OPTIONS_KEY_COUNT; i++) EXPECT_EQ(back.keyBindings[i].key, o.keyBindings[i].key) << i;
}

TEST(OptionsFile, ReadingRules)
{
    // Duplicates: the last wins. CR LF endings. Case matters for names and values.
    Options o = loaded("music:false\r\nmusic:true\r\nsound:TRUE\nbobView:false\nShowFrameRate:true\nnonsense\n");
    // The winning line ends in CR LF, so the CR has to be dropped before the value is compared:
    // "true" with a CR still on it would not read as on.
    EXPECT_EQ(o.music, 1);
    // Sound is on by default, so 0 shows that TRUE was read as off and not skipped. A misspelt
    // name, as with ShowFrameRate, is skipped instead.
    EXPECT_EQ(o.sound, 0);
    EXPECT_EQ(o.bobView, 0);
    EXPECT_EQ(o.showFrameRate, 0);
    EXPECT_EQ(o.invertYMouse, 0);  // missing lines keep the defaults
    EXPECT_EQ(o.keyBindings[KEY_JUMP].key, 32);

    // The results for whole numbers match keeping the lowest two bits: 7 is binary 111 and gives
    // 3, and -1 is all ones and gives 3. The twenty-digit values give 3 and 0, the low bits of the
    // largest and smallest signed integers.
    struct Case {
        const char* value;
        int viewDistance;
    } distances[] = {
        {"7", 3}, {"-1", 3}, {"2", 2}, {"abc", 0}, {"99999999999999999999", 3}, {"-99999999999999999999", 0}};
    for (const Case& c : distances)
        EXPECT_EQ(loaded(std::string("viewDistance:") + c.value + "\n").viewDistance, c.viewDistance) << c.value;

    // A known name with an unknown code (999) or 0 loses its key and becomes -1; it does not fall
    // back to the default. key_forward differs in case, so its 30 must not replace the 200 read
    // for Forward.
    Options keys = loaded("key_Forward:200\nkey_Back:999\nkey_Toggle fog:16\nkey_forward:30\nkey_Chat:0\n");
    EXPECT_EQ(keys.keyBindings[KEY_FORWARD].key, 265);  // UP
    EXPECT_EQ(keys.keyBindings[KEY_BACK].key, -1);
    EXPECT_EQ(keys.keyBindings[KEY_TOGGLE_FOG].key, 81);  // Q
    EXPECT_EQ(keys.keyBindings[KEY_CHAT].key, -1);
    EXPECT_STREQ(KeyBinding_keyName(keys.keyBindings[KEY_BACK].key), "NONE");
}

// Fullscreen is ours: one line after the others, only while it is on, so the
// defaults stay the eighteen lines. Lines the reader does not know (another
// program's, or a later version's) change nothing.
TEST(OptionsFile, FullscreenIsALineOfOurOwnAndUnknownLinesAreSkipped)
{
    std::string dir = Test_tempDir("options-fullscreen");
    Options o = at(dir);
    o.fullscreen = 1;
    ASSERT_TRUE(Options_save(&o));
    EXPECT_EQ(readFile(o.path), std::string(kDefaultFile) + "fullscreen:true\n");
    Options back = at(dir);
    Options_loadFrom(&back, o.path);
    EXPECT_EQ(back.fullscreen, 1);

    // The comparison stops at path, since this one points into the test's folder and the loaded
    // one does not. fullscreen:TRUE has to read as off for the two to match.
    Options defaults = at(dir);
    Options other = loaded(std::string(kDefaultFile) + "renderClouds:false\nkey_Sneak:42\nfullscreen:TRUE\n");
    EXPECT_EQ(memcmp(&other, &defaults, offsetof(Options, path)), 0) << "an unknown line changed a setting";
}

TEST(OptionsFile, LongLinesAreReadInPieces)
{
    // 127 characters per piece: the second piece of this line is a line of its own.
    std::string line = "x:" + std::string(125, 'y') + "sound:false\n";
    // "x:" and 125 letters fill the first piece exactly, so the second starts at "sound:false".
    // Sound is on by default, so 0 proves that the second piece was parsed.
    Options o = loaded(line);
    EXPECT_EQ(o.sound, 0);
}

TEST(OptionsFile, NotAFileOrTooLargeGivesDefaults)
{
    std::string dir = Test_tempDir("options-odd");
    Options o;
    // The same options go through every load below without a reset, so each load must leave music
    // at its default of 1.
    Options_setDefaults(&o);
#ifndef _WIN32
    std::string fifo = dir + "/fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    Options_loadFrom(&o, fifo.c_str());  // must not wait for a writer
    EXPECT_EQ(o.music, 1);
#endif
    Options_loadFrom(&o, dir.c_str());  // a directory
    EXPECT_EQ(o.music, 1);
    std::string big = dir + "/big.txt";
    // The file starts with a valid music:false and is 100012 bytes long. Music staying on shows
    // that it is refused as a whole, not read up to a limit.
    writeFile(big, "music:false\n" + std::string(100000, '\n'));
    Options_loadFrom(&o, big.c_str());
    EXPECT_EQ(o.music, 1);
    Options_loadFrom(&o, (dir + "/missing.txt").c_str());
    EXPECT_EQ(o.music, 1);
}

TEST(OptionsFile, FailedWriteKeepsTheOldFileAndTheNewValue)
{
    std::string dir = Test_tempDir("options-fail");
    Options o = at(dir);
    // This first save makes the old file that must survive the failed one.
    ASSERT_TRUE(Options_save(&o));
    // The temporary's name is taken by a directory: the write fails before anything is renamed.
    ASSERT_TRUE(std::filesystem::create_directory(dir + "/options.txt.tmp"));
    // The result tells whether the save worked, not whether the setting changed: music goes from
    // on to off in memory although the call returns false.
    EXPECT_FALSE(Options_change(&o, OPTION_MUSIC, 1));
    EXPECT_EQ(o.music, 0);  // the running game has the change
    EXPECT_EQ(readFile(o.path), kDefaultFile);
    EXPECT_FALSE(Options_setKey(&o, KEY_JUMP, 70));
    EXPECT_EQ(o.keyBindings[KEY_JUMP].key, 70);

    // A folder that does not exist.
    Options nowhere = at(dir + "/no/such/dir");
    // Saving does not create the missing folders; the change still holds in memory.
    EXPECT_FALSE(Options_change(&nowhere, OPTION_SOUND, 1));
    EXPECT_EQ(nowhere.sound, 0);
}

TEST(OptionsLabels, RowsAndChanges)
{
    std::string dir = Test_tempDir("options-labels");
    Options o = at(dir);
    const char* labels[OPTIONS_ROW_COUNT] = {
        "Music: ON",        "Sound: ON",        "Invert mouse: OFF",   "Show FPS: OFF", "Render distance: FAR",
        "View bobbing: ON", "3d anaglyph: OFF", "Limit framerate: OFF"};
    char out[64];
    for (int i = 0; i < OPTIONS_ROW_COUNT; i++) {
        Options_getLabel(&o, i, out, sizeof out);
        EXPECT_STREQ(out, labels[i]);
    }
    // Row 8 is one past the last. The buffer still holds the label of row 7, so an empty string
    // proves that it was overwritten.
    Options_getLabel(&o, 8, out, sizeof out);
    EXPECT_STREQ(out, "");
    const char* distances[] = {"Render distance: NORMAL", "Render distance: SHORT", "Render distance: TINY",
                               "Render distance: FAR"};
    // The distance starts at 0, which is FAR, and each change adds one: 1 NORMAL, 2 SHORT, 3 TINY,
    // then round to 0 again.
    for (const char* expected : distances) {
        EXPECT_TRUE(Options_change(&o, OPTION_RENDER_DISTANCE, 1));
        Options_getLabel(&o, OPTION_RENDER_DISTANCE, out, sizeof out);
        EXPECT_STREQ(out, expected);
    }
    // Static, so that the lambda can set it without a capture and still be stored as a plain
    // function. It is cleared by hand because a static keeps its value if the test runs again in
    // the same process.
    static bool anaglyphSeen;
    anaglyphSeen = false;
    Options_anaglyphChanged = [](bool on) { anaglyphSeen = on; };
    EXPECT_TRUE(Options_change(&o, OPTION_ANAGLYPH, 1));
    // The hook is global, so it is taken off before later changes could call it.
    Options_anaglyphChanged = nullptr;
    EXPECT_TRUE(anaglyphSeen);
    EXPECT_NE(readFile(o.path).find("anaglyph3d:true\n"), std::string::npos);

    Options_getKeyLabel(&o, KEY_TOGGLE_FOG, out, sizeof out);
    EXPECT_STREQ(out, "Toggle fog: F");
    // True means that the file was saved, even though the key is unknown. The action is then
    // written as code 0, which reads back as no key.
    EXPECT_TRUE(Options_setKey(&o, KEY_TOGGLE_FOG, 999));  // not in the table
    Options_getKeyLabel(&o, KEY_TOGGLE_FOG, out, sizeof out);
    EXPECT_STREQ(out, "Toggle fog: NONE");
    EXPECT_NE(readFile(o.path).find("key_Toggle fog:0\n"), std::string::npos);
    EXPECT_STREQ(KeyBinding_keyName(256), "ESCAPE");
    EXPECT_STREQ(KeyBinding_keyName(348), "APPS");
}

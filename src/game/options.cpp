// Options: defaults, the key table, reading and writing "options.txt".
// The file is outside input: lines are bounded, numbers saturate, and only a
// regular file of a sane size is read. Writing goes to a temporary file that
// replaces the old one only once every byte of it is written.
#include "game/options.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"

// Holds the player's settings in an Options record and mirrors them in a text file of name:value
// lines. Loading begins with the defaults and lets each recognised line overwrite one field, so a
// missing file or line leaves the default standing. Options_change and Options_setKey alter one
// field and then rewrite the whole file. Bindings are GLFW codes in memory but the key table's
// stored numbers on disk, translated on each load and save. The callback pointer below may be
// null; it runs when Options_change flips the anaglyph setting, while loading does not call it.
void (*Options_anaglyphChanged)(bool on) = nullptr;

// Far beyond any real options file: a larger one is not ours.
static const int64_t kMaxOptionsBytes = 64 * 1024;

// Each row gives the GLFW code, the number written to the options file and the name shown. Lookups
// take the first match, so a code or stored number must not appear twice. Changing a stored number
// changes what existing files mean, and 0 must stay unused because storedCode returns it for a key
// without a row.
const KeyName keyTable[KEY_TABLE_ROWS] = {
    {256, 1, "ESCAPE"},
    {49, 2, "1"},
    {50, 3, "2"},
    {51, 4, "3"},
    {52, 5, "4"},
    {53, 6, "5"},
    {54, 7, "6"},
    {55, 8, "7"},
    {56, 9, "8"},
    {57, 10, "9"},
    {48, 11, "0"},
    {45, 12, "MINUS"},
    {61, 13, "EQUALS"},
    {259, 14, "BACK"},
    {258, 15, "TAB"},
    {81, 16, "Q"},
    {87, 17, "W"},
    {69, 18, "E"},
    {82, 19, "R"},
    {84, 20, "T"},
    {89, 21, "Y"},
    {85, 22, "U"},
    {73, 23, "I"},
    {79, 24, "O"},
    {80, 25, "P"},
    {91, 26, "LBRACKET"},
    {93, 27, "RBRACKET"},
    {257, 28, "RETURN"},
    {341, 29, "LCONTROL"},
    {65, 30, "A"},
    {83, 31, "S"},
    {68, 32, "D"},
    {70, 33, "F"},
    {71, 34, "G"},
    {72, 35, "H"},
    {74, 36, "J"},
    {75, 37, "K"},
    {76, 38, "L"},
    {59, 39, "SEMICOLON"},
    {39, 40, "APOSTROPHE"},
    {96, 41, "GRAVE"},
    {340, 42, "LSHIFT"},
    {92, 43, "BACKSLASH"},
    {90, 44, "Z"},
    {88, 45, "X"},
    {67, 46, "C"},
    {86, 47, "V"},
    {66, 48, "B"},
    {78, 49, "N"},
    {77, 50, "M"},
    {44, 51, "COMMA"},
    {46, 52, "PERIOD"},
    {47, 53, "SLASH"},
    {344, 54, "RSHIFT"},
    {332, 55, "MULTIPLY"},
    {342, 56, "LMENU"},
    {32, 57, "SPACE"},
    {280, 58, "CAPITAL"},
    {290, 59, "F1"},
    {291, 60, "F2"},
    {292, 61, "F3"},
    {293, 62, "F4"},
    {294, 63, "F5"},
    {295, 64, "F6"},
    {296, 65, "F7"},
    {297, 66, "F8"},
    {298, 67, "F9"},
    {299, 68, "F10"},
    {282, 69, "NUMLOCK"},
    {281, 70, "SCROLL"},
    {327, 71, "NUMPAD7"},
    {328, 72, "NUMPAD8"},
    {329, 73, "NUMPAD9"},
    {333, 74, "SUBTRACT"},
    {324, 75, "NUMPAD4"},
    {325, 76, "NUMPAD5"},
    {326, 77, "NUMPAD6"},
    {334, 78, "ADD"},
    {321, 79, "NUMPAD1"},
    {322, 80, "NUMPAD2"},
    {323, 81, "NUMPAD3"},
    {320, 82, "NUMPAD0"},
    {330, 83, "DECIMAL"},
    {300, 87, "F11"},
    {301, 88, "F12"},
    {302, 100, "F13"},
    {303, 101, "F14"},
    {304, 102, "F15"},
    {336, 141, "NUMPADEQUALS"},
    {335, 156, "NUMPADENTER"},
    {345, 157, "RCONTROL"},
    {331, 181, "DIVIDE"},
    {283, 183, "SYSRQ"},
    {346, 184, "RMENU"},
    {284, 197, "PAUSE"},
    {268, 199, "HOME"},
    {265, 200, "UP"},
    {266, 201, "PRIOR"},
    {263, 203, "LEFT"},
    {262, 205, "RIGHT"},
    {269, 207, "END"},
    {264, 208, "DOWN"},
    {267, 209, "NEXT"},
    {260, 210, "INSERT"},
    {261, 211, "DELETE"},
    {343, 219, "LMETA"},
    {347, 220, "RMETA"},
    {348, 221, "APPS"},
};

static const char* const kRenderDistanceNames[4] = {"FAR", "NORMAL", "SHORT", "TINY"};

void Options_setDefaults(Options* o)
{
    // Clearing first also sets fullscreen to off, which has no line of its own below.
    memset(o, 0, sizeof *o);
    o->music = 1;
    o->sound = 1;
    o->invertYMouse = 0;
    o->showFrameRate = 0;
    o->viewDistance = 0;
    o->bobView = 1;
    o->anaglyph3d = 0;
    o->limitFramerate = 0;
    // The order is the index that Options_getKeyLabel and Options_setKey take. The names serve
    // both as labels and, after "key_", as names in the file, so renaming one would lose its saved
    // binding.
    static const KeyBinding defaults[OPTIONS_KEY_COUNT] = {
        {"Forward", 87}, {"Left", 65}, {"Back", 83},       {"Right", 68},          {"Jump", 32},
        {"Build", 66},   {"Chat", 84}, {"Toggle fog", 70}, {"Save location", 257}, {"Load location", 82},
    };
    memcpy(o->keyBindings, defaults, sizeof defaults);
    strcpy(o->path, "options.txt");
}

static int storedCode(int key)
{
    for (const KeyName& k : keyTable)
        if (k.glfw == key) return k.stored;
    return 0;
}

// The way back from the file: 57 gives 32, the space bar. An unknown number gives -1, which shows
// as "NONE" and is saved as 0.
static int glfwCodeOfStored(long stored)
{
    for (const KeyName& k : keyTable)
        if (k.stored == stored) return k.glfw;
    return -1;
}

const char* KeyBinding_keyName(int key)
{
    int stored = storedCode(key);
    if (stored == 0) return "NONE";
    for (const KeyName& k : keyTable)
        if (k.stored == stored) return k.name;
    return "NONE";
}

// A number as atoi reads one, but saturating at the int range instead of overflowing.
static long parseNumber(const char* s)
{
    errno = 0;
    // Reading stops at the first character that is not a digit: "12abc" gives 12 and "abc" gives
    // 0.
    long v = strtol(s, nullptr, 10);
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return v;
}

// Null tells applyLine to try the other kinds of setting. The names must match those writeAll
// writes, or a saved value would not be read back.
static uint8_t* booleanField(Options* o, const char* name)
{
    if (strcmp(name, "music") == 0) return &o->music;
    if (strcmp(name, "sound") == 0) return &o->sound;
    if (strcmp(name, "invertYMouse") == 0) return &o->invertYMouse;
    if (strcmp(name, "showFrameRate") == 0) return &o->showFrameRate;
    if (strcmp(name, "bobView") == 0) return &o->bobView;
    if (strcmp(name, "anaglyph3d") == 0) return &o->anaglyph3d;
    if (strcmp(name, "limitFramerate") == 0) return &o->limitFramerate;
    if (strcmp(name, "fullscreen") == 0) return &o->fullscreen;
    return nullptr;
}

static void applyLine(Options* o, char* line)
{
    // The line is split in place at its first colon; one without a colon is ignored.
    char* colon = strchr(line, ':');
    if (!colon) return;
    *colon = 0;
    const char* name = line;
    char* value = colon + 1;
    // Both line-end characters go, since a leftover "\r" would make "true" compare as false.
    size_t n = strlen(value);
    while (n > 0 && (value[n - 1] == '\n' || value[n - 1] == '\r')) value[--n] = 0;
    if (uint8_t* b = booleanField(o, name)) {
        *b = strcmp(value, "true") == 0 ? 1 : 0;
    } else if (strcmp(name, "viewDistance") == 0) {
        // The mask keeps the value a valid index into the four distance names: 6 becomes 2 and -1
        // becomes 3.
        o->viewDistance = (int32_t)(parseNumber(value) & 3);
    } else if (strncmp(name, "key_", 4) == 0) {
        for (KeyBinding& k : o->keyBindings) {
            if (strcmp(name + 4, k.name) == 0) k.key = glfwCodeOfStored(parseNumber(value));
        }
    }
}

// Sets no defaults itself: fields the file does not mention keep what the caller put there.
void Options_loadFrom(Options* o, const char* path)
{
    FILE* f = nullptr;
    FileOpenRegular opened = File_openRegular(path, kMaxOptionsBytes, &f);
    if (opened == FILE_REGULAR_TOO_LARGE)
        fprintf(stderr, "Options: %s is too large to be an options file; using the defaults\n", path);
    if (opened != FILE_REGULAR_OK) return;
    // Lines of at most 127 characters; a longer one is read in pieces.
    char line[128];
    while (fgets(line, sizeof line, f)) applyLine(o, line);
    fclose(f);
}

void Options_load(Options* o)
{
    Options_setDefaults(o);
    char path[sizeof o->path];
    // The copy keeps the path apart from the record that loading writes into.
    memcpy(path, o->path, sizeof path);
    Options_loadFrom(o, path);
}

static bool writeAll(FILE* f, const Options* o)
{
    auto b = [](uint8_t v) { return v ? "true" : "false"; };
    // fprintf returns a negative number on failure, and the chained && skips the remaining lines
    // after the first one that fails.
    bool ok = fprintf(f, "music:%s\n", b(o->music)) > 0;
    ok = ok && fprintf(f, "sound:%s\n", b(o->sound)) > 0;
    ok = ok && fprintf(f, "invertYMouse:%s\n", b(o->invertYMouse)) > 0;
    ok = ok && fprintf(f, "showFrameRate:%s\n", b(o->showFrameRate)) > 0;
    ok = ok && fprintf(f, "viewDistance:%d\n", (int)o->viewDistance) > 0;
    ok = ok && fprintf(f, "bobView:%s\n", b(o->bobView)) > 0;
    ok = ok && fprintf(f, "anaglyph3d:%s\n", b(o->anaglyph3d)) > 0;
    ok = ok && fprintf(f, "limitFramerate:%s\n", b(o->limitFramerate)) > 0;
    // With the defaults the first binding is written as "key_Forward:17", because W is 87 in GLFW
    // and 17 in the table.
    for (const KeyBinding& k : o->keyBindings) ok = ok && fprintf(f, "key_%s:%d\n", k.name, storedCode(k.key)) > 0;
    // Written only when on; without the line, loading leaves the default, off.
    if (o->fullscreen) ok = ok && fprintf(f, "fullscreen:true\n") > 0;
    return ok;
}

bool Options_save(const Options* o)
{
    // The extra 8 bytes leave room for ".tmp" after the longest path.
    char tmp[sizeof o->path + 8];
    snprintf(tmp, sizeof tmp, "%s.tmp", o->path);
    FILE* f = File_open(tmp, "wb");
    if (!f) {
        fprintf(stderr, "Options: cannot write %s: %s\n", tmp, strerror(errno));
        return false;
    }
    bool ok = writeAll(f, o);
    // The sync and close calls stand before "&& ok" so that they run even after a failed write.
    // Closing can itself report a failure, so its result must count before the old file is
    // replaced.
    ok = File_syncStream(f) && ok;
    ok = (fclose(f) == 0) && ok;
    if (ok && File_replace(tmp, o->path)) return true;
    fprintf(stderr, "Options: could not save %s: %s\n", o->path, strerror(errno));
    // The old options file is still in place here; only the partial copy is removed.
    File_remove(tmp);
    return false;
}

void Options_getLabel(const Options* o, int index, char* out, int size)
{
    // With no room even for the terminator, the buffer is left untouched. Longer labels are cut to
    // fit by snprintf.
    if (size <= 0) return;
    auto onOff = [](uint8_t v) { return v ? "ON" : "OFF"; };
    switch (index) {
    case OPTION_MUSIC: snprintf(out, (size_t)size, "Music: %s", onOff(o->music)); break;
    case OPTION_SOUND: snprintf(out, (size_t)size, "Sound: %s", onOff(o->sound)); break;
    case OPTION_INVERT_MOUSE: snprintf(out, (size_t)size, "Invert mouse: %s", onOff(o->invertYMouse)); break;
    case OPTION_SHOW_FPS: snprintf(out, (size_t)size, "Show FPS: %s", onOff(o->showFrameRate)); break;
    case OPTION_RENDER_DISTANCE:
        snprintf(out, (size_t)size, "Render distance: %s", kRenderDistanceNames[o->viewDistance & 3]);
        break;
    case OPTION_VIEW_BOBBING: snprintf(out, (size_t)size, "View bobbing: %s", onOff(o->bobView)); break;
    case OPTION_ANAGLYPH: snprintf(out, (size_t)size, "3d anaglyph: %s", onOff(o->anaglyph3d)); break;
    case OPTION_LIMIT_FRAMERATE: snprintf(out, (size_t)size, "Limit framerate: %s", onOff(o->limitFramerate)); break;
    default: out[0] = 0; break;
    }
}

// The step matters for the render distance alone; the other settings flip between 0 and 1, the two
// values that loading and the defaults give them.
bool Options_change(Options* o, int index, int step)
{
    switch (index) {
    case OPTION_MUSIC: o->music ^= 1; break;
    case OPTION_SOUND: o->sound ^= 1; break;
    case OPTION_INVERT_MOUSE: o->invertYMouse ^= 1; break;
    case OPTION_SHOW_FPS: o->showFrameRate ^= 1; break;
    // The mask wraps both ways: 3 plus 1 gives 0, and 0 minus 1 gives 3.
    case OPTION_RENDER_DISTANCE: o->viewDistance = (o->viewDistance + step) & 3; break;
    case OPTION_VIEW_BOBBING: o->bobView ^= 1; break;
    case OPTION_ANAGLYPH:
        o->anaglyph3d ^= 1;
        // The callback gets the new value, before the file is written.
        if (Options_anaglyphChanged) Options_anaglyphChanged(o->anaglyph3d != 0);
        break;
    case OPTION_LIMIT_FRAMERATE: o->limitFramerate ^= 1; break;
    default: break;
    }
    // False means the file was not saved; the change in memory stands all the same.
    return Options_save(o);
}

void Options_getKeyLabel(const Options* o, int index, char* out, int size)
{
    if (size <= 0) return;
    if (index < 0 || index >= OPTIONS_KEY_COUNT) {
        out[0] = 0;
        return;
    }
    // With the defaults, index 0 gives "Forward: W"; a binding without a table row reads "NONE".
    snprintf(out, (size_t)size, "%s: %s", o->keyBindings[index].name, KeyBinding_keyName(o->keyBindings[index].key));
}

bool Options_setKey(Options* o, int index, int key)
{
    // A bad index returns false without touching the file, so false does not always mean a failed
    // save.
    if (index < 0 || index >= OPTIONS_KEY_COUNT) return false;
    // Other bindings are not compared, so two actions may share a key.
    o->keyBindings[index].key = key;
    return Options_save(o);
}

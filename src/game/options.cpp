// Option defaults. Reading and writing "options.txt" lives here too.
#include "game/options.h"

#include <cstring>

void Options_setDefaults(Options* o)
{
    memset(o, 0, sizeof *o);
    o->music = 1;
    o->sound = 1;
    o->invertYMouse = 0;
    o->showFrameRate = 0;
    o->viewDistance = 0;
    o->bobView = 1;
    o->anaglyph3d = 0;
    o->limitFramerate = 0;
    static const KeyBinding defaults[OPTIONS_KEY_COUNT] = {
        {"Forward", 87}, {"Left", 65}, {"Back", 83},       {"Right", 68},          {"Jump", 32},
        {"Build", 66},   {"Chat", 84}, {"Toggle fog", 70}, {"Save location", 257}, {"Load location", 82},
    };
    memcpy(o->keyBindings, defaults, sizeof defaults);
    strcpy(o->path, "options.txt");
}

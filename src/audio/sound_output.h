// Where the mixed sound goes: the sound card by default. Tests put a headless
// output here and pull frames from Sound_fill themselves.
#pragma once
#include "platform/audio_output.h"

struct SoundOutput {
    bool (*open)(AudioFillFn fill, AudioFailFn failed);   // false: no device
    void (*close)();
};

extern SoundOutput soundOutput;

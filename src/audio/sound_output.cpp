// The output the mixer feeds: the platform's sound card unless a test swaps it.
#include "audio/sound_output.h"

SoundOutput soundOutput{AudioOutput_open, AudioOutput_close};

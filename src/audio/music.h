// Background music: one of three calm pieces asked for a minute after start and
// then every 5 to 20 minutes, decoded on a loader thread and handed to the mixer.
#pragma once

// Once per game tick: asks the loader for a piece when one is due.
void Music_tick();

// The loader thread, started with the output and stopped before it closes: the
// stop is seen within one slice of decoding, and the thread is joined.
void Music_startLoader();
void Music_stopLoader();

// A request is being served (asked for and not yet finished by the loader).
bool Music_busy();

// Shared by the level file's reader and its entity restore: the failure text and
// the sanitising of values read from a file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "persist/object_stream.h"

// Sets the text LevelFile_lastError returns (printf-style).
void LevelFile_setError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An angle read from a file: wrapped into (-360, 360) when far beyond any turn
// play reaches, so the code that brings angles near each other by adding 360 at
// a time always ends. Call only with finite values.
float LevelGraph_angle(float degrees);

// Shared by the level file's reader and its entity restore: the parsed graph kept
// between the two, the failure text, and the sanitising of values read from a file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "persist/object_stream.h"

// What LevelFile_load keeps for LevelFile_restoreEntities (at most one at a time).
struct KeptGraph {
    ObjectReader* reader;
    StreamValue* root;
    uint8_t* content;  // the decompressed file, which the reader refers to
};

// The kept graph, or none.
KeptGraph* LevelGraph_kept();
// Takes ownership of reader and content.
void LevelGraph_keep(ObjectReader* reader, StreamValue* root, uint8_t* content);
void LevelGraph_drop();

// Sets the text LevelFile_lastError returns (printf-style).
void LevelFile_setError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An angle read from a file: wrapped into (-360, 360) when far beyond any turn
// play reaches, so the code that brings angles near each other by adding 360 at
// a time always ends. Call only with finite values.
float LevelGraph_angle(float degrees);

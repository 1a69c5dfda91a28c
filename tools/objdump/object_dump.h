// Stream dumper: prints a parsed object stream, or a "level.dat", as indented text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "persist/object_stream.h"

struct DumpOptions {
    bool allElements = false;  // print every array element instead of the first few
};

// Prints the class descriptors and the graph from root.
void ObjectDump_printGraph(FILE* out, const ObjectReader* r, const StreamValue* root, const DumpOptions& options);
// Dumps file content already decompressed: a "level.dat" (magic, version 2, stream) or a bare
// stream. A fault prints one line "label: what at byte N" on err. Returns the exit status.
int ObjectDump_dumpContent(const uint8_t* bytes, size_t length, const char* label, FILE* out, FILE* err,
                           const DumpOptions& options);

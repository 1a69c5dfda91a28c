// Replacing a file so that the old one survives any failure or crash: the new
// contents go to path.tmp beside it, every write and the close are checked, the
// file is synced, renamed over path, and the directory synced.
#pragma once
#include <cstddef>
#include <cstdint>

struct SafeFilePart {
    const uint8_t* bytes;
    size_t size;
};

// Writes the parts, in order, as one gzip stream (zlib's default level). On
// failure path.tmp is removed, path is untouched and why says what failed.
bool SafeFile_writeGzip(const char* path, const SafeFilePart* parts, int count, char* why, size_t whySize);

// Moves path aside as path.bad, first shifting an older path.bad to path.bad.1,
// path.bad.1 to path.bad.2 and so on, so no earlier copy is lost. The new name
// goes to newName. False (reason in why) when the rename fails.
bool SafeFile_setAside(const char* path, char* newName, size_t newNameSize, char* why, size_t whySize);

// Whether path.tmp can be made beside path (it is removed again), as a save
// would make it; false with the reason a save would give.
bool SafeFile_canReplace(const char* path, char* why, size_t whySize);

// Files by UTF-8 path: opening always in binary mode, the steps of replacing a
// file through a synced temporary one, and the few questions the loaders ask.
// Failures leave errno set, so strerror(errno) says why.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>

// fopen with the path as UTF-8; the mode is made binary ("r" reads as "rb").
FILE* File_open(const char* path, const char* mode);
// A descriptor for writing a new file (created or truncated, mode 0644), binary;
// -1 on failure.
int File_createForWrite(const char* path);
// A descriptor for reading, binary; -1 on failure.
int File_openForRead(const char* path);
// A second descriptor of the same open file; -1 on failure.
int File_duplicate(int fd);
// Everything written to fd is on the disk when this returns true.
bool File_sync(int fd);
bool File_close(int fd);
// Flushes the stream's buffer and syncs its file.
bool File_syncStream(FILE* f);
// Renames from over to, replacing to if it exists, in one step that leaves
// either the old or the new file under that name, and durable once it returns.
bool File_replace(const char* from, const char* to);
// Makes the directory holding path durable after a rename in it (best effort;
// where the rename itself is written through, nothing is left to do).
bool File_syncDirectoryOf(const char* path, char* why, size_t whySize);
bool File_remove(const char* path);
// Something (file, folder, link) is there by that name; links are not followed.
bool File_exists(const char* path);
// A folder is there by that name (links followed).
bool File_isFolder(const char* path);
// The running program's folder and the working folder, with '/' between names
// (Windows: "C:/..."); false when they cannot be told.
bool Platform_executableFolder(char* out, size_t size);
bool Platform_workingFolder(char* out, size_t size);
// Makes a folder (true when the name is taken already; writing into it then says more).
bool File_makeDirectory(const char* path);

enum FileOpenRegular {
    FILE_REGULAR_OK,
    FILE_REGULAR_MISSING,    // not there, or cannot be opened
    FILE_REGULAR_NOT_FILE,   // a folder, a device, a pipe...
    FILE_REGULAR_TOO_LARGE,  // more than maxBytes
};
// Opens path for reading (binary) only if it is a regular file of at most
// maxBytes; *out is then the stream. A pipe in its place cannot block the call.
FileOpenRegular File_openRegular(const char* path, int64_t maxBytes, FILE** out);

// Standard output and error in binary mode: the same bytes as on Linux (no CR
// put before each LF on Windows). Call first thing in main.
void File_binaryStandardStreams();

// The local time at when (false if it cannot be told).
bool Platform_localTime(time_t when, struct tm* out);

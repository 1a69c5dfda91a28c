// stonewick-objdump: prints the object graph of a "level.dat" or of a bare object stream.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "object_dump.h"
#include "platform/file.h"

// Reads the named file into memory through zlib in 64 KiB chunks and passes the whole content to
// ObjectDump_dumpContent, whose result becomes the exit status. Bad arguments return 2, while a
// failure to open, read or close the file, or too much content, returns 1 before any dumping
// starts. The messages written here go to stderr, apart from the dump on stdout.
static const size_t maxContent = (size_t)1 << 30;  // refuse to inflate more than 1 GiB

int main(int argc, char** argv)
{
    File_binaryStandardStreams();
    DumpOptions options;
    const char* path = nullptr;
    // An unknown option or a second file name clears path and ends the loop, so either one leads
    // to the usage text.
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--all") == 0 || strcmp(argv[i], "-a") == 0) options.allElements = true;
        else if (!path && argv[i][0] != '-') path = argv[i];
        else path = nullptr, i = argc;
    }
    if (!path) {
        fprintf(stderr,
                "usage: stonewick-objdump [--all] FILE\n"
                "  FILE is a level.dat (gzip or not) or a bare object stream; byte offsets in\n"
                "  messages count in the decompressed content. --all prints every array element.\n");
        return 2;
    }
    // zlib's reader passes an uncompressed file through unchanged.
    gzFile f = gzopen(path, "rb");
    if (!f) {
        fprintf(stderr, "%s: cannot open: %s\n", path, strerror(errno));
        return 1;
    }
    std::vector<uint8_t> content;
    uint8_t chunk[65536];
    for (;;) {
        int n = gzread(f, chunk, sizeof chunk);
        if (n < 0) {
            int code = 0;
            const char* msg = gzerror(f, &code);
            fprintf(stderr, "%s: gzip: %s at byte %zu\n", path, msg, content.size());
            gzclose(f);
            return 1;
        }
        if (n == 0) break;
        if (content.size() + (size_t)n > maxContent) {
            fprintf(stderr, "%s: content larger than 1 GiB at byte %zu\n", path, content.size());
            gzclose(f);
            return 1;
        }
        content.insert(content.end(), chunk, chunk + n);
    }
    // When a gzip stream is cut off in the middle, gzread can simply return 0 as at a normal end,
    // and only gzclose reports it.
    if (gzclose(f) != Z_OK) {
        fprintf(stderr, "%s: gzip: truncated or corrupt at byte %zu\n", path, content.size());
        return 1;
    }
    return ObjectDump_dumpContent(content.data(), content.size(), path, stdout, stderr, options);
}

// Atomic file replacement through a synced temporary file, and keeping files
// that could not be read under a name nothing is saved over.
#include "persist/safe_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"

// The gzip stream through a second descriptor of the file, so that the file can
// be synced after zlib has closed its side.
static bool writeCompressed(int fd, const char* tmp, const SafeFilePart* parts, int count, char* why, size_t whySize)
{
    int gzFd = File_duplicate(fd);
    if (gzFd < 0) {
        snprintf(why, whySize, "cannot write %s: %s", tmp, strerror(errno));
        return false;
    }
    gzFile gz = gzdopen(gzFd, "wb");
    if (!gz) {
        File_close(gzFd);
        snprintf(why, whySize, "cannot start compressing %s", tmp);
        return false;
    }
    gzbuffer(gz, 1u << 17);
    bool ok = true;
    for (int i = 0; i < count && ok; i++) {
        const uint8_t* p = parts[i].bytes;
        size_t left = parts[i].size;
        while (left > 0 && ok) {
            unsigned chunk = left > (1u << 30) ? (1u << 30) : (unsigned)left;
            errno = 0;
            int wrote = gzwrite(gz, p, chunk);
            if (wrote <= 0 || (unsigned)wrote != chunk) {
                int err = 0;
                const char* text = gzerror(gz, &err);
                snprintf(why, whySize, "cannot write %s: %s", tmp,
                         err == Z_ERRNO && errno ? strerror(errno) : (text ? text : "write failed"));
                ok = false;
            }
            p += chunk;
            left -= chunk;
        }
    }
    errno = 0;
    int closed = gzclose(gz);  // writes the rest and the trailer, and closes gzFd
    if (ok && closed != Z_OK) {
        snprintf(why, whySize, "cannot finish %s: %s", tmp,
                 closed == Z_ERRNO && errno ? strerror(errno) : "compression failed");
        ok = false;
    }
    return ok;
}

bool SafeFile_writeGzip(const char* path, const SafeFilePart* parts, int count, char* why, size_t whySize)
{
    std::string tmp = std::string(path) + ".tmp";
    int fd = File_createForWrite(tmp.c_str());
    if (fd < 0) {
        snprintf(why, whySize, "cannot create %s: %s", tmp.c_str(), strerror(errno));
        return false;
    }
    bool ok = writeCompressed(fd, tmp.c_str(), parts, count, why, whySize);
    if (ok && !File_sync(fd)) {
        snprintf(why, whySize, "cannot sync %s: %s", tmp.c_str(), strerror(errno));
        ok = false;
    }
    if (!File_close(fd) && ok) {
        snprintf(why, whySize, "cannot close %s: %s", tmp.c_str(), strerror(errno));
        ok = false;
    }
    if (ok && !File_replace(tmp.c_str(), path)) {
        snprintf(why, whySize, "cannot rename %s to %s: %s", tmp.c_str(), path, strerror(errno));
        ok = false;
    }
    if (!ok) {
        File_remove(tmp.c_str());
        return false;
    }
    // The new name is in place; a failed directory sync leaves it at risk only in a
    // crash, and the old contents are gone either way, so it still counts as saved.
    char ignored[160];
    File_syncDirectoryOf(path, ignored, sizeof ignored);
    return true;
}

bool SafeFile_canReplace(const char* path, char* why, size_t whySize)
{
    std::string tmp = std::string(path) + ".tmp";
    int fd = File_createForWrite(tmp.c_str());
    if (fd < 0) {
        snprintf(why, whySize, "cannot create %s: %s", tmp.c_str(), strerror(errno));
        return false;
    }
    File_close(fd);
    File_remove(tmp.c_str());
    return true;
}

static bool exists(const std::string& path)
{
    return File_exists(path.c_str());
}

bool SafeFile_setAside(const char* path, char* newName, size_t newNameSize, char* why, size_t whySize)
{
    std::string bad = std::string(path) + ".bad";
    // The numbered copies run .bad.1, .bad.2, ... up to the first gap; each moves up one.
    if (exists(bad)) {
        int top = 0;
        while (top < 100000 && exists(bad + "." + std::to_string(top + 1))) top++;
        for (int k = top; k >= 0; k--) {
            std::string from = k == 0 ? bad : bad + "." + std::to_string(k);
            std::string to = bad + "." + std::to_string(k + 1);
            if (!File_replace(from.c_str(), to.c_str())) {
                snprintf(why, whySize, "cannot rename %s to %s: %s", from.c_str(), to.c_str(), strerror(errno));
                return false;
            }
        }
    }
    if (!File_replace(path, bad.c_str())) {
        snprintf(why, whySize, "cannot rename %s to %s: %s", path, bad.c_str(), strerror(errno));
        return false;
    }
    snprintf(newName, newNameSize, "%s", bad.c_str());
    File_syncDirectoryOf(path, why, whySize);
    return true;
}

// Atomic file replacement through a synced temporary file, and keeping files
// that could not be read under a name nothing is saved over.
#include "persist/safe_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The directory holding path ("." for a bare name).
static std::string directoryOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    if (!slash) return ".";
    if (slash == path) return "/";
    return std::string(path, (size_t)(slash - path));
}

static bool syncDirectory(const char* path, char* why, size_t whySize)
{
    std::string dir = directoryOf(path);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        snprintf(why, whySize, "cannot open %s to sync it: %s", dir.c_str(), strerror(errno));
        return false;
    }
    bool ok = fsync(fd) == 0;
    if (!ok) snprintf(why, whySize, "cannot sync %s: %s", dir.c_str(), strerror(errno));
    close(fd);
    return ok;
}

// The gzip stream through a second descriptor of the file, so that the file can
// be synced after zlib has closed its side.
static bool writeCompressed(int fd, const char* tmp, const SafeFilePart* parts, int count, char* why, size_t whySize)
{
    int gzFd = dup(fd);
    if (gzFd < 0) {
        snprintf(why, whySize, "cannot write %s: %s", tmp, strerror(errno));
        return false;
    }
    gzFile gz = gzdopen(gzFd, "wb");
    if (!gz) {
        close(gzFd);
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
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        snprintf(why, whySize, "cannot create %s: %s", tmp.c_str(), strerror(errno));
        return false;
    }
    bool ok = writeCompressed(fd, tmp.c_str(), parts, count, why, whySize);
    if (ok && fsync(fd) != 0) {
        snprintf(why, whySize, "cannot sync %s: %s", tmp.c_str(), strerror(errno));
        ok = false;
    }
    if (close(fd) != 0 && ok) {
        snprintf(why, whySize, "cannot close %s: %s", tmp.c_str(), strerror(errno));
        ok = false;
    }
    if (ok && rename(tmp.c_str(), path) != 0) {
        snprintf(why, whySize, "cannot rename %s to %s: %s", tmp.c_str(), path, strerror(errno));
        ok = false;
    }
    if (!ok) {
        unlink(tmp.c_str());
        return false;
    }
    // The new name is in place; a failed directory sync leaves it at risk only in a
    // crash, and the old contents are gone either way, so it still counts as saved.
    char ignored[160];
    syncDirectory(path, ignored, sizeof ignored);
    return true;
}

bool SafeFile_canReplace(const char* path, char* why, size_t whySize)
{
    std::string tmp = std::string(path) + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        snprintf(why, whySize, "cannot create %s: %s", tmp.c_str(), strerror(errno));
        return false;
    }
    close(fd);
    unlink(tmp.c_str());
    return true;
}

static bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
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
            if (rename(from.c_str(), to.c_str()) != 0) {
                snprintf(why, whySize, "cannot rename %s to %s: %s", from.c_str(), to.c_str(), strerror(errno));
                return false;
            }
        }
    }
    if (rename(path, bad.c_str()) != 0) {
        snprintf(why, whySize, "cannot rename %s to %s: %s", path, bad.c_str(), strerror(errno));
        return false;
    }
    snprintf(newName, newNameSize, "%s", bad.c_str());
    syncDirectory(path, why, whySize);
    return true;
}

// Files over POSIX: open, fsync, rename and the directory sync that makes a
// rename durable.
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

FILE* File_open(const char* path, const char* mode)
{
    // POSIX makes no difference between text and binary: the mode is used as given.
    return fopen(path, mode);
}

int File_createForWrite(const char* path)
{
    return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

int File_openForRead(const char* path)
{
    return open(path, O_RDONLY | O_CLOEXEC);
}

int File_duplicate(int fd)
{
    return dup(fd);
}

bool File_sync(int fd)
{
    return fsync(fd) == 0;
}

bool File_close(int fd)
{
    return close(fd) == 0;
}

bool File_syncStream(FILE* f)
{
    return fflush(f) == 0 && File_sync(fileno(f));
}

bool File_replace(const char* from, const char* to)
{
    return rename(from, to) == 0;
}

// The directory holding path ("." for a bare name).
static std::string directoryOf(const char* path)
{
    const char* slash = strrchr(path, '/');
    if (!slash) return ".";
    if (slash == path) return "/";
    return std::string(path, (size_t)(slash - path));
}

bool File_syncDirectoryOf(const char* path, char* why, size_t whySize)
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

bool File_remove(const char* path)
{
    return unlink(path) == 0;
}

bool File_exists(const char* path)
{
    struct stat st;
    return lstat(path, &st) == 0;
}

bool File_isFolder(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Platform_executableFolder(char* out, size_t size)
{
    // /proc/self/exe, so a copied or linked binary still finds its own folder.
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return false;
    buf[n] = '\0';
    char* slash = strrchr(buf, '/');
    if (!slash) return false;
    *slash = '\0';
    snprintf(out, size, "%s", buf[0] ? buf : "/");
    return true;
}

bool Platform_workingFolder(char* out, size_t size)
{
    return getcwd(out, size) != nullptr;
}

bool File_makeDirectory(const char* path)
{
    return mkdir(path, 0755) == 0 || errno == EEXIST;
}

FileOpenRegular File_openRegular(const char* path, int64_t maxBytes, FILE** out)
{
    *out = nullptr;
    // Opened without blocking, so a FIFO in its place cannot hang.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return FILE_REGULAR_MISSING;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return FILE_REGULAR_NOT_FILE;
    }
    if (st.st_size > maxBytes) {
        close(fd);
        return FILE_REGULAR_TOO_LARGE;
    }
    FILE* f = fdopen(fd, "r");
    if (!f) {
        close(fd);
        return FILE_REGULAR_MISSING;
    }
    *out = f;
    return FILE_REGULAR_OK;
}

void File_binaryStandardStreams() {}

bool Platform_localTime(time_t when, struct tm* out)
{
    return localtime_r(&when, out) != nullptr;
}

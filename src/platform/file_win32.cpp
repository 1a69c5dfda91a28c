// Files over Win32: wide paths, binary descriptors of the C runtime, and the
// replace done by MoveFileExW after FlushFileBuffers.
#include "platform/file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32_support.h"

// Wraps Win32 and C runtime file calls behind narrow paths, which Win32_widen converts just before
// each call. To replace a file durably, write a new one, pass it to File_sync or File_syncStream,
// close it, then call File_replace, so the contents reach the disk before the name changes. Sync,
// replace, remove and directory creation put the Win32 error into errno, while File_openRegular
// answers with its own result codes.
FILE* File_open(const char* path, const char* mode)
{
    std::wstring m = Win32_widen(mode);
    // "r+" becomes "r+b"; in text mode the runtime would translate line ends and take Ctrl-Z as
    // the end.
    if (m.find(L'b') == std::wstring::npos) m += L'b';
    return _wfopen(Win32_widen(path).c_str(), m.c_str());
}

int File_createForWrite(const char* path)
{
    return _wopen(Win32_widen(path).c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

int File_openForRead(const char* path)
{
    return _wopen(Win32_widen(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int File_duplicate(int fd)
{
    return _dup(fd);
}

bool File_sync(int fd)
{
    // FlushFileBuffers needs write access, so a descriptor from File_openForRead fails here.
    HANDLE h = (HANDLE)_get_osfhandle(fd);
    if (h == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    if (FlushFileBuffers(h)) return true;
    Win32_setErrno(GetLastError());
    return false;
}

bool File_close(int fd)
{
    return _close(fd) == 0;
}

bool File_syncStream(FILE* f)
{
    // The stream's own buffer must reach the descriptor first, or the sync would miss it.
    return fflush(f) == 0 && File_sync(_fileno(f));
}

bool File_replace(const char* from, const char* to)
{
    // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of becoming a copy.
    if (MoveFileExW(Win32_widen(from).c_str(), Win32_widen(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    Win32_setErrno(GetLastError());
    return false;
}

bool File_syncDirectoryOf(const char*, char*, size_t)
{
    // MOVEFILE_WRITE_THROUGH has written the rename through already.
    return true;
}

bool File_remove(const char* path)
{
    if (DeleteFileW(Win32_widen(path).c_str())) return true;
    Win32_setErrno(GetLastError());
    return false;
}

bool File_exists(const char* path)
{
    return GetFileAttributesW(Win32_widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool File_isFolder(const char* path)
{
    DWORD a = GetFileAttributesW(Win32_widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// UTF-16 to UTF-8 with '/' between names.
static bool narrowPath(const wchar_t* wide, char* out, size_t size)
{
    // Length -1 converts the terminating null too, so the loop below finds its end; an out too
    // small gives 0 and false.
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, (int)size, nullptr, nullptr);
    if (n <= 0) return false;
    for (char* p = out; *p; p++)
        if (*p == '\\') *p = '/';
    return true;
}

bool Platform_executableFolder(char* out, size_t size)
{
    wchar_t buf[4096];
    DWORD n = GetModuleFileNameW(nullptr, buf, 4096);
    // A path that does not fit returns the full buffer size, so a cut-off path is refused.
    if (n == 0 || n >= 4096) return false;
    // "C:\app\bin\game.exe" is cut to "C:\app\bin", which narrowPath turns into "C:/app/bin".
    wchar_t* slash = wcsrchr(buf, L'\\');
    if (!slash) return false;
    *slash = L'\0';
    return narrowPath(buf, out, size);
}

bool Platform_workingFolder(char* out, size_t size)
{
    wchar_t buf[4096];
    DWORD n = GetCurrentDirectoryW(4096, buf);
    if (n == 0 || n >= 4096) return false;
    return narrowPath(buf, out, size);
}

bool File_makeDirectory(const char* path)
{
    if (CreateDirectoryW(Win32_widen(path).c_str(), nullptr)) return true;
    DWORD err = GetLastError();
    if (err == ERROR_ALREADY_EXISTS) return true;
    Win32_setErrno(err);
    return false;
}

FileOpenRegular File_openRegular(const char* path, int64_t maxBytes, FILE** out)
{
    *out = nullptr;
    std::wstring wide = Win32_widen(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FILE_REGULAR_MISSING;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return FILE_REGULAR_NOT_FILE;
    // Full sharing lets other programs write, rename or delete the file while it is open here.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FILE_REGULAR_MISSING;
    LARGE_INTEGER size;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
        CloseHandle(h);
        return FILE_REGULAR_NOT_FILE;
    }
    // A file of exactly maxBytes still passes.
    if (size.QuadPart > maxBytes) {
        CloseHandle(h);
        return FILE_REGULAR_TOO_LARGE;
    }
    // Success hands the handle to the descriptor, and _fdopen hands that to the stream, so each
    // failure closes only the outermost owner.
    int fd = _open_osfhandle((intptr_t)h, _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return FILE_REGULAR_MISSING;
    }
    FILE* f = _fdopen(fd, "rb");
    if (!f) {
        _close(fd);
        return FILE_REGULAR_MISSING;
    }
    *out = f;
    return FILE_REGULAR_OK;
}

void File_binaryStandardStreams()
{
    // Line ends are translated as buffered text is written out, so pending text must leave before
    // the mode changes.
    fflush(stdout);
    fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool Platform_localTime(time_t when, struct tm* out)
{
    return localtime_s(out, &when) == 0;
}

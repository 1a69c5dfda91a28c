// UTF-8 to UTF-16, Win32 errors as errno, and Winsock started once.
#include "platform/win32_support.h"

#include <winsock2.h>

#include <cerrno>
#include <mutex>

// Text is widened by measuring first and then converting, Win32 error codes are folded into a few
// errno values, and the result of Winsock's one start is kept for later callers.
std::wstring Win32_widen(const char* utf8)
{
    // With -1 the count includes the terminator: "abc" gives 4, cut to 3 below.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), n);
    wide.resize((size_t)n - 1);  // the terminator
    return wide;
}

void Win32_setErrno(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: errno = EACCES; break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: errno = EEXIST; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_DIR_NOT_EMPTY: errno = ENOTEMPTY; break;
    case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER: errno = EINVAL; break;
    // Even 0 (success) lands here, so call this only after a failure.
    default: errno = EIO; break;
    }
}

bool Win32_startWinsock()
{
    static std::once_flag once;
    static bool started = false;
    // Concurrent callers wait here until the first finishes; a failed start is remembered, not
    // retried.
    std::call_once(once, [] {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        // Stopped again by the system at exit; the game's sockets live until then.
    });
    return started;
}

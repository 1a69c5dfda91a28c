// Shared by the Win32 halves of the platform layer: UTF-8 paths widened for the
// wide Win32 calls, Win32 errors told as errno values, and Winsock's start.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

// The UTF-8 text as UTF-16 (invalid bytes become U+FFFD).
std::wstring Win32_widen(const char* utf8);
// Sets errno from a Win32 error code, so callers can print strerror(errno).
void Win32_setErrno(DWORD error);
// Starts Winsock 2.2 once per process; false if it cannot be started.
bool Win32_startWinsock();

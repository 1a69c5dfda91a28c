// CreateProcessW with pipes for standard output and error; the wait polls the
// pipes with PeekNamedPipe while the child runs. Each child has a console of its
// own, so that a quit request (Ctrl-C on that console) reaches it and no other,
// unless it is started to be killed. Each child runs in a job of its own, which
// ends with the wait: the console host it starts, and anything else, goes too.
#include "support/process.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/clock.h"

static std::wstring widen(const std::string& s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? (size_t)n : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(w.size() - 1);
    return w;
}

// One argument quoted the way the C runtime splits a command line again.
static void appendQuoted(std::wstring& line, const std::wstring& arg)
{
    if (!line.empty()) line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            slashes++;
            continue;
        }
        if (c == L'"') line.append(slashes * 2 + 1, L'\\');
        else line.append(slashes, L'\\');
        slashes = 0;
        line += c;
    }
    line.append(slashes * 2, L'\\');
    line += L'"';
}

// This process's environment with the entries changed as asked, as a block.
static std::wstring environmentWith(const std::vector<std::string>& changes)
{
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) entries.emplace_back(p);
    FreeEnvironmentStringsW(block);
    for (const std::string& c : changes) {
        size_t eq = c.find('=');
        if (eq == std::string::npos) continue;
        std::wstring name = widen(c.substr(0, eq)) + L"=";
        for (size_t i = 0; i < entries.size();) {
            if (_wcsnicmp(entries[i].c_str(), name.c_str(), name.size()) == 0) entries.erase(entries.begin() + (long)i);
            else i++;
        }
        if (eq + 1 < c.size()) entries.push_back(widen(c));
    }
    std::wstring out;
    for (const std::wstring& e : entries) {
        out += e;
        out += L'\0';
    }
    out += L'\0';
    return out;
}

// console: CREATE_NEW_CONSOLE, or DETACHED_PROCESS for none.
static ChildProcess start(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env, const std::string& cwd, DWORD console)
{
    ChildProcess c;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return c;
    if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return c;
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    // Standard input reads nothing; the child's own console is no terminal either.
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                               nullptr);
    // The child inherits these three handles and no other, so neither it nor the
    // console host it starts holds this process's own output open (Wine does not
    // keep to the list, so our own standard handles are not inheritable either).
    for (DWORD std : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        SetHandleInformation(GetStdHandle(std), HANDLE_FLAG_INHERIT, 0);
    HANDLE handles[3] = {outWrite, errWrite, input};
    SIZE_T listSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> listMemory(listSize);
    auto list = (LPPROC_THREAD_ATTRIBUTE_LIST)listMemory.data();
    bool listed = InitializeProcThreadAttributeList(list, 1, 0, &listSize) &&
                  UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                            input == INVALID_HANDLE_VALUE ? 2 * sizeof(HANDLE) : sizeof handles,
                                            nullptr, nullptr);
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = input == INVALID_HANDLE_VALUE ? nullptr : input;
    si.StartupInfo.hStdOutput = outWrite;
    si.StartupInfo.hStdError = errWrite;
    si.lpAttributeList = listed ? list : nullptr;
    std::wstring line;
    appendQuoted(line, widen(program));
    for (const std::string& a : args) appendQuoted(line, widen(a));
    std::wstring environment = environmentWith(env);
    std::wstring dir = widen(cwd);
    PROCESS_INFORMATION pi{};
    // Suspended until it is in its job, so that nothing it starts is outside it.
    BOOL started = CreateProcessW(
        widen(program).c_str(), line.data(), nullptr, nullptr, TRUE,
        CREATE_UNICODE_ENVIRONMENT | console | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT,
        environment.data(), cwd.empty() ? nullptr : dir.c_str(), &si.StartupInfo, &pi);
    if (listed) DeleteProcThreadAttributeList(list);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!started) {
        CloseHandle(outRead);
        CloseHandle(errRead);
        return c;
    }
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job && !AssignProcessToJobObject(job, pi.hProcess)) {
        CloseHandle(job);
        job = nullptr;
    }
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    c.job = job;
    c.pid = (int)pi.dwProcessId;
    c.handle = pi.hProcess;
    c.stdoutFd = _open_osfhandle((intptr_t)outRead, _O_RDONLY | _O_BINARY);
    c.stderrFd = _open_osfhandle((intptr_t)errRead, _O_RDONLY | _O_BINARY);
    return c;
}

ChildProcess Process_start(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& cwd)
{
    return start(program, args, env, cwd, CREATE_NEW_CONSOLE);
}

ChildProcess Process_startToKill(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& env)
{
    return start(program, args, env, "", DETACHED_PROCESS);
}

// Reads what is waiting in the pipe without blocking; closes it at its end.
static bool drain(int& fd, std::string* sink)
{
    if (fd < 0) return false;
    HANDLE h = (HANDLE)_get_osfhandle(fd);
    DWORD waiting = 0;
    if (!PeekNamedPipe(h, nullptr, 0, nullptr, &waiting, nullptr)) {
        _close(fd);  // broken pipe: the child closed its end
        fd = -1;
        return false;
    }
    if (waiting == 0) return false;
    char buf[4096];
    DWORD n = 0;
    if (!ReadFile(h, buf, waiting < sizeof buf ? waiting : (DWORD)sizeof buf, &n, nullptr) || n == 0) {
        _close(fd);
        fd = -1;
        return false;
    }
    if (sink) sink->append(buf, n);
    return true;
}

static void closePipes(ChildProcess& p)
{
    if (p.stdoutFd >= 0) _close(p.stdoutFd);
    if (p.stderrFd >= 0) _close(p.stderrFd);
    p.stdoutFd = p.stderrFd = -1;
}

// Ends the child at once, with all it started. Its console host above all: one
// whose child was killed while the two were still connecting stays on, holding
// the child's pipes and, under Wine, the test's own standard error, which the
// test runner then waits on for ever. (Looking for the host by its parent's id
// is no good: ids come round again, and Wine's services, started at boot, name
// a long-gone process as their parent.) Under load a host being started at the
// very moment of the kill can still escape the job, so a child that may be
// killed while it starts has no console (Process_startToKill).
static void killChild(const ChildProcess& p, UINT code)
{
    if (p.job) TerminateJobObject((HANDLE)p.job, code);
    else TerminateProcess((HANDLE)p.handle, code);
    WaitForSingleObject((HANDLE)p.handle, 10000);
}

// The wait is over: whatever the child left running in its job goes too.
static void release(ChildProcess& p)
{
    closePipes(p);
    if (p.job) {
        TerminateJobObject((HANDLE)p.job, 1);
        CloseHandle((HANDLE)p.job);
    }
    CloseHandle((HANDLE)p.handle);
    p.job = p.handle = nullptr;
    p.pid = -1;
}

int Process_wait(ChildProcess& p, int timeoutMillis, std::string* out, std::string* err)
{
    if (!p.handle) return -1;
    int64_t until = Clock_millis() + timeoutMillis;
    bool exited = false;
    while (true) {
        bool got = drain(p.stdoutFd, out);
        got = drain(p.stderrFd, err) || got;
        if (!exited) exited = WaitForSingleObject((HANDLE)p.handle, got ? 0 : 20) == WAIT_OBJECT_0;
        // Once the child has ended, all it wrote is in the pipes: read to the
        // end of that, not to their close, as the console host of a child
        // killed while starting can outlive it holding their other ends.
        else if (!got) closePipes(p);
        if (exited && p.stdoutFd < 0 && p.stderrFd < 0) break;
        if (Clock_millis() > until) {
            if (!exited) killChild(p, 137);
            release(p);
            return -1;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess((HANDLE)p.handle, &code);
    release(p);
    return (int)code;
}

bool Process_waitForError(ChildProcess& p, const std::string& needle, int timeoutMillis, std::string* err)
{
    int64_t until = Clock_millis() + timeoutMillis;
    while (err->find(needle) == std::string::npos) {
        if (Clock_millis() > until || p.stderrFd < 0) return false;
        if (!drain(p.stderrFd, err)) Sleep(10);
    }
    return true;
}

// While attached to a child's console this process gets its Ctrl-C too.
static BOOL WINAPI swallowCtrlC(DWORD event)
{
    return event == CTRL_C_EVENT;
}

void Process_signal(const ChildProcess& p, int sig)
{
    if (!p.handle) return;
    if (sig == SIGKILL) {
        killChild(p, 128 + SIGKILL);
        return;
    }
    // A Ctrl-Break to a process group needs the child to share our console,
    // which a test started without one (as under ctest) has not. Instead we join
    // the child's own console for a moment and press Ctrl-C on it.
    static bool swallowing = SetConsoleCtrlHandler(swallowCtrlC, TRUE) != 0;
    (void)swallowing;
    FreeConsole();
    if (AttachConsole((DWORD)p.pid)) {
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        FreeConsole();
    }
}

std::string Test_tempDir(const std::string& tag)
{
    wchar_t base[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, base);
    std::wstring root = n ? std::wstring(base, n) : std::wstring(L".\\");
    for (unsigned attempt = 0; attempt < 1000; attempt++) {
        wchar_t name[64];
        swprintf(name, 64, L"stonewick-%08lx%04x", (unsigned long)GetCurrentProcessId() ^ GetTickCount(), attempt);
        std::wstring dir = root + widen(tag) + L"-" + name;
        if (CreateDirectoryW(dir.c_str(), nullptr)) {
            int size = WideCharToMultiByte(CP_UTF8, 0, dir.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string utf8((size_t)size, '\0');
            WideCharToMultiByte(CP_UTF8, 0, dir.c_str(), -1, utf8.data(), size, nullptr, nullptr);
            utf8.resize(utf8.size() - 1);
            for (char& ch : utf8)
                if (ch == '\\') ch = '/';
            return utf8;
        }
    }
    return ".";
}

std::string Test_gameDir(const std::string& tag)
{
    // Windows links need a privilege; the resources are copied in instead.
    std::string dir = Test_tempDir(tag);
    std::wstring from = widen(Test_sourceDir() + "/resources");
    for (wchar_t& ch : from)
        if (ch == L'/') ch = L'\\';
    std::wstring to = widen(dir + "/resources");
    for (wchar_t& ch : to)
        if (ch == L'/') ch = L'\\';
    std::wstring command = L"xcopy /e /i /q /y \"" + from + L"\" \"" + to + L"\" >nul";
    if (_wsystem(command.c_str()) != 0) fprintf(stderr, "could not copy the resources into %s\n", dir.c_str());
    return dir;
}

bool Test_makeReadOnly(const std::string&)
{
    // Wine keeps no Windows permissions on the Unix folders it maps.
    return false;
}

bool Test_makeWritable(const std::string&)
{
    return true;
}

// fork/exec with pipes; a tiny poll loop collects output while waiting.
#include "support/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.h"

// Starts a program as a forked child whose standard output and error come back through two pipes,
// and prepares folders for it to run in. ChildProcess carries the state between calls: a
// descriptor turns -1 when its pipe has ended, and pid turns -1 when Process_wait, which alone
// reaps the child, is done. Signals and waits after that do nothing.
extern char** environ;

ChildProcess Process_startToKill(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& env)
{
    return Process_start(program, args, env);
}

ChildProcess Process_start(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, const std::string& cwd)
{
    ChildProcess c;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return c;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        // This comes before execv, so a relative program path is looked up from cwd.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        // Split at the first =, so ASAN_OPTIONS=detect_leaks=0 sets ASAN_OPTIONS to
        // detect_leaks=0. Only the forked copy of the environment changes.
        for (const std::string& e : env) {
            size_t eq = e.find('=');
            if (eq == std::string::npos) continue;
            std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            if (value.empty()) unsetenv(name.c_str());
            else setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips flushing the stdio buffers copied from the
        // parent, whose pending output would otherwise appear twice.
        _exit(127);
    }
    // While the parent held these write ends, the pipes could never report their end and
    // Process_wait would run to its time limit.
    close(outPipe[1]);
    close(errPipe[1]);
    c.pid = pid;
    c.stdoutFd = outPipe[0];
    c.stderrFd = errPipe[0];
    return c;
}

// fd is a reference, so closing it here also sets the ChildProcess field to -1, which poll
// ignores.
static void drain(int& fd, std::string* sink)
{
    if (fd < 0) return;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
        if (sink) sink->append(buf, (size_t)n);
    } else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        close(fd);
        fd = -1;
    }
}

int Process_wait(ChildProcess& p, int timeoutMillis, std::string* out, std::string* err)
{
    if (p.pid <= 0) return -1;
    int64_t until = Clock_millis() + timeoutMillis;
    int status = 0;
    bool exited = false;
    while (true) {
        pollfd fds[2] = {{p.stdoutFd, POLLIN, 0}, {p.stderrFd, POLLIN, 0}};
        poll(fds, 2, 20);
        if (fds[0].revents) drain(p.stdoutFd, out);
        if (fds[1].revents) drain(p.stderrFd, err);
        if (!exited && waitpid(p.pid, &status, WNOHANG) == p.pid) exited = true;
        // Both pipes must end too: a process the child left behind holding them delays the return,
        // and past the limit the result is -1 although the child exited.
        if (exited && p.stdoutFd < 0 && p.stderrFd < 0) break;
        if (Clock_millis() > until) {
            if (!exited) {
                kill(p.pid, SIGKILL);
                waitpid(p.pid, &status, 0);
            }
            if (p.stdoutFd >= 0) close(p.stdoutFd);
            if (p.stderrFd >= 0) close(p.stderrFd);
            p.stdoutFd = p.stderrFd = -1;
            p.pid = -1;
            return -1;
        }
    }
    p.pid = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool Process_waitForError(ChildProcess& p, const std::string& needle, int timeoutMillis, std::string* err)
{
    int64_t until = Clock_millis() + timeoutMillis;
    // The whole of err is searched each time, so a needle split across two reads is still found.
    while (err->find(needle) == std::string::npos) {
        if (Clock_millis() > until || p.stderrFd < 0) return false;
        pollfd fd = {p.stderrFd, POLLIN, 0};
        if (poll(&fd, 1, 20) > 0) drain(p.stderrFd, err);
    }
    return true;
}

void Process_signal(const ChildProcess& p, int sig)
{
    // kill with a pid of -1 would signal every process this user may signal.
    if (p.pid > 0) kill(p.pid, sig);
}

std::string Test_tempDir(const std::string& tag)
{
    std::string tmpl = "/tmp/stonewick-" + tag + "-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    char* dir = mkdtemp(buf.data());
    return dir ? std::string(dir) : std::string("/tmp");
}

std::string Test_gameDir(const std::string& tag)
{
    std::string dir = Test_tempDir(tag);
    std::string target = Test_sourceDir() + "/resources";
    char real[4096];
    // A relative link target would be resolved from the new folder, so it is made absolute.
    if (realpath(target.c_str(), real)) target = real;
    if (symlink(target.c_str(), (dir + "/resources").c_str()) != 0) perror("symlink resources");
    return dir;
}

bool Test_makeReadOnly(const std::string& dir)
{
    // Root is not held back by permission bits, so it needs the immutable flag instead.
    if (geteuid() != 0) return chmod(dir.c_str(), 0555) == 0;
    return system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) == 0;
}

bool Test_makeWritable(const std::string& dir)
{
    if (geteuid() != 0) return chmod(dir.c_str(), 0755) == 0;
    return system(("chattr -i '" + dir + "' 2>/dev/null").c_str()) == 0;
}

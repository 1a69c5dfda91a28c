// Runs a real program for a test: arguments, extra environment, captured
// output, a time limit, and signals while it runs.
#pragma once
#include <csignal>
#include <string>
#include <vector>

#ifndef SIGKILL
#define SIGKILL 9  // Windows has no such signal; Process_signal knows it
#endif

struct ChildProcess {
    int pid = -1;
    int stdoutFd = -1;  // C runtime descriptors of the pipes (Windows too)
    int stderrFd = -1;
    void* handle = nullptr;  // Windows: the process handle
    void* job = nullptr;     // Windows: the job it and all it starts run in
};

// Starts program with args. env entries "NAME=value" are added; "NAME=" alone removes NAME.
// cwd, when not empty, is the child's working directory.
ChildProcess Process_start(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {}, const std::string& cwd = "");
// The same for a child that may be killed at any moment, even while it starts,
// and is never asked to quit. On Windows it has no console of its own: no
// console host to outlive it and hold its pipes, but no Ctrl-C either.
ChildProcess Process_startToKill(const std::string& program, const std::vector<std::string>& args,
                                 const std::vector<std::string>& env = {});
// Waits up to timeoutMillis; returns the exit code, 128+signal if killed by a
// signal, or -1 on time-out (the child is then killed). Output is collected.
int Process_wait(ChildProcess& p, int timeoutMillis, std::string* out = nullptr, std::string* err = nullptr);
// POSIX: sends sig. Windows: SIGKILL ends the child at once, any other signal
// is a Ctrl-C on the child's own console (the child's quit request).
void Process_signal(const ChildProcess& p, int sig);
// Waits up to timeoutMillis, collecting output, until the child's standard
// error holds needle (true) or the time is up (false); the child keeps running.
bool Process_waitForError(ChildProcess& p, const std::string& needle, int timeoutMillis, std::string* err);

// Path of a program built into this build's bin/.
std::string Test_binPath(const std::string& name);
// The repository root.
std::string Test_sourceDir();
// A fresh empty directory for this test (under /tmp, or the Windows temporary folder).
std::string Test_tempDir(const std::string& tag);
// A fresh directory to run the game in: empty but for a link to the repository's resources/.
std::string Test_gameDir(const std::string& tag);
// Makes dir a folder nothing can be created in, root included (an immutable
// folder for root, one without write permission otherwise), and back.
bool Test_makeReadOnly(const std::string& dir);
bool Test_makeWritable(const std::string& dir);

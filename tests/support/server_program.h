// The stonewick-server program for a test: on a free loopback port, serving a
// level file or one it generates, run in a folder of the test's.
#pragma once
#include <string>
#include <vector>

#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "support/process.h"

struct ServerProgram {
    ChildProcess proc;
    int port = 0;
    std::string err;  // what it has said on standard error so far

    ServerProgram() = default;
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;
    // A server the test leaves running, stopped half-way by a failure, is killed.
    ~ServerProgram()
    {
        if (proc.pid > 0) {
            Process_signal(proc, SIGKILL);
            Process_wait(proc, 30000);
        }
    }
};

// Starts it with args (after its --port) in dir and waits up to two minutes
// until it says it listens; false when it does not (err then holds what it said).
inline bool Test_startServerWith(ServerProgram* server, const std::vector<std::string>& args, const std::string& dir)
{
    int listener = TcpListener_open(0);
    server->port = TcpListener_port(listener);
    TcpSocket_close(listener);
    std::vector<std::string> all = {"--port", std::to_string(server->port)};
    all.insert(all.end(), args.begin(), args.end());
    server->proc = Process_start(Test_binPath("stonewick-server"), all, {}, dir);
    return Process_waitForError(server->proc, "listening on port", 120000, &server->err);
}

// The same, serving the level file at levelPath.
inline bool Test_startServer(ServerProgram* server, const std::string& levelPath, const std::string& dir)
{
    return Test_startServerWith(server, {"--level", levelPath}, dir);
}

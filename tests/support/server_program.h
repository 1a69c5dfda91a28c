// The stonewick-server program for a test: on a free loopback port, serving a
// level file, run in a folder of the test's.
#pragma once
#include <string>

#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "support/process.h"

struct ServerProgram {
    ChildProcess proc;
    int port = 0;
    std::string err;  // what it has said on standard error so far
};

// Starts it on levelPath in dir and waits up to two minutes until it says it
// listens; false when it does not (err then holds what it said).
inline bool Test_startServer(ServerProgram* server, const std::string& levelPath, const std::string& dir)
{
    int listener = TcpListener_open(0);
    server->port = TcpListener_port(listener);
    TcpSocket_close(listener);
    server->proc = Process_start(Test_binPath("stonewick-server"),
                                 {"--port", std::to_string(server->port), "--level", levelPath}, {}, dir);
    return Process_waitForError(server->proc, "listening on port", 120000, &server->err);
}

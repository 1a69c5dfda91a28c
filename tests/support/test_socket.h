// Loopback sockets for tests, the same calls on both builds: a listener on
// 127.0.0.1 at a free port, accepts and connects that do not block, and waits.
// Sending and receiving go through platform/tcp_socket.h.
#pragma once

// Listens on 127.0.0.1, port 0; receiveBuffer > 0 sets SO_RCVBUF first (the
// accepted sockets inherit it). -1 on failure.
int TestSocket_listen(int backlog, int receiveBuffer = 0);
// The port a socket is bound to.
int TestSocket_port(int socket);
// One waiting connection, non-blocking, or -1.
int TestSocket_accept(int listener);
// A non-blocking socket whose connect to 127.0.0.1:port is under way.
int TestSocket_startConnect(int port);
// Waits up to timeoutMillis; true when the socket is readable (writable).
bool TestSocket_waitReadable(int socket, int timeoutMillis);
bool TestSocket_waitWritable(int socket, int timeoutMillis);
void TestSocket_close(int socket);

// TCP listening sockets over POSIX for the server: listen, accept without
// blocking, half-close, and one wait on many sockets at once.
#pragma once
#include <cstddef>

enum {
    TCP_LISTEN_IN_USE = -2,  // another program listens on the port
    TCP_LISTEN_FAILED = -1,  // any other failure
};

// Listens on every IPv4 address at port (0: a free one, see
// TcpListener_port). Returns the non-blocking socket, TCP_LISTEN_IN_USE or
// TCP_LISTEN_FAILED.
int TcpListener_open(int port);
// The port a listening socket is bound to, or -1.
int TcpListener_port(int listener);
// One waiting connection, non-blocking, Nagle's algorithm off, or TCP_INVALID
// when none waits. peer gets "address:port".
int TcpListener_accept(int listener, char* peer, size_t peerSize);
// Fixes the kernel's send buffer of a socket at bytes (the kernel then no
// longer grows it); false if refused. TcpSocket_sendBuffer reads back what the
// kernel books (Linux: twice what was asked), or -1.
bool TcpSocket_setSendBuffer(int socket, int bytes);
int TcpSocket_sendBuffer(int socket);
// No more bytes will be sent; what is sent still arrives, then the peer sees
// the end of the stream.
void TcpSocket_shutdownSend(int socket);

struct TcpWaitEntry {
    int socket;
    bool wantRead, wantWrite;
    bool readable, writable;  // results; a failed socket counts as both
};
// Waits until one of the sockets is ready as asked, or timeoutMillis passed
// (a signal ends the wait early). Returns how many are ready.
int TcpWait_any(TcpWaitEntry* entries, int count, int timeoutMillis);

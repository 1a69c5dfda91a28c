// TCP client sockets over POSIX: resolve and connect with a time-out, then
// non-blocking sends and receives that never raise SIGPIPE.
#pragma once
#include <cstdint>

enum { TCP_INVALID = -1 };

// What a receive saw besides data.
enum {
    TCP_WOULD_BLOCK = 0,    // nothing to read now (or nothing to send into)
    TCP_ERROR = -1,         // the connection failed
    TCP_CLOSED = -2,        // the peer closed its end (receive only)
};

// Resolves host and port (IPv4, stream; the first address found) and connects
// without blocking, waiting at most timeoutMillis for the connection to be made.
// The socket returned stays non-blocking, with Nagle's algorithm off and
// keep-alive off. Returns TCP_INVALID on any failure.
int TcpSocket_connect(const char* host, int port, int timeoutMillis);

// One receive into data: the bytes read (> 0), TCP_WOULD_BLOCK, TCP_CLOSED or
// TCP_ERROR. Interrupted calls are retried.
int TcpSocket_receive(int socket, uint8_t* data, int capacity);
// One send: the bytes taken (>= 0, 0 when the socket would block) or TCP_ERROR.
// A peer that closed gives TCP_ERROR, never SIGPIPE.
int TcpSocket_send(int socket, const uint8_t* data, int count);
void TcpSocket_close(int socket);

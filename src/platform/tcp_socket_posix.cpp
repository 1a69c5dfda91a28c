// TCP client sockets over POSIX: the shared lookup, connect and poll.
#include "platform/tcp_socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/tcp_socket_common.h"

// Waits until the connect in progress on s is done or the time is up; poll
// has no descriptor limit, and an interrupted wait goes on for the time left.
static bool waitWritable(int s, int timeoutMillis)
{
    int64_t until = Clock_millis() + timeoutMillis;
    for (;;) {
        int64_t left = until - Clock_millis();
        if (left < 0) left = 0;
        pollfd p{s, POLLOUT, 0};
        int n = poll(&p, 1, (int)left);
        if (n > 0) return true;   // writable, or an error that SO_ERROR reports
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

static bool setOptions(int s)
{
    int flags = fcntl(s, F_GETFL, 0);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    return true;
}

int TcpSocket_connect(const char* host, int port, int timeoutMillis)
{
    sockaddr_in address;
    if (!TcpSocket_resolve(host, port, &address)) return TCP_INVALID;
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) return TCP_INVALID;
    if (!setOptions(s)) {
        close(s);
        return TCP_INVALID;
    }
    int r = connect(s, (const sockaddr*)&address, sizeof address);
    if (r != 0) {
        // A non-blocking connect reports EINPROGRESS; an interrupted one goes
        // on in the background the same way. Both are waited for.
        if (errno != EINPROGRESS && errno != EINTR) {
            close(s);
            return TCP_INVALID;
        }
        if (!waitWritable(s, timeoutMillis)) {
            close(s);
            return TCP_INVALID;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            close(s);
            return TCP_INVALID;
        }
    }
    int on = 1, off = 0;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &off, sizeof off);
    return s;
}

int TcpSocket_receive(int socket, uint8_t* data, int capacity)
{
    if (capacity <= 0) return TCP_WOULD_BLOCK;
    for (;;) {
        ssize_t n = recv(socket, data, (size_t)capacity, 0);
        if (n > 0) return (int)n;
        if (n == 0) return TCP_CLOSED;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return TCP_WOULD_BLOCK;
        return TCP_ERROR;
    }
}

int TcpSocket_send(int socket, const uint8_t* data, int count)
{
    if (count <= 0) return 0;
    for (;;) {
        ssize_t n = send(socket, data, (size_t)count, MSG_NOSIGNAL);
        if (n >= 0) return (int)n;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return TCP_WOULD_BLOCK;
        return TCP_ERROR;
    }
}

void TcpSocket_close(int socket)
{
    if (socket >= 0) close(socket);
}

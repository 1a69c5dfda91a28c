// TCP listening sockets over POSIX socket, bind, listen, accept and poll.
#include "platform/tcp_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/tcp_socket.h"

int TcpListener_open(int port)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return TCP_LISTEN_FAILED;
    // A restart right after a stop must not wait for old connections to time out;
    // a port another program listens on still refuses the bind.
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons((uint16_t)port);
    if (bind(s, (sockaddr*)&a, sizeof a) != 0) {
        int err = errno;
        close(s);
        return err == EADDRINUSE ? TCP_LISTEN_IN_USE : TCP_LISTEN_FAILED;
    }
    // Room for a crowd joining at once: a full backlog drops connections for a second or more.
    if (listen(s, 512) != 0) {
        int err = errno;
        close(s);
        return err == EADDRINUSE ? TCP_LISTEN_IN_USE : TCP_LISTEN_FAILED;
    }
    return s;
}

int TcpListener_port(int listener)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(listener, (sockaddr*)&a, &len) != 0) return -1;
    return ntohs(a.sin_port);
}

int TcpListener_accept(int listener, char* peer, size_t peerSize)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int s;
    do {
        s = accept4(listener, (sockaddr*)&a, &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (s < 0 && errno == EINTR);
    if (s < 0) return TCP_INVALID;
    int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (peer && peerSize) {
        char ip[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
        snprintf(peer, peerSize, "%s:%d", ip, ntohs(a.sin_port));
    }
    return s;
}

bool TcpSocket_setSendBuffer(int socket, int bytes)
{
    return setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

int TcpSocket_sendBuffer(int socket)
{
    int bytes = 0;
    socklen_t len = sizeof bytes;
    if (getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, &len) != 0) return -1;
    return bytes;
}

void TcpSocket_shutdownSend(int socket)
{
    if (socket >= 0) shutdown(socket, SHUT_WR);
}

int TcpWait_any(TcpWaitEntry* entries, int count, int timeoutMillis)
{
    // One scratch array, grown when more sockets come: no allocation per wait.
    static thread_local std::vector<pollfd> fds;
    fds.resize((size_t)count);
    for (int i = 0; i < count; i++) {
        short events = 0;
        if (entries[i].wantRead) events |= POLLIN;
        if (entries[i].wantWrite) events |= POLLOUT;
        fds[(size_t)i] = pollfd{entries[i].socket, events, 0};
        entries[i].readable = entries[i].writable = false;
    }
    int n = poll(fds.data(), (nfds_t)count, timeoutMillis < 0 ? 0 : timeoutMillis);
    if (n <= 0) return 0;
    for (int i = 0; i < count; i++) {
        short r = fds[(size_t)i].revents;
        bool failed = (r & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        entries[i].readable = (r & POLLIN) || failed;
        entries[i].writable = (r & POLLOUT) || failed;
    }
    return n;
}

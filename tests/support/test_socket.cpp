// BSD sockets on both builds; Windows differs only in its headers, its socket
// type, closesocket and ioctlsocket.
#include "support/test_socket.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
// Gives tests plain int socket handles on the loopback address, with the platform differences kept
// in a few small helpers. A test opens a listener on a port the system picks, asks for that port,
// starts a connect to it, and uses the waits to learn when to accept or go on. Failures come back
// as -1, which TestSocket_close ignores.
typedef SOCKET RawSocket;
typedef int AddressLength;
// Going through unsigned fills the wider SOCKET with zeros instead of copies of the sign bit.
static RawSocket raw(int s) { return (RawSocket)(uintptr_t)(unsigned)s; }
static void closeRaw(RawSocket s) { closesocket(s); }
static void setNonBlocking(RawSocket s)
{
    u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
}
static int pollSockets(WSAPOLLFD* fds, int n, int timeoutMillis) { return WSAPoll(fds, (ULONG)n, timeoutMillis); }
typedef WSAPOLLFD PollEntry;
static bool started()
{
    // A static local, so Winsock starts once, at the first socket, and later calls reuse the
    // result.
    static bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
}
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
typedef int RawSocket;
typedef socklen_t AddressLength;
static RawSocket raw(int s) { return s; }
static void closeRaw(RawSocket s) { close(s); }
static void setNonBlocking(RawSocket s) { fcntl(s, F_SETFL, fcntl(s, F_GETFL, 0) | O_NONBLOCK); }
static int pollSockets(pollfd* fds, int n, int timeoutMillis) { return poll(fds, (nfds_t)n, timeoutMillis); }
typedef pollfd PollEntry;
static bool started() { return true; }
#endif

#include <cstdint>

static sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

static int newSocket()
{
    if (!started()) return -1;
    RawSocket s = socket(AF_INET, SOCK_STREAM, 0);
#ifdef _WIN32
    if (s == INVALID_SOCKET) return -1;
#else
    if (s < 0) return -1;
    // Keeps the socket out of programs a test starts, which would otherwise hold its port open.
    fcntl(s, F_SETFD, FD_CLOEXEC);
#endif
    return (int)s;
}

int TestSocket_listen(int backlog, int receiveBuffer)
{
    int s = newSocket();
    if (s < 0) return -1;
#ifndef _WIN32
    // Left out on Windows, where this option lets a second socket bind a port already in use.
    int on = 1;
    setsockopt(raw(s), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
    if (receiveBuffer > 0)
        setsockopt(raw(s), SOL_SOCKET, SO_RCVBUF, (const char*)&receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a = loopback(0);
    if (bind(raw(s), (sockaddr*)&a, sizeof a) != 0 || listen(raw(s), backlog) != 0) {
        closeRaw(raw(s));
        return -1;
    }
    return s;
}

int TestSocket_port(int socket)
{
    sockaddr_in a{};
    AddressLength len = sizeof a;
    if (getsockname(raw(socket), (sockaddr*)&a, &len) != 0) return -1;
    return ntohs(a.sin_port);
}

// The listener itself stays blocking, so with no connection pending this call waits for one.
// TestSocket_waitReadable on the listener first puts a limit on that.
int TestSocket_accept(int listener)
{
    RawSocket s = accept(raw(listener), nullptr, nullptr);
#ifdef _WIN32
    if (s == INVALID_SOCKET) return -1;
#else
    if (s < 0) return -1;
#endif
    setNonBlocking(s);
    return (int)s;
}

int TestSocket_startConnect(int port)
{
    int s = newSocket();
    if (s < 0) return -1;
    setNonBlocking(raw(s));
    sockaddr_in to = loopback(port);
    connect(raw(s), (sockaddr*)&to, sizeof to);  // in progress: the caller waits
    return s;
}

// poll reports errors and hang-ups unasked, so true after a connect can also mean it was refused.
// A time-out or a failed poll gives false.
static bool waitFor(int socket, short events, int timeoutMillis)
{
    PollEntry p{};
    p.fd = raw(socket);
    p.events = events;
    return pollSockets(&p, 1, timeoutMillis) > 0;
}

bool TestSocket_waitReadable(int socket, int timeoutMillis)
{
    return waitFor(socket, POLLIN, timeoutMillis);
}

bool TestSocket_waitWritable(int socket, int timeoutMillis)
{
    return waitFor(socket, POLLOUT, timeoutMillis);
}

void TestSocket_close(int socket)
{
    if (socket >= 0) closeRaw(raw(socket));
}

// TCP listening sockets over Windows Sockets 2: bind with the port held
// exclusively, accept without blocking, and WSAPoll for the waits.
#include "platform/tcp_listener.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/tcp_socket.h"
#include "platform/win32_support.h"

static SOCKET handleOf(int s)
{
    return (SOCKET)(uintptr_t)(unsigned)s;
}

int TcpListener_open(int port)
{
    if (!Win32_startWinsock()) return TCP_LISTEN_FAILED;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return TCP_LISTEN_FAILED;
    SetHandleInformation((HANDLE)s, HANDLE_FLAG_INHERIT, 0);  // programs we start do not get it
    // Windows lets a restarted server bind at once; SO_REUSEADDR there would let a
    // second program take a port in use, so the port is held exclusively instead.
    BOOL on = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, (const char*)&on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons((uint16_t)port);
    u_long nonBlocking = 1;
    if (bind(s, (sockaddr*)&a, sizeof a) != 0 || listen(s, 64) != 0) {
        int err = WSAGetLastError();
        closesocket(s);
        return err == WSAEADDRINUSE || err == WSAEACCES ? TCP_LISTEN_IN_USE : TCP_LISTEN_FAILED;
    }
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        closesocket(s);
        return TCP_LISTEN_FAILED;
    }
    return (int)s;
}

int TcpListener_port(int listener)
{
    sockaddr_in a{};
    int len = sizeof a;
    if (getsockname(handleOf(listener), (sockaddr*)&a, &len) != 0) return -1;
    return ntohs(a.sin_port);
}

int TcpListener_accept(int listener, char* peer, size_t peerSize)
{
    sockaddr_in a{};
    int len = sizeof a;
    SOCKET s;
    do {
        s = accept(handleOf(listener), (sockaddr*)&a, &len);
    } while (s == INVALID_SOCKET && WSAGetLastError() == WSAEINTR);
    if (s == INVALID_SOCKET) return TCP_INVALID;
    SetHandleInformation((HANDLE)s, HANDLE_FLAG_INHERIT, 0);
    // An accepted socket inherits the listener's non-blocking mode; said again to be sure.
    u_long nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char*)&on, sizeof on);
    if (peer && peerSize) {
        char ip[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
        snprintf(peer, peerSize, "%s:%d", ip, ntohs(a.sin_port));
    }
    return (int)s;
}

bool TcpSocket_setSendBuffer(int socket, int bytes)
{
    return setsockopt(handleOf(socket), SOL_SOCKET, SO_SNDBUF, (const char*)&bytes, sizeof bytes) == 0;
}

int TcpSocket_sendBuffer(int socket)
{
    int bytes = 0;
    int len = sizeof bytes;
    if (getsockopt(handleOf(socket), SOL_SOCKET, SO_SNDBUF, (char*)&bytes, &len) != 0) return -1;
    return bytes;
}

void TcpSocket_shutdownSend(int socket)
{
    if (socket >= 0) shutdown(handleOf(socket), SD_SEND);
}

int TcpWait_any(TcpWaitEntry* entries, int count, int timeoutMillis)
{
    if (timeoutMillis < 0) timeoutMillis = 0;
    if (count <= 0) {
        // WSAPoll refuses an empty set; poll would just wait.
        Sleep((DWORD)timeoutMillis);
        return 0;
    }
    static thread_local std::vector<WSAPOLLFD> fds;
    fds.resize((size_t)count);
    for (int i = 0; i < count; i++) {
        short events = 0;
        if (entries[i].wantRead) events |= POLLRDNORM;
        if (entries[i].wantWrite) events |= POLLWRNORM;
        fds[(size_t)i] = WSAPOLLFD{handleOf(entries[i].socket), events, 0};
        entries[i].readable = entries[i].writable = false;
    }
    int n = WSAPoll(fds.data(), (ULONG)count, timeoutMillis);
    if (n <= 0) return 0;
    for (int i = 0; i < count; i++) {
        short r = fds[(size_t)i].revents;
        bool failed = (r & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        entries[i].readable = (r & POLLRDNORM) || failed;
        entries[i].writable = (r & POLLWRNORM) || failed;
    }
    return n;
}

// TCP client sockets over Windows Sockets 2: the shared lookup, a non-blocking
// connect waited for with select, SO_ERROR for the outcome. Windows raises no
// signal on a closed peer, so sends need no flag for it.
#include "platform/tcp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/clock.h"
#include "platform/tcp_socket_common.h"
#include "platform/win32_support.h"

static SOCKET handleOf(int s)
{
    return (SOCKET)(uintptr_t)(unsigned)s;
}

// Waits until the connect in progress is done or the time is up: writable
// means connected, the exception set means it failed (SO_ERROR says why).
static bool waitConnected(SOCKET s, int timeoutMillis)
{
    int64_t until = Clock_millis() + timeoutMillis;
    for (;;) {
        int64_t left = until - Clock_millis();
        if (left < 0) left = 0;
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval tv{(long)(left / 1000), (long)(left % 1000) * 1000};
        int n = select(0, nullptr, &writable, &failed, &tv);
        if (n > 0) return true;
        if (n == 0) return false;
        if (WSAGetLastError() != WSAEINTR) return false;
    }
}

int TcpSocket_connect(const char* host, int port, int timeoutMillis)
{
    if (!Win32_startWinsock()) return TCP_INVALID;
    sockaddr_in address;
    if (!TcpSocket_resolve(host, port, &address)) return TCP_INVALID;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return TCP_INVALID;
    SetHandleInformation((HANDLE)s, HANDLE_FLAG_INHERIT, 0);  // programs we start do not get it
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        closesocket(s);
        return TCP_INVALID;
    }
    int r = connect(s, (const sockaddr*)&address, (int)sizeof address);
    if (r != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK || !waitConnected(s, timeoutMillis)) {
            closesocket(s);
            return TCP_INVALID;
        }
        int err = 0;
        int len = sizeof err;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, (char*)&err, &len) != 0 || err != 0) {
            closesocket(s);
            return TCP_INVALID;
        }
    }
    BOOL on = TRUE, off = FALSE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char*)&on, sizeof on);
    setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, (const char*)&off, sizeof off);
    return (int)s;
}

int TcpSocket_receive(int socket, uint8_t* data, int capacity)
{
    if (capacity <= 0) return TCP_WOULD_BLOCK;
    for (;;) {
        int n = recv(handleOf(socket), (char*)data, capacity, 0);
        if (n > 0) return n;
        if (n == 0) return TCP_CLOSED;
        int err = WSAGetLastError();
        if (err == WSAEINTR) continue;
        if (err == WSAEWOULDBLOCK) return TCP_WOULD_BLOCK;
        return TCP_ERROR;
    }
}

int TcpSocket_send(int socket, const uint8_t* data, int count)
{
    if (count <= 0) return 0;
    for (;;) {
        int n = send(handleOf(socket), (const char*)data, count, 0);
        if (n >= 0) return n;
        int err = WSAGetLastError();
        if (err == WSAEINTR) continue;
        if (err == WSAEWOULDBLOCK) return TCP_WOULD_BLOCK;
        return TCP_ERROR;
    }
}

void TcpSocket_close(int socket)
{
    if (socket >= 0) closesocket(handleOf(socket));
}

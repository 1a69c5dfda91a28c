// The address lookup both halves of the TCP client use: getaddrinfo is the same
// call on POSIX and on Windows Sockets, only its header differs.
#include "platform/tcp_socket_common.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstdio>
#include <cstring>

bool TcpSocket_resolve(const char* host, int port, sockaddr_in* address)
{
    char portText[16];
    snprintf(portText, sizeof portText, "%d", port);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    bool ok = getaddrinfo(host, portText, &hints, &found) == 0 && found && found->ai_addrlen == sizeof *address;
    if (ok) memcpy(address, found->ai_addr, sizeof *address);
    if (found) freeaddrinfo(found);
    return ok;
}

// What the two halves of the TCP client share: finding the address to connect to.
#pragma once

struct sockaddr_in;

// Looks host up (IPv4, stream; the first address found) and fills address with
// it and port. False when nothing is found. On Windows, Winsock must be started.
bool TcpSocket_resolve(const char* host, int port, sockaddr_in* address);

// Loopback test server over plain POSIX sockets.
#include "test_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/clock.h"

static void nonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

static sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

static int boundPort(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, (sockaddr*)&a, &len);
    return ntohs(a.sin_port);
}

TestServer::~TestServer()
{
    stopPumping();
    closeClient();
    if (listen_ >= 0) close(listen_);
}

bool TestServer::listen(int receiveBuffer)
{
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) return false;
    int on = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (receiveBuffer > 0) setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a = loopback(0);
    if (bind(listen_, (sockaddr*)&a, sizeof a) != 0 || ::listen(listen_, 8) != 0) return false;
    port_ = boundPort(listen_);
    return true;
}

bool TestServer::accept(int timeoutMillis)
{
    pollfd p{listen_, POLLIN, 0};
    if (poll(&p, 1, timeoutMillis) <= 0) return false;
    int fd = ::accept(listen_, nullptr, nullptr);
    if (fd < 0) return false;
    nonBlocking(fd);
    std::lock_guard<std::recursive_mutex> g(lock_);
    client_ = fd;
    return true;
}

void TestServer::send(const Bytes& bytes)
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void TestServer::closeAfterSending()
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    closeWhenSent_ = true;
}

void TestServer::closeClient()
{
    if (client_ >= 0) close(client_);
    client_ = -1;
}

void TestServer::pump()
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (client_ < 0) return;
    while (outPos_ < out_.size()) {
        size_t n = std::min(out_.size() - outPos_, (size_t)maxPerWrite_);
        ssize_t w = ::send(client_, out_.data() + outPos_, n, MSG_NOSIGNAL);
        if (w <= 0) break;
        outPos_ += (size_t)w;
        if (maxPerWrite_ < (1 << 20)) break;   // one small piece per pump
    }
    if (outPos_ == out_.size() && outPos_ > 0) {
        out_.clear();
        outPos_ = 0;
    }
    while (reading_) {
        uint8_t buf[65536];
        ssize_t r = recv(client_, buf, sizeof buf, 0);
        if (r > 0) {
            in_.insert(in_.end(), buf, buf + r);
            continue;
        }
        if (r == 0) peerClosed_ = true;
        break;
    }
    if (closeWhenSent_ && out_.empty()) closeClient();
}

void TestServer::startPumping()
{
    pumping_ = true;
    pumper_ = std::thread([this] {
        while (pumping_) {
            pump();
            usleep(1000);
        }
    });
}

void TestServer::stopPumping()
{
    if (!pumping_) return;
    pumping_ = false;
    pumper_.join();
}

Bytes TestServer::received()
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    return in_;
}

bool TestServer::clientClosed()
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    return peerClosed_;
}

size_t TestServer::unsent()
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    return out_.size() - outPos_;
}

bool TestServer::waitReceived(size_t n, int timeoutMillis)
{
    int64_t until = Clock_millis() + timeoutMillis;
    while (Clock_millis() < until) {
        if (!pumping_) pump();
        if (received().size() >= n) return true;
        usleep(1000);
    }
    return received().size() >= n;
}

bool TestServer::waitClosed(int timeoutMillis)
{
    int64_t until = Clock_millis() + timeoutMillis;
    while (Clock_millis() < until) {
        if (!pumping_) pump();
        if (clientClosed()) return true;
        usleep(1000);
    }
    return clientClosed();
}

int TestServer_unansweringPort(std::vector<int>* descriptors)
{
    int l = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    if (l < 0 || bind(l, (sockaddr*)&a, sizeof a) != 0 || listen(l, 0) != 0) return -1;
    descriptors->push_back(l);
    int port = boundPort(l);
    sockaddr_in to = loopback(port);
    // Connect until one handshake is left hanging: from then on the queue is full.
    for (int i = 0; i < 16; i++) {
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        nonBlocking(s);
        descriptors->push_back(s);
        connect(s, (sockaddr*)&to, sizeof to);
        pollfd p{s, POLLOUT, 0};
        if (poll(&p, 1, 300) == 0) return port;
    }
    return -1;
}

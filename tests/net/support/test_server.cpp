// Loopback test server over the tests' socket helper.
#include "test_server.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "support/test_socket.h"

// Carries bytes between a test and one client through two buffers: send appends to out_, pump
// writes that out from outPos_ onwards and appends what the client sent to in_. Either the wait
// calls or the pumper thread run pump, so the buffers are touched only under lock_. Call listen,
// then accept; until a client is there, pump returns at once. The destructor joins the thread
// before closing anything, so no pump can run on a closed descriptor.
TestServer::~TestServer()
{
    stopPumping();
    closeClient();
    TestSocket_close(listen_);
}

bool TestServer::listen(int receiveBuffer)
{
    listen_ = TestSocket_listen(8, receiveBuffer);
    if (listen_ < 0) return false;
    port_ = TestSocket_port(listen_);
    return true;
}

bool TestServer::accept(int timeoutMillis)
{
    if (!TestSocket_waitReadable(listen_, timeoutMillis)) return false;
    int fd = TestSocket_accept(listen_);
    if (fd < 0) return false;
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
    TestSocket_close(client_);
    client_ = -1;
}

void TestServer::pump()
{
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (client_ < 0) return;
    while (outPos_ < out_.size()) {
        // With maxPerWrite_ at 3 and 10 bytes queued, four pumps write 3, 3, 3 and 1, if the
        // socket takes each piece whole.
        size_t n = std::min(out_.size() - outPos_, (size_t)maxPerWrite_);
        int w = TcpSocket_send(client_, out_.data() + outPos_, (int)n);
        if (w <= 0) break;
        outPos_ += (size_t)w;
        if (maxPerWrite_ < (1 << 20)) break;   // one small piece per pump
    }
    // Emptying out_ only once all is written keeps outPos_ a valid index, and lets the close below
    // read an empty out_ as all sent.
    if (outPos_ == out_.size() && outPos_ > 0) {
        out_.clear();
        outPos_ = 0;
    }
    while (reading_) {
        uint8_t buf[65536];
        int r = TcpSocket_receive(client_, buf, (int)sizeof buf);
        if (r > 0) {
            in_.insert(in_.end(), buf, buf + r);
            continue;
        }
        if (r == TCP_CLOSED) peerClosed_ = true;
        break;
    }
    // Comes after the reading, so bytes that have already arrived are recorded before the close.
    if (closeWhenSent_ && out_.empty()) closeClient();
}

void TestServer::startPumping()
{
    pumping_ = true;
    pumper_ = std::thread([this] {
        while (pumping_) {
            pump();
            Platform_sleepMillis(1);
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
        Platform_sleepMillis(1);
    }
    // One last look after the deadline; with a time-out of 0 it is the only one, and nothing is
    // pumped.
    return received().size() >= n;
}

bool TestServer::waitClosed(int timeoutMillis)
{
    int64_t until = Clock_millis() + timeoutMillis;
    while (Clock_millis() < until) {
        if (!pumping_) pump();
        if (clientClosed()) return true;
        Platform_sleepMillis(1);
    }
    return clientClosed();
}

int TestServer_unansweringPort(std::vector<int>* descriptors)
{
    int l = TestSocket_listen(0);
    if (l < 0) return -1;
    descriptors->push_back(l);
    int port = TestSocket_port(l);
    // Connect until one handshake is left hanging: from then on the queue is full.
    for (int i = 0; i < 16; i++) {
        int s = TestSocket_startConnect(port);
        if (s < 0) return -1;
        // Handed over before the test below, so the caller can close every socket even when -1
        // comes back.
        descriptors->push_back(s);
        if (!TestSocket_waitWritable(s, 300)) return port;
    }
    return -1;
}

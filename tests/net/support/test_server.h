// A scriptable protocol-7 server on loopback for the tests: it accepts one
// client, sends whatever the test queues (in pieces as the socket takes
// them), records every byte the client sends, and can close at any point.
// It is pumped by the test between client ticks, or by its own thread while
// a real game process is the client.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>

#include "test_packets.h"

class TestServer {
public:
    TestServer() = default;
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Listens on 127.0.0.1 at a free port. receiveBuffer > 0 makes the
    // accepted socket's receive buffer that small.
    bool listen(int receiveBuffer = 0);
    int port() const { return port_; }
    // Waits for one client.
    bool accept(int timeoutMillis);
    bool hasClient() const { return client_ >= 0; }

    // Queues bytes to send; maxPerWrite limits each write so the client sees
    // the stream in small pieces.
    void send(const Bytes& bytes);
    void setMaxPerWrite(int bytes) { maxPerWrite_ = bytes; }
    // Closes the client once everything queued is written.
    void closeAfterSending();
    // Stops reading: the client's bytes pile up in the socket buffers.
    void setReading(bool on) { reading_ = on; }

    // Writes and reads what the sockets take now, without waiting.
    void pump();
    // Pumps on a thread of its own every millisecond until stopped.
    void startPumping();
    void stopPumping();

    // Everything the client has sent so far.
    Bytes received();
    bool clientClosed();       // the client closed its end
    size_t unsent();
    // Waits until the client sent at least n bytes (pumping unless the thread does).
    bool waitReceived(size_t n, int timeoutMillis);
    // Waits until the client closed its end (pumping unless the thread does).
    bool waitClosed(int timeoutMillis);

private:
    void closeClient();
    int listen_ = -1;
    int client_ = -1;
    int port_ = 0;
    int maxPerWrite_ = 1 << 20;
    bool reading_ = true;
    bool closeWhenSent_ = false;
    bool peerClosed_ = false;
    Bytes out_;
    size_t outPos_ = 0;
    Bytes in_;
    std::recursive_mutex lock_;
    std::thread pumper_;
    std::atomic<bool> pumping_{false};
};

// A port whose listener never completes another handshake: its accept queue
// is full, so a connect to it waits until its own time-out. Close the
// returned sockets afterwards (TestSocket_close).
int TestServer_unansweringPort(std::vector<int>* descriptors);

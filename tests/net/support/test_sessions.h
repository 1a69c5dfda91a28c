// Whole server sessions the tests play and the fuzzer starts from: what a
// server sends after the handshake, from greeting to goodbye.
#pragma once
#include <string>
#include <vector>

#include "test_packets.h"

struct TestSession {
    std::string name;
    Bytes bytes;
};

// Every packet of the protocol at least once, garbage included (a level of
// impossible sizes), ending with a disconnect.
Bytes TestSession_everyPacket();
// All the sessions, named.
std::vector<TestSession> TestSession_all();

// Scripted server sessions.
#include "test_sessions.h"

// Builds whole server streams by appending packets to one byte string in the order a client would
// meet them. Each level is generated flat, wrapped with its block count, gzipped and cut into
// chunks, so the sizes given to flatLevel and to the transfer must agree unless a session means
// them to clash. Nothing is shared between the sessions.
static Bytes flatLevel(int x, int y, int z)
{
    return TestPacket_levelBytes(TestPacket_flatBlocks(x, y, z), (uint32_t)(x * y * z));
}

Bytes TestSession_everyPacket()
{
    Bytes s = TestPacket_identification("Host", "motd", 0);
    TestPacket_append(&s, TestPacket_ping());
    TestPacket_append(&s, TestPacket_levelTransfer(TestPacket_gzip(flatLevel(16, 8, 16)), 16, 8, 16, 64));
    TestPacket_append(&s, TestPacket_spawnPlayer(3, "&cRed", 100, 200, 100, 10, 20));
    TestPacket_append(&s, TestPacket_spawnPlayer(255, "me", 64, 200, 64, 0, 0));
    TestPacket_append(&s, TestPacket_position(3, 120, 220, 90, 1, 2));
    TestPacket_append(&s, TestPacket_moveRotate(3, -5, 6, 7, 8, 9));
    TestPacket_append(&s, TestPacket_move(3, 1, 2, 3));
    TestPacket_append(&s, TestPacket_rotate(3, 99, 98));
    TestPacket_append(&s, TestPacket_setBlock(1, 1, 1, 255));
    TestPacket_append(&s, TestPacket_message(255, "Welcome"));
    TestPacket_append(&s, TestPacket_despawnPlayer(3));
    // No initialize precedes this one, and 2048 * 2048 * 2048 is 2^33, which becomes 0 when cut to
    // 32 bits.
    TestPacket_append(&s, TestPacket_levelFinalize(2048, 2048, 2048));
    TestPacket_append(&s, TestPacket_userType(100));
    TestPacket_append(&s, TestPacket_disconnect("Bye"));
    return s;
}

// A game on a 64-cube level: two players walk about, one leaves, blocks change.
static Bytes playing()
{
    Bytes s = TestPacket_identification("Test server", "Loading level", 100);
    Bytes gz = TestPacket_gzip(flatLevel(64, 64, 64));
    // A third rounded up, giving three chunks: 1000 bytes would go as 334, 334 and 332.
    TestPacket_append(&s, TestPacket_levelTransfer(gz, 64, 64, 64, (int)(gz.size() + 2) / 3));
    TestPacket_append(&s, TestPacket_spawnPlayer(255, "me", 32 * 32, 34 * 32, 32 * 32, 0, 0));
    TestPacket_append(&s, TestPacket_spawnPlayer(1, "Alice", 30 * 32, 33 * 32 + 22, 30 * 32, 0, 0));
    TestPacket_append(&s, TestPacket_spawnPlayer(2, "&eBob", 34 * 32, 33 * 32 + 22, 30 * 32, 64, 0));
    for (int i = 0; i < 40; i++) {
        // The z step cycles through -1, 0 and 1, and the mask wraps the yaw: i = 37 gives 259,
        // sent as 3.
        TestPacket_append(&s, TestPacket_moveRotate(1, 4, 0, i % 3 - 1, (i * 7) & 255, 0));
        TestPacket_append(&s, TestPacket_move(2, -2, 0, 3));
        if (i % 10 == 0) TestPacket_append(&s, TestPacket_rotate(2, i * 20, 16));
    }
    TestPacket_append(&s, TestPacket_position(1, 20 * 32, 40 * 32, 20 * 32, 128, 0));
    TestPacket_append(&s, TestPacket_setBlock(10, 32, 10, 1));
    TestPacket_append(&s, TestPacket_setBlock(11, 31, 10, 0));
    TestPacket_append(&s, TestPacket_message(1, "<Alice> hello"));
    TestPacket_append(&s, TestPacket_despawnPlayer(2));
    TestPacket_append(&s, TestPacket_message(255, "Bob left the game"));
    return s;
}

// Many ids: the id set grows through its rehashes; some leave and come back.
static Bytes crowd()
{
    Bytes s;
    for (int id = 0; id < 128; id++)
        TestPacket_append(&s, TestPacket_spawnPlayer(id, "p" + std::to_string(id), id * 16, 2000, 0, id, 0));
    for (int id = 0; id < 128; id += 3) TestPacket_append(&s, TestPacket_despawnPlayer(id));
    // Multiples of 6 return while the odd multiples of 3 stay away: 6 is back, 9 is not.
    for (int id = 0; id < 128; id += 6) TestPacket_append(&s, TestPacket_spawnPlayer(id, "again", 0, 0, 0, 0, 0));
    // Id 1 never left. Its x runs from 16 to 16 + 300 * 127 = 38116, beyond a signed 16-bit value.
    for (int i = 0; i < 300; i++) TestPacket_append(&s, TestPacket_move(1, 127, -128, 1));
    return s;
}

// A transfer whose compressed data and sizes disagree, then a good one.
static Bytes badThenGoodLevel()
{
    Bytes gz = TestPacket_gzip(flatLevel(16, 16, 16));
    // The data holds 4096 blocks, but these sizes ask for 16 * 15 * 16 = 3840.
    Bytes s = TestPacket_levelTransfer(gz, 16, 15, 16);
    // Cuts into the 8-byte gzip trailer, so the compressed blocks are whole but their check values
    // are not.
    Bytes cut(gz.begin(), gz.end() - 5);
    TestPacket_append(&s, TestPacket_levelTransfer(cut, 16, 16, 16));
    TestPacket_append(&s, TestPacket_levelTransfer(gz, 0, 16, 16));
    // The count field claims 65535 bytes where the data field holds 1024, and no initialize comes
    // first.
    TestPacket_append(&s, TestPacket_levelChunk(gz, 65535, 255));
    TestPacket_append(&s, TestPacket_levelFinalize(16, 16, 16));
    TestPacket_append(&s, TestPacket_levelTransfer(gz, 16, 16, 16));
    return s;
}

std::vector<TestSession> TestSession_all()
{
    return {
        {"every_packet", TestSession_everyPacket()},
        {"playing", playing()},
        {"crowd", crowd()},
        {"bad_then_good_level", badThenGoodLevel()},
    };
}

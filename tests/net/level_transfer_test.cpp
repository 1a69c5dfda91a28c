// Receiving a level: chunks, inflating, the checks on its sizes and data, and
// what a hostile server's transfers and sessions come to.
#include "net_fixture.h"

#include <cstdlib>

#include "net/level_transfer.h"
#include "test_sessions.h"

namespace {

using LevelTransfer = NetTest;

// The blocks in network form: a four-byte block count, then one byte per block. An 8 x 4 x 8 level
// is 256 blocks, so 260 bytes. The middle size is the vertical one.
Bytes flatLevel(int x, int y, int z) { return TestPacket_levelBytes(TestPacket_flatBlocks(x, y, z), (uint32_t)(x * y * z)); }

TEST_F(LevelTransfer, A64CubedLevelInThreeChunksIsInstalled)
{
    attachOnly();
    Bytes gz = TestPacket_gzip(flatLevel(64, 64, 64));
    // Rounded up so that three chunks cover everything: 1000 bytes would go as 334, 334 and 332.
    // Rounding down could leave a byte or two for a fourth chunk and upset the percentages below.
    int chunk = (int)(gz.size() + 2) / 3;
    // A chunk packet holds at most 1024 data bytes, so the compressed level has to stay under
    // three times that for this split to work.
    ASSERT_LE(chunk, 1024);
    // A remote player and creative mode are set up before the transfer, so that the zeros checked
    // afterwards show a reset and not just the starting state.
    handle(TestPacket_spawnPlayer(7, "gone after", 0, 22, 0, 0, 0));
    level.creativeMode = 1;
    handle(TestPacket_levelTransfer(gz, 64, 64, 64, chunk));
    EXPECT_EQ(shown.percents, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(shown.installs, 1);
    EXPECT_TRUE(client->levelReceived);
    EXPECT_EQ(level.width, 64);
    EXPECT_EQ(level.height, 64);
    EXPECT_EQ(level.depth, 64);
    EXPECT_EQ(level.networkMode, 1);
    EXPECT_EQ(level.creativeMode, 0);
    EXPECT_EQ(level.growTrees, 1);
    // The flat level's grass is the top layer of its lower half: 64 / 2 - 1 = 31, with air from 32
    // up.
    EXPECT_EQ(Level_getTile(&level, 10, 31, 10), BLOCK_GRASS);
    EXPECT_EQ(Level_getTile(&level, 10, 32, 10), 0);
    EXPECT_EQ(client->activeCount, 0);   // remote players of the old level are gone
    EXPECT_EQ(tables->networkPlayerCount, 0);
    EXPECT_EQ(client->levelLength, 0);
}

TEST_F(LevelTransfer, TheSecondSizeIsTheVerticalOne)
{
    attachOnly();
    // Three different sizes, so that any two axes swapped on the way show up in the checks.
    Bytes blocks(32 * 16 * 48, 0);
    // Blocks run along x first, then z, then y: (5 * 48 + 40) * 32 + 30 = 8990.
    blocks[(5 * 48 + 40) * 32 + 30] = BLOCK_STONE;   // x 30, y 5, z 40
    handle(TestPacket_levelTransfer(TestPacket_gzip(TestPacket_levelBytes(blocks, 32 * 16 * 48)), 32, 16, 48));
    ASSERT_EQ(shown.installs, 1);
    EXPECT_EQ(level.width, 32);
    // The level's depth is its vertical size and its height the extent along z, so the packet's
    // 32, 16, 48 land as width, depth, height.
    EXPECT_EQ(level.depth, 16);
    EXPECT_EQ(level.height, 48);
    EXPECT_EQ(Level_getTile(&level, 30, 5, 40), BLOCK_STONE);

    // Block changes then land in the new level; outside it they do nothing.
    handle(TestPacket_setBlock(30, 5, 40, 0));
    handle(TestPacket_setBlock(1, 2, 3, BLOCK_WOOD));
    // The largest x a 16-bit field can carry, far past the width of 32.
    handle(TestPacket_setBlock(65535, 2, 3, BLOCK_WOOD));
    EXPECT_EQ(Level_getTile(&level, 30, 5, 40), 0);
    EXPECT_EQ(Level_getTile(&level, 1, 2, 3), BLOCK_WOOD);
}

// What a transfer with something wrong in it leaves: the old level, or a
// client error when the compressed data outgrows its cap.
TEST_F(LevelTransfer, BrokenTransfersInstallNothing)
{
    Bytes good = flatLevel(16, 16, 16);
    Bytes gz = TestPacket_gzip(good);
    // A gzip stream ends in an eight-byte trailer of checksum and length. Nine bytes off removes
    // that and the last byte of the deflate data too.
    Bytes truncated(gz.begin(), gz.end() - 9);
    Bytes wrongCount = good;
    // Flips one bit inside the four-byte count and leaves the blocks alone, so only the comparison
    // of the count with the sizes can turn this level down.
    wrongCount[3] ^= 1;
    Bytes padded = gz;
    padded.resize(1024, 0);   // the gzip stream ends early in the chunk; the rest is ignored

    // The claimed count is larger than the 1024 bytes the packet carries. Since the whole gzip
    // stream lies within those, cutting the count still leaves a level that installs.
    Bytes countTooLarge = TestPacket_levelInitialize();
    TestPacket_append(&countTooLarge, TestPacket_levelChunk(padded, 1025, 100));
    TestPacket_append(&countTooLarge, TestPacket_levelFinalize(16, 16, 16));
    Bytes countHuge = TestPacket_levelInitialize();
    TestPacket_append(&countHuge, TestPacket_levelChunk(padded, 65535, 100));
    TestPacket_append(&countHuge, TestPacket_levelFinalize(16, 16, 16));
    Bytes noChunks = TestPacket_levelInitialize();
    TestPacket_append(&noChunks, TestPacket_levelFinalize(16, 16, 16));

    struct Case {
        const char* what;
        Bytes packets;
        bool installs;
    };
    // The data holds 16 * 16 * 16 = 4096 blocks, while 16 x 15 x 16 asks for 3840 and 16 x 17 x 16
    // for 4352. 4096 x 4096 x 5 is 83886080 blocks, over the cap of 67108864, though it still fits
    // in 32 bits.
    const Case cases[] = {
        {"the real thing", TestPacket_levelTransfer(gz, 16, 16, 16), true},
        {"sizes smaller than the data", TestPacket_levelTransfer(gz, 16, 15, 16), false},
        {"sizes larger than the data (a short inflate)", TestPacket_levelTransfer(gz, 16, 17, 16), false},
        {"2048 cubed", TestPacket_levelTransfer(gz, 2048, 2048, 2048), false},
        {"65535 cubed", TestPacket_levelTransfer(gz, 65535, 65535, 65535), false},
        {"over the block cap", TestPacket_levelTransfer(gz, 4096, 4096, 5), false},
        {"a zero size", TestPacket_levelTransfer(gz, 16, 0, 16), false},
        {"all sizes zero", TestPacket_levelTransfer(gz, 0, 0, 0), false},
        {"a truncated gzip", TestPacket_levelTransfer(truncated, 16, 16, 16), false},
        {"not gzip at all", TestPacket_levelTransfer(good, 16, 16, 16), false},
        {"a block count that disagrees", TestPacket_levelTransfer(TestPacket_gzip(wrongCount), 16, 16, 16), false},
        {"a chunk count of 1025 is cut to 1024", countTooLarge, true},
        {"a chunk count of 65535 is cut to 1024", countHuge, true},
        {"finalize without chunks", noChunks, false},
        {"finalize alone", TestPacket_levelFinalize(16, 16, 16), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from cleared records and the empty level, which is 8 wide. Without this
        // an earlier case's install would count for the next one.
        shown = Shown{};
        client->levelReceived = false;
        attachOnly();
        Level_initEmpty(&level);
        handle(c.packets);
        EXPECT_EQ(shown.installs, c.installs ? 1 : 0);
        EXPECT_EQ(client->levelReceived, c.installs);
        EXPECT_EQ(level.width, c.installs ? 16 : 8);
        // A refused level is dropped quietly: the old one stays and the connection is not ended
        // with an error.
        EXPECT_EQ(shown.clientErrors, 0);
    }
}

TEST_F(LevelTransfer, CompressedDataPastItsCapEndsTheConnection)
{
    attachOnly();
    // The filler need not be valid gzip, because chunks are only collected here and no finalize
    // follows to inflate them.
    Bytes chunk = TestPacket_levelChunk(Bytes(1024, 0x55), 1024, 1);
    handle(TestPacket_levelInitialize());
    int sent = 0;
    // The bound on sent keeps the loop finite should the error never come.
    while (shown.clientErrors == 0 && sent < 65535) {
        handle(chunk);
        sent++;
    }
    EXPECT_EQ(shown.clientErrors, 1);
    // The cap divided by 1024 is the number of full chunks that fit; the one after them must raise
    // the error, neither sooner nor later.
    EXPECT_EQ(sent, NET_LEVEL_BUFFER_MAX / 1024 + 1);
}

TEST_F(LevelTransfer, InflateWantsExactlyTheBlocksAndTheirCount)
{
    Bytes good = flatLevel(8, 4, 8);
    Bytes gz = TestPacket_gzip(good);
    // The caller passes the expected number of blocks and owns the returned buffer, which still
    // starts with the four count bytes. A null result means the data was refused.
    uint8_t* data = LevelTransfer_inflate(gz.data(), gz.size(), 256);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + 260), good);
    free(data);
    // One block fewer and one more than the 256 sent: surplus data is refused just as a shortfall
    // is.
    EXPECT_EQ(LevelTransfer_inflate(gz.data(), gz.size(), 255), nullptr);
    EXPECT_EQ(LevelTransfer_inflate(gz.data(), gz.size(), 257), nullptr);
    EXPECT_EQ(LevelTransfer_inflate(gz.data(), 0, 256), nullptr);
    EXPECT_EQ(LevelTransfer_blockCount(2048, 2048, 2048), 0);   // 2^33: would wrap to a tiny size in 32 bits
    EXPECT_EQ(LevelTransfer_blockCount(0, 5, 5), 0);
    EXPECT_EQ(LevelTransfer_blockCount(256, 256, 64), 256 * 256 * 64);
    // 1024 * 1024 * 64 = 67108864 is exactly the cap, which is still allowed.
    EXPECT_EQ(LevelTransfer_blockCount(1024, 1024, 64), LEVEL_MAX_NETWORK_BLOCKS);
}

TEST_F(LevelTransfer, SettingNetworkDataRefusesBadSizesAndKeepsTheOldLevel)
{
    // Only one byte stands behind the pointer, so the sizes have to be refused before any block is
    // read.
    uint8_t one = BLOCK_STONE;
    // In 32 bits 65536 cubed would wrap to 0 and the product with 2147483647 to 2, both passing
    // for small levels. 8192 x 8192 x 2 does not wrap but is twice the cap.
    for (auto [w, h, d] : {std::tuple{0, 1, 1}, std::tuple{1, -1, 1}, std::tuple{65536, 65536, 65536},
                           std::tuple{2147483647, 2147483647, 2}, std::tuple{8192, 8192, 2}}) {
        EXPECT_FALSE(Level_setDataFromNetwork(&level, w, h, d, &one)) << w << "x" << h << "x" << d;
        EXPECT_EQ(level.width, 8);
        EXPECT_EQ(level.networkMode, 0);
        EXPECT_NE(level.blocks, nullptr);
    }
    EXPECT_TRUE(Level_setDataFromNetwork(&level, 1, 1, 1, &one));
    EXPECT_EQ(Level_getTile(&level, 0, 0, 0), BLOCK_STONE);
}

TEST_F(LevelTransfer, ASecondTransferReplacesTheLevelAndItsPlayers)
{
    TestServer server;
    ASSERT_TRUE(server.listen());
    ASSERT_TRUE(connectTo(server));
    Bytes s = TestPacket_identification("Test server", "Loading level", 100);
    TestPacket_append(&s, TestPacket_levelTransfer(TestPacket_gzip(flatLevel(16, 16, 16)), 16, 16, 16));
    TestPacket_append(&s, TestPacket_spawnPlayer(1, "first", 64, 300, 64, 0, 0));
    // Id 255 is the receiving player itself, so it sets the spawn and is not counted among the
    // remote players. Positions are in 1/32 of a block and turns in 1/256: 256 / 32 = 8, 320 / 32
    // = 10, and 64 is 90 degrees.
    TestPacket_append(&s, TestPacket_spawnPlayer(-1 & 255, "me", 256, 320, 256, 64, 0));
    server.send(s);
    tickUntil([&] { return client->activeCount == 1; }, &server);
    EXPECT_EQ(shown.title, "Test server");
    EXPECT_EQ(shown.text, "Loading level");
    EXPECT_EQ(player.userType, 100);
    EXPECT_EQ(shown.installs, 1);
    EXPECT_EQ(level.xSpawn, 8);
    EXPECT_EQ(level.ySpawn, 10);
    EXPECT_FLOAT_EQ(level.rotSpawn, 90.0f);
    EXPECT_FLOAT_EQ(player.e.x, 8.0f);
    EXPECT_FLOAT_EQ(player.e.y, 10.0f);

    server.send(TestPacket_levelTransfer(TestPacket_gzip(flatLevel(32, 16, 32)), 32, 16, 32, 100));
    // Sent after the level as a marker: once the user type has gone from 100 back to 0, the
    // packets before it have been handled.
    server.send(TestPacket_userType(0));
    tickUntil([&] { return shown.installs == 2 && player.userType == 0; }, &server);
    EXPECT_EQ(level.width, 32);
    EXPECT_EQ(client->activeCount, 0);
    EXPECT_TRUE(client->connected);
}

// Every server packet, garbage included. Cut off after any byte, the client
// ends in an error screen, never more.
TEST_F(LevelTransfer, ASessionCutOffAtAnyByteEndsInAnErrorScreen)
{
    Bytes session = TestSession_everyPacket();
    TestServer server;
    ASSERT_TRUE(server.listen());
    // The range includes the full size, so the last pass plays the whole session and the first
    // sends nothing at all.
    for (size_t cut = 0; cut <= session.size(); cut++) {
        SCOPED_TRACE(cut);
        shown = Shown{};
        Level_initEmpty(&level);
        start("127.0.0.1", server.port());
        ASSERT_TRUE(pollUntilDecided());
        ASSERT_TRUE(client->connected);
        ASSERT_TRUE(server.accept(5000));
        server.send(Bytes(session.begin(), session.begin() + cut));
        // Closing only after the bytes are out lets the client read the whole prefix before it
        // meets the end of the stream.
        server.closeAfterSending();
        tickUntil([&] { return ended(); }, &server, 10000);
        ASSERT_TRUE(ended());
        // The complete session ends in one "Connection lost" screen and no client error. A cut one
        // is the reverse: a single client error and no such screen.
        if (cut == session.size()) {
            ASSERT_EQ(shown.errors.size(), 1u);
            EXPECT_EQ(shown.errors[0].first, "Connection lost");
            EXPECT_EQ(shown.clientErrors, 0);
            EXPECT_EQ(shown.installs, 1);
            EXPECT_EQ(shown.chat, std::vector<std::string>{"&eWelcome"});
        } else {
            EXPECT_EQ(shown.clientErrors, 1);
            EXPECT_TRUE(shown.errors.empty());
        }
    }
}

}  // namespace

// The packets that speak to the player: the server's greeting, chat, the
// local player's own position and rank, and the text fields on the wire.
#include "net_fixture.h"

namespace {

// Every test starts with the client attached to the fixture's world but not connected. handle()
// passes the bytes straight to the packet handler, so a test can check the effect as soon as it
// returns, with no ticks.
class Protocol : public NetTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it builds the world that the client is attached to.
        NetTest::SetUp();
        attachOnly();
    }
};

TEST_F(Protocol, TheGreetingNamesTheServerOnTheProgressScreenAndSetsTheRank)
{
    handle(TestPacket_identification("My Server   ", "Loading level", 100));
    EXPECT_EQ(shown.title, "My Server");
    EXPECT_EQ(shown.text, "Loading level");
    EXPECT_EQ(player.userType, 100);
    handle(TestPacket_userType(0));
    EXPECT_EQ(player.userType, 0);
    handle(TestPacket_identification("", "", 255));
    EXPECT_EQ(shown.title, "");
    EXPECT_EQ(player.userType, 255);
}

TEST_F(Protocol, ChatFromTheServerItselfIsYellow)
{
    struct Case {
        int id;
        std::string text, line;
    };
    // The id counts as a signed byte: 128 and 255 are negative and get the &e prefix, while 0, 3
    // and 127 do not. Leading spaces stay, a full 64-character text is not shortened by the
    // prefix, and an empty text still adds a line.
    for (const Case& c : {Case{255, "Welcome!", "&eWelcome!"}, Case{128, "x", "&ex"}, Case{0, "<bob> hi", "<bob> hi"},
                          Case{127, "  padded  ", "  padded"}, Case{255, std::string(64, 'w'), "&e" + std::string(64, 'w')},
                          Case{3, "", ""}}) {
        shown.chat.clear();
        handle(TestPacket_message(c.id, c.text));
        ASSERT_EQ(shown.chat.size(), 1u);
        EXPECT_EQ(shown.chat[0], c.line) << c.id;
    }
}

TEST_F(Protocol, TheLocalPlayerIsPlacedAndTheSpawnSetByItsOwnPackets)
{
    // Negative ids are the local player; no 22/32 lowering for it, and its yaw is not turned.
    handle(TestPacket_spawnPlayer(255, "me", 3200 + 31, 1046, -3200 - 31, 64, 224));
    // 3231 / 32 is 100.97 and 1046 / 32 is 32.69: the spawn keeps whole blocks, the player keeps
    // the fraction.
    EXPECT_EQ(level.xSpawn, 100);
    EXPECT_EQ(level.ySpawn, 32);
    EXPECT_EQ(level.zSpawn, -100);   // truncated toward zero
    EXPECT_FLOAT_EQ(level.rotSpawn, 90.0f);
    EXPECT_FLOAT_EQ(player.e.x, (3200 + 31) / 32.0f);
    EXPECT_FLOAT_EQ(player.e.y, 1046 / 32.0f);
    EXPECT_FLOAT_EQ(player.e.yRot, 90.0f);
    EXPECT_FLOAT_EQ(player.e.xRot, -45.0f);
    EXPECT_EQ(client->activeCount, 0);

    // Byte 200 is negative too, so 255 is not the only id for the local player.
    handle(TestPacket_position(200, 64, 96, 32, 128, 0));
    EXPECT_FLOAT_EQ(player.e.x, 2.0f);
    EXPECT_FLOAT_EQ(player.e.y, 3.0f);
    EXPECT_FLOAT_EQ(player.e.z, 1.0f);
    EXPECT_FLOAT_EQ(player.e.yRot, -180.0f);
    EXPECT_FLOAT_EQ(player.e.bb.y0, 3.0f - player.e.bbHeight / 2.0f);   // the box moved with it

    // Pings and the client's own set-block packet do nothing.
    Level before = level;
    handle(TestPacket_ping());
    Bytes echo = {5, 0, 1, 0, 1, 0, 1, 1, 1};
    handle(echo);
    EXPECT_EQ(Level_getTile(&level, 1, 1, 1), Level_getTile(&before, 1, 1, 1));
}

TEST(PacketText, TrailingSpacesGoAndTextsArePaddedAndCut)
{
    uint8_t field[64];
    char out[65];
    Packet_writeText(field, "hi");
    EXPECT_EQ(std::string((char*)field, 64), "hi" + std::string(62, ' '));
    Packet_readText(field, out);
    EXPECT_STREQ(out, "hi");
    // All 64 bytes are now text with no padding, so the reader has to end the string at out[64].
    Packet_writeText(field, std::string(70, 'q').c_str());
    Packet_readText(field, out);
    EXPECT_EQ(std::string(out), std::string(64, 'q'));
    Packet_writeText(field, "   ");
    Packet_readText(field, out);
    EXPECT_STREQ(out, "");
}

TEST(PacketAngles, BytesAreSignedSteps)
{
    EXPECT_FLOAT_EQ(Packet_pitch(64), 90.0f);
    EXPECT_FLOAT_EQ(Packet_pitch(192), -90.0f);
    EXPECT_FLOAT_EQ(Packet_localYaw(128), -180.0f);
    // Remote yaw is half a turn from the local one: byte 64 is 90 degrees locally and -90 here.
    EXPECT_FLOAT_EQ(Packet_remoteYaw(0), -180.0f);
    EXPECT_FLOAT_EQ(Packet_remoteYaw(128), 0.0f);
    EXPECT_FLOAT_EQ(Packet_remoteYaw(64), -90.0f);
}

}  // namespace

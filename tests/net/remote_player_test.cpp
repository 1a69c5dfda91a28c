// Remote players from the packets that spawn, move, turn and despawn them;
// the id set behind the player list.
#include "net_fixture.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/math_tables.h"
#include "entity/pick.h"
#include "net/player_table.h"

namespace {

class RemotePlayers : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        attachOnly();
    }
    NetworkPlayer* listed(int id) { return NetworkClient_listedPlayer(client.get(), id); }
    void tickPlayers(int n = 1)
    {
        for (int i = 0; i < n; i++) NetworkClient_tickPlayers(client.get(), nullptr);
    }
};

TEST_F(RemotePlayers, SpawnPlacesThePlayerLowerAndTurnedRoundThenMovesInTwoSteps)
{
    handle(TestPacket_spawnPlayer(3, "&eBob", 3200, 1046, 3200, 0, 0));
    NetworkPlayer* p = listed(3);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->e.x, 100.0f);
    EXPECT_FLOAT_EQ(p->e.y, 32.0f);
    EXPECT_FLOAT_EQ(p->e.z, 100.0f);
    EXPECT_FLOAT_EQ(p->e.yRot, -180.0f);
    EXPECT_STREQ(p->name, "&eBob");
    EXPECT_STREQ(p->displayName, "Bob");
    ASSERT_EQ(tables->networkPlayerCount, 1);
    EXPECT_EQ(tables->networkPlayers[0], &p->e);

    handle(TestPacket_move(3, 16, 0, 0));
    ASSERT_EQ(p->moves.count, 2);
    tickPlayers();
    EXPECT_FLOAT_EQ(p->e.x, 100.25f);
    EXPECT_FLOAT_EQ(p->e.y, 32.0f);
    EXPECT_FLOAT_EQ(p->e.yRot, -180.0f);   // a position update leaves the angles
    tickPlayers();
    EXPECT_FLOAT_EQ(p->e.x, 100.5f);
    EXPECT_FLOAT_EQ(p->e.xo, 100.25f);     // the tick started where the last one ended
    EXPECT_TRUE(p->e.onGround);
    tickPlayers();
    EXPECT_FLOAT_EQ(p->e.x, 100.5f);       // nothing more queued
}

// A player standing on the ground at y = 4 sends its eye, 1.62 higher; the
// server relays it 22 units higher still, and the packet's lowering brings
// it back. Its box stands on the feet its body is drawn on, so a look at its
// knees picks it and a look over its head does not.
TEST_F(RemotePlayers, TheBoxStandsOnTheDrawnFeetAndAimingAtTheBodyPicksIt)
{
    Math_initTables();
    Level_destroy(&level);
    Level_init(&level, 16, 16, 16);
    const float ground = 4.0f;
    const int wireY = (int)((ground + 1.62f) * 32.0f) + 22;
    handle(TestPacket_spawnPlayer(3, "Bob", 8 * 32 + 16, wireY, 8 * 32 + 16, 0, 0));
    NetworkPlayer* p = listed(3);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->e.y - 1.62f, ground, 1.0f / 32.0f);        // the body is drawn from here up
    EXPECT_FLOAT_EQ(p->e.bb.y0, p->e.y - 1.62f);
    EXPECT_FLOAT_EQ(p->e.bb.y1, p->e.bb.y0 + 1.8f);
    handle(TestPacket_move(3, 0, 0, 16));
    tickPlayers(2);
    EXPECT_FLOAT_EQ(p->e.bb.y0, p->e.y - 1.62f);               // and stays there as it moves

    // The local player 2.5 blocks away along +z, eye 1.62 above the same ground.
    struct Case {
        const char* aim;
        float atY;
        bool picked;
    };
    const Case cases[] = {{"knees", ground + 0.5f, true}, {"chest", ground + 1.3f, true},
                          {"over the head", ground + 2.2f, false}};
    for (const Case& c : cases) {
        Entity* eye = &player.e;
        Entity_setPos(eye, p->e.x, ground + 1.62f, p->e.z + 2.5f);
        eye->yRot = 0.0f;  // toward -z
        eye->xRot = std::atan2(ground + 1.62f - c.atY, 2.5f) * 180.0f / 3.14159265f;
        Entity_beginTick(eye);
        HitResult hit{};
        Entity* picked = nullptr;
        Pick_underCrosshair(world.get(), eye, 0.0f, &hit, &picked);
        EXPECT_EQ(picked == &p->e, c.picked) << c.aim;
    }
}

TEST_F(RemotePlayers, TeleportGoesHalfwayFirstAndTurnsTheShortWayThrough180)
{
    // Yaw bytes of remote players are turned half round: 248 is 168.75 degrees, 8 is -168.75.
    handle(TestPacket_spawnPlayer(1, "a", 0, 22, 0, 248, 0));
    NetworkPlayer* p = listed(1);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->e.yRot, 168.75f);

    handle(TestPacket_rotate(1, 8, 0));
    tickPlayers();
    EXPECT_FLOAT_EQ(p->e.yRot, 180.0f);    // not 0: the short way round
    tickPlayers();
    EXPECT_FLOAT_EQ(p->e.yRot, -168.75f);

    handle(TestPacket_position(1, 640, 22 + 320, -640, 128, 32));   // (20, 10, -20), yaw 0, pitch 45
    tickPlayers();
    EXPECT_FLOAT_EQ(p->e.x, 10.0f);
    EXPECT_FLOAT_EQ(p->e.y, 5.0f);
    EXPECT_FLOAT_EQ(p->e.z, -10.0f);
    EXPECT_FLOAT_EQ(p->e.yRot, -168.75f + 168.75f / 2.0f);
    EXPECT_FLOAT_EQ(p->e.xRot, 22.5f);
    tickPlayers();
    EXPECT_FLOAT_EQ(p->e.x, 20.0f);
    EXPECT_FLOAT_EQ(p->e.y, 10.0f);
    EXPECT_FLOAT_EQ(p->e.yRot, 0.0f);
    EXPECT_FLOAT_EQ(p->e.xRot, 45.0f);

    handle(TestPacket_moveRotate(1, -32, 0, 64, 192, 0));   // one block back in x, two on in z, yaw 90
    tickPlayers(2);
    EXPECT_FLOAT_EQ(p->e.x, 19.0f);
    EXPECT_FLOAT_EQ(p->e.z, -18.0f);
    EXPECT_FLOAT_EQ(p->e.yRot, 90.0f);
}

TEST_F(RemotePlayers, APlayerFarBehindCatchesUpUpToSixATickDownToTen)
{
    handle(TestPacket_spawnPlayer(2, "b", 0, 22, 0, 0, 0));
    NetworkPlayer* p = listed(2);
    ASSERT_NE(p, nullptr);
    struct Case {
        int queued, afterOneTick;
    };
    // One record, then more while 11 or more remain, six at most.
    for (Case c : {Case{1, 0}, Case{10, 9}, Case{11, 10}, Case{12, 10}, Case{16, 10}, Case{17, 11}, Case{40, 34}}) {
        MoveQueue_clear(&p->moves);
        for (int i = 0; i < c.queued; i++) {
            MoveRecord r{(float)i, 0, 0, 0, 0, 0, 1};
            MoveQueue_push(&p->moves, &r);
        }
        tickPlayers();
        EXPECT_EQ(p->moves.count, c.afterOneTick) << c.queued << " queued";
        EXPECT_FLOAT_EQ(p->e.x, (float)(c.queued - c.afterOneTick - 1)) << c.queued << " queued";
    }
}

TEST_F(RemotePlayers, AFloodOfMovesKeepsTheQueueBoundedAndEndsWhereTheServerSaid)
{
    handle(TestPacket_spawnPlayer(4, "c", 0, 22, 0, 0, 0));
    NetworkPlayer* p = listed(4);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 5000; i++) handle(TestPacket_move(4, 1, 0, 0));
    EXPECT_LE(p->moves.count, MOVE_QUEUE_CAPACITY);
    tickPlayers(200);
    EXPECT_EQ(p->moves.count, 0);
    EXPECT_FLOAT_EQ(p->e.x, 5000.0f / 32.0f);   // the newest records were kept
}

TEST_F(RemotePlayers, MovesForTheLocalPlayerUnknownIdsOrUnlistedSlotsAreIgnored)
{
    handle(TestPacket_spawnPlayer(5, "d", 0, 22, 0, 0, 0));
    NetworkPlayer* p = listed(5);
    ASSERT_NE(p, nullptr);
    int slot = (int)(p - client->players);
    for (const Bytes& b : {TestPacket_move(255, 1, 1, 1), TestPacket_move(6, 1, 1, 1), TestPacket_rotate(-1 & 255, 3, 3),
                           TestPacket_moveRotate(127, 1, 1, 1, 1, 1), TestPacket_despawnPlayer(9)})
        handle(b);
    EXPECT_EQ(p->moves.count, 0);
    EXPECT_EQ(client->activeCount, 1);

    // Unlisted (its entity was removed) but still present: it takes no moves,
    // and a pick made on it before is out of date.
    uint32_t removals = tables->removals;
    NetworkClient_unlistPlayer(client.get(), slot);
    EXPECT_EQ(tables->networkPlayerCount, 0);
    EXPECT_NE(tables->removals, removals);
    for (int i = 0; i < 100; i++) handle(TestPacket_move(5, 1, 0, 0));
    EXPECT_EQ(client->players[slot].moves.count, 0);
}

TEST_F(RemotePlayers, RespawningAnUnlistedIdKeepsTheOthersListed)
{
    handle(TestPacket_spawnPlayer(1, "one", 0, 22, 0, 0, 0));
    handle(TestPacket_spawnPlayer(2, "two", 0, 22, 0, 0, 0));
    NetworkClient_unlistAll(client.get());   // as a new level does: both stay present
    handle(TestPacket_spawnPlayer(3, "three", 0, 22, 0, 0, 0));
    handle(TestPacket_spawnPlayer(1, "one again", 0, 22, 0, 0, 0));
    ASSERT_EQ(client->activeCount, 2);
    EXPECT_STREQ(client->players[client->activeList[0]].name, "three");
    EXPECT_STREQ(client->players[client->activeList[1]].name, "one again");
    EXPECT_EQ(tables->networkPlayerCount, 2);

    // A listed id spawned again replaces its slot in the list.
    handle(TestPacket_spawnPlayer(3, "three again", 0, 22, 0, 0, 0));
    ASSERT_EQ(client->activeCount, 2);
    EXPECT_STREQ(client->players[client->activeList[0]].name, "one again");
    EXPECT_STREQ(client->players[client->activeList[1]].name, "three again");

    handle(TestPacket_despawnPlayer(1));
    ASSERT_EQ(client->activeCount, 1);
    EXPECT_EQ(listed(1), nullptr);
    EXPECT_EQ(tables->networkPlayers[0], &listed(3)->e);
}

TEST_F(RemotePlayers, EachIdHoldsOneSlotHoweverOftenItSpawnsOrIsRemoved)
{
    for (int round = 0; round < 3; round++) {
        for (int id = 0; id < 128; id++) handle(TestPacket_spawnPlayer(id, "p", id * 32, 22, 0, 0, 0));
        if (round == 1) NetworkClient_unlistAll(client.get());
    }
    EXPECT_EQ(client->activeCount, 128);
    int used = 0;
    for (const NetworkPlayer& p : client->players) used += p.present || p.listed;
    EXPECT_EQ(used, 128);

    // A player whose entity was removed is unlisted by its tick, keeping the others' order.
    listed(5)->e.removed = 1;
    listed(9)->e.removed = 1;
    tickPlayers();
    EXPECT_EQ(client->activeCount, 126);
    EXPECT_EQ(tables->networkPlayerCount, 126);
    EXPECT_EQ(listed(5), nullptr);
    EXPECT_EQ(client->players[client->activeList[5]].playerId, 6);
    EXPECT_EQ(client->players[client->activeList[8]].playerId, 10);
}

TEST_F(RemotePlayers, TheThirteenthIdRehashesAndTheListStillNamesEveryoneOnce)
{
    for (int id = 0; id < 12; id++) handle(TestPacket_spawnPlayer(id * 7, "p" + std::to_string(id * 7), 0, 22, 0, 0, 0));
    EXPECT_EQ(client->table.bucketCount, 16);
    handle(TestPacket_spawnPlayer(100, "p100", 0, 22, 0, 0, 0));
    EXPECT_EQ(client->table.bucketCount, 32);

    const char* names[NET_PLAYER_SLOTS];
    int n = NetworkClient_listNames(client.get(), names, NET_PLAYER_SLOTS);
    std::multiset<std::string> got(names, names + n);
    std::multiset<std::string> want;
    for (int id = 0; id < 12; id++) want.insert("p" + std::to_string(id * 7));
    want.insert("p100");
    EXPECT_EQ(got, want);
}

TEST(PlayerTable, ListingFollowsBucketsThenChainsFromTheHead)
{
    PlayerTable t;
    PlayerTable_clear(&t);
    // Bucket of an id: (id ^ id >> 4) & 15. 1 and 16 share bucket 1; 2 is in bucket 2.
    PlayerTable_put(&t, 2, 0);
    PlayerTable_put(&t, 1, 1);
    PlayerTable_put(&t, 16, 2);
    PlayerTable_put(&t, 16, 3);   // a new slot for a known id keeps its place
    int32_t ids[8];
    ASSERT_EQ(PlayerTable_list(&t, ids, 8), 3);
    EXPECT_EQ(ids[0], 16);   // pushed onto the head of bucket 1
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 2);
    EXPECT_EQ(PlayerTable_slotOf(&t, 16), 3);
    PlayerTable_remove(&t, 16);
    PlayerTable_remove(&t, 16);
    PlayerTable_remove(&t, 99);
    ASSERT_EQ(PlayerTable_list(&t, ids, 8), 2);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(t.idCount, 2);

    // All 128 ids fit: the buckets stop at 256.
    for (int id = 0; id < PLAYER_ID_COUNT; id++) PlayerTable_put(&t, id, id);
    EXPECT_EQ(t.bucketCount, 256);
    ASSERT_EQ(PlayerTable_list(&t, ids, 8), 8);
    int32_t all[PLAYER_ID_COUNT + 1];
    ASSERT_EQ(PlayerTable_list(&t, all, PLAYER_ID_COUNT + 1), PLAYER_ID_COUNT);
    std::sort(all, all + PLAYER_ID_COUNT);
    for (int id = 0; id < PLAYER_ID_COUNT; id++) EXPECT_EQ(all[id], id);
}

TEST(NetworkPlayerName, ColourCodesAreDroppedWithTheirCharacter)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    for (Case c : {Case{"Bob", "Bob"}, Case{"&eBob", "Bob"}, Case{"B&1o&&b", "Bob"}, Case{"Bob&", "Bob"}, Case{"&", ""}}) {
        char out[65];
        NetworkPlayer_displayName(c.name, out, sizeof out);
        EXPECT_STREQ(out, c.shown) << c.name;
    }
}

}  // namespace

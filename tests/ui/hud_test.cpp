// The HUD's numbers without drawing: hearts, bubbles, slots, chat lines and the player list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/chat.h"
#include "ui/hud.h"
#include "world/block.h"

// Calls the HUD's layout and chat functions with fixed numbers and checks what comes back through
// arrays, out-pointers and return values. The centre handed in is 213, half of a GUI 427 units
// wide. The chat tests each fill their own ChatHistory, so nothing carries over between them,
// while the slot test has to set up the global block table before it asks about ids.
TEST(HudHearts, ShakeAtLowHealthFollowsTheTick)
{
    HudHeart a[10], b[10], c[10];
    Hud_hearts(3, 3, 0, 17, 213, a);
    Hud_hearts(3, 3, 0, 17, 213, b);
    bool moved = false;
    for (int k = 0; k < 10; k++) {
        EXPECT_EQ(a[k].y, b[k].y);  // every frame of one tick alike
        EXPECT_TRUE(a[k].y == 208 || a[k].y == 209);
        moved |= a[k].y == 209;
        EXPECT_EQ(a[k].x, 213 - 91 + 8 * k);
    }
    EXPECT_TRUE(moved);
    Hud_hearts(5, 5, 0, 17, 213, c);
    for (int k = 0; k < 10; k++) EXPECT_EQ(c[k].y, 208);
    // Health 3: one full heart, one half heart, then empty.
    EXPECT_EQ(a[0].u, 52);
    // Heart k stands for health 2k + 1 and 2k + 2. With health 3, heart 0 (1 < 3) is full, heart 1
    // (3 == 3) is half and heart 2 (5 > 3) is empty.
    EXPECT_EQ(a[1].u, 61);
    EXPECT_EQ(a[2].u, 0);
}

TEST(HudHearts, FlashEveryThreeTicksWhileInvulnerable)
{
    struct Case {
        int invulnerable;
        bool flashing;
    } cases[] = {{20, false}, {18, false}, {17, true}, {15, true}, {14, false},
                 {11, true},  {10, true},  {9, false}, {3, false}};
    // The expected flashes fit an odd invulnerable / 3 with a floor of 10: 17 / 3 = 5 flashes, 14
    // / 3 = 4 does not, and 9 / 3 = 3 is odd but too low.
    for (const Case& c : cases) {
        HudHeart h[10];
        Hud_hearts(6, 9, c.invulnerable, 0, 213, h);
        EXPECT_EQ(h[0].backgroundU, c.flashing ? 25 : 16) << c.invulnerable;
        EXPECT_EQ(h[3].flashU, c.flashing ? 70 : 0) << c.invulnerable;  // lastHealth 9 > 7
        EXPECT_EQ(h[4].flashU, c.flashing ? 79 : 0) << c.invulnerable;  // lastHealth == 9
        EXPECT_EQ(h[5].flashU, 0);
    }
}

TEST(HudBubbles, CountsClampToTen)
{
    struct Case {
        int air, count, whole;
    } cases[] = {{300, 10, 10}, {299, 10, 10}, {31, 2, 1}, {2, 1, 0}, {0, 0, 0}, {-20, 0, 0}, {30000, 10, 10}};
    // One bubble is worth 30 air. Air 31 therefore needs a second bubble, but just one of the two
    // is whole.
    for (const Case& c : cases) {
        int n = -1, w = -1;
        Hud_bubbles(c.air, &n, &w);
        EXPECT_EQ(n, c.count) << c.air;
        EXPECT_EQ(w, c.whole) << c.air;
    }
}

TEST(HudSlots, OnlyIdsWithABlockType)
{
    BlockTypes_init();
    EXPECT_TRUE(Hud_slotShown(BLOCK_STONE));
    EXPECT_FALSE(Hud_slotShown(0));
    EXPECT_FALSE(Hud_slotShown(-1));
    EXPECT_FALSE(Hud_slotShown(200));  // no such block
    EXPECT_FALSE(Hud_slotShown(256));  // beyond the table
    EXPECT_FALSE(Hud_slotShown(-300));
}

TEST(ChatHistory, NewestFirstCutAndBounded)
{
    ChatHistory chat{};
    Chat_addLine(&chat, std::string(200, 'x').c_str());
    EXPECT_EQ(strlen(chat.lines[0].text), 95u);
    for (int i = 0; i < 50; i++) Chat_addLine(&chat, std::to_string(i).c_str());
    EXPECT_EQ(chat.count, 50);
    EXPECT_STREQ(chat.lines[0].text, "49");
    EXPECT_STREQ(chat.lines[49].text, "0");  // the 200-x line was pushed out
    Chat_tick(&chat);
    EXPECT_EQ(chat.lines[49].age, 1);
}

TEST(ChatHistory, VisibleLinesByAge)
{
    ChatHistory chat{};
    const int ages[12] = {250, 260, 270, 280, 290, 300, 310, 320, 330, 250, 30, 10};  // added oldest first
    for (int age : ages) {
        Chat_addLine(&chat, "line");
        chat.lines[0].age = age;
    }
    // Lines go in at index 0, so the ages read 10, 30, 250 from the newest, and 250 is already too
    // old.
    EXPECT_EQ(Chat_visibleLines(&chat, false), 2);  // 10, 30, then one 250 ticks old
    EXPECT_EQ(Chat_visibleLines(&chat, true), 12);
    for (int i = 0; i < 30; i++) Chat_addLine(&chat, "new");
    EXPECT_EQ(Chat_visibleLines(&chat, false), 10);
    EXPECT_EQ(Chat_visibleLines(&chat, true), 20);
}

TEST(HudPlayerList, TwoColumns)
{
    int left, edge, y;
    Hud_playerListCell(0, 213, &left, &edge, &y);
    EXPECT_EQ(left, 93);
    EXPECT_EQ(edge, 213);
    EXPECT_EQ(y, 56);
    // Cells run across before down: 3 % 2 = 1 picks the right column and 3 / 2 = 1 the second row,
    // 8 units below 56.
    Hud_playerListCell(3, 213, &left, &edge, &y);
    EXPECT_EQ(left, 213);
    EXPECT_EQ(edge, 333);
    EXPECT_EQ(y, 64);
}

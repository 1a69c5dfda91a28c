// The window callbacks' routing, the queue, the key pass with and without
// screens, and the hand.
#include "game/input.h"
#include "game/screen_control.h"
#include "game/tick.h"
#include "game_fixture.h"

#include <GLFW/glfw3.h>

namespace {

class Input : public GameLevel {};

// A screen that records what reaches it; it closes itself on keys listed in closeOn.
struct StubScreen {
    Screen screen;
    int keys[8];
    int keyCount;
    int clicks;
    int ticks;
    int closeOn;
};
// The callbacks ignore their Screen argument and write to this one record, so only one stub can be
// open at a time.
StubScreen stub;

void stubKey(Screen*, int character, int key)
{
    // A typed character is stored in preference to its key code. Past eight entries nothing is
    // stored and keyCount stays at 8.
    if (stub.keyCount < 8) stub.keys[stub.keyCount++] = character ? character : key;
    if (key && key == stub.closeOn) Game_closeScreen();
}
void stubClick(Screen*, int, int, int button)
{
    // Packs the count and the buttons into one sum: button 0 adds 1, button 2 adds 21.
    stub.clicks += 1 + button * 10;
}
void stubTick(Screen*)
{
    stub.ticks++;
}

Screen* openStub(bool passInput, int closeOn = -1)
{
    // Clears counters, callbacks and keyRepeats left by an earlier screen, so this has to come
    // before the fields are set.
    stub = StubScreen{};
    stub.screen.passInput = passInput;
    stub.screen.keyPressed = stubKey;
    stub.screen.mouseClicked = stubClick;
    stub.screen.tick = stubTick;
    stub.closeOn = closeOn;
    Game_openScreen(&stub.screen);
    return &stub.screen;
}

}  // namespace

TEST_F(Input, AFullQueueStillTakesEveryRelease)
{
    Input_onKey(GLFW_KEY_W, GLFW_PRESS);
    // More scrolls than the queue has room for, so it is full before the next press.
    for (int i = 0; i < 400; i++) Input_onScroll(1.0);
    Input_onKey(GLFW_KEY_X, GLFW_PRESS);  // dropped
    Input_onKey(GLFW_KEY_W, GLFW_RELEASE);
    Input_onKey(GLFW_KEY_W, GLFW_RELEASE);  // says nothing new
    Input_onMouseButton(0, GLFW_RELEASE);
    // The two entries past the capacity are W's first release and the mouse button's release.
    EXPECT_EQ(input().count, INPUT_QUEUE_CAPACITY + 2);
    tick();
    EXPECT_EQ(game.world.player.keys[PLAYER_KEY_FORWARD], 0) << "forward must not stay held";
}

TEST_F(Input, RepeatsReachOnlyAScreenThatTakesThem)
{
    // A screen that does not pass input gets keys straight from the window callbacks, so no tick
    // is needed before the checks.
    Screen* s = openStub(false);
    Input_onKey(GLFW_KEY_A, GLFW_PRESS);
    Input_onKey(GLFW_KEY_A, GLFW_REPEAT);
    Input_onKey(GLFW_KEY_A, GLFW_RELEASE);
    EXPECT_EQ(stub.keyCount, 1);
    s->keyRepeats = 1;  // the chat line
    Input_onKey(GLFW_KEY_A, GLFW_REPEAT);
    Input_onChar('q');
    Input_onChar(0x263A);  // past 127: dropped
    // The first press, the repeat now let through and 'q' make three; the check stops the test
    // here if keys[2] was not filled.
    ASSERT_EQ(stub.keyCount, 3);
    EXPECT_EQ(stub.keys[2], 'q');
    Input_onScroll(1.0);
    Input_onMouseButton(0, GLFW_PRESS);
    EXPECT_EQ(input().count, 0) << "a screen that takes the input queues nothing";

    Game_closeScreen();
    Input_onKey(GLFW_KEY_A, GLFW_REPEAT);
    EXPECT_EQ(input().count, 0) << "repeats never reach the game";
}

TEST_F(Input, AScreenThatTakesTheInputTicksAndHoldsBackClicks)
{
    openStub(false);
    // Put in the queue directly, since the window callback would hand the key to the screen. The
    // tick must throw it away: the queue ends empty and the rain stays off.
    Input_queue(INPUT_KEY, GLFW_KEY_F5, true);
    Input_setButtonHeld(1, true);
    // Dirt in hand and a floor block in the crosshair mean that a click getting through would show
    // as a count below 5.
    give(0, BLOCK_DIRT, 5);
    aimAt(8, kFloorTop, 8);
    tick();
    EXPECT_EQ(stub.ticks, 1);
    EXPECT_EQ(input().count, 0);
    EXPECT_FALSE(game.raining);
    // The tick sets the last click 10000 ticks ahead, far beyond the 20 ticks run below with the
    // button still held.
    EXPECT_EQ(editing().lastClickTick, game.tickCount + 10000);
    Game_closeScreen();
    for (int t = 0; t < 20; t++) tick();
    EXPECT_EQ(game.world.player.inventory.count[0], 5) << "held buttons wait after a screen closes";
}

// The click that closes a menu, still held as the game comes back, digs
// nothing: not a flower or TNT (which break on the first digging ticks) under
// the crosshair. Let go and pressed again with no screen, it digs as ever.
TEST_F(Input, APressThatBeganOnAScreenNeverDigs)
{
    for (bool passing : {false, true}) {
        SCOPED_TRACE(passing ? "a screen that passes input" : "the game menu");
        for (int id : {BLOCK_FLOWER_1, BLOCK_TNT}) {
            SCOPED_TRACE(id);
            // Each case digs its block in the end, so the next one needs a fresh level and input
            // state.
            reset();
            Level_setTileNotifyNone(&game.world.level, 8, kFloorTop + 1, 8, id);
            aimAt(8, kFloorTop + 1, 8);
            openStub(passing);
            // With a passing screen this callback would queue a click for the game, so that case
            // sets only the held state.
            if (!passing) Input_onMouseButton(0, GLFW_PRESS);  // the window's press over the menu
            Input_setButtonHeld(0, true);
            tick();
            Game_closeScreen();
            for (int t = 0; t < 40; t++) tick();
            EXPECT_EQ(tile(8, kFloorTop + 1, 8), id) << "the menu's click dug the block";
            EXPECT_EQ(game.world.entities.primedTntCount, 0);

            // The tick between letting go and pressing again lets the input step see the button
            // up, which ends the press begun on the screen.
            Input_setButtonHeld(0, false);
            tick();
            Input_setButtonHeld(0, true);
            // No click is queued here: the held state alone has to dig, and three ticks are enough
            // for blocks this weak.
            for (int t = 0; t < 3; t++) tick();
            EXPECT_EQ(tile(8, kFloorTop + 1, 8), 0) << "a new press with no screen must dig";
        }
    }
}

TEST_F(Input, APassingScreenGetsClicksAndKeysFirst)
{
    openStub(true, GLFW_KEY_F5);
    press(INPUT_MOUSE, 0);
    press(INPUT_MOUSE, 4);
    press(INPUT_KEY, GLFW_KEY_TAB);  // kept by the screen: no arrow
    press(INPUT_KEY, GLFW_KEY_3);    // number keys select with a screen open too
    tick();
    // Queue code 4 reaches the screen as button 2, hence 21 on top of the 1 for button 0.
    EXPECT_EQ(stub.clicks, 1 + 21);
    // Still the full starting count, as Tab never got to the game.
    EXPECT_EQ(game.world.player.arrows, 20);
    EXPECT_EQ(game.world.player.inventory.selected, 2);
    EXPECT_EQ(stub.ticks, 1);

    // The same event is first given to the screen, which closes itself in stubKey, and then
    // handled by the game, where F5 turns on the rain.
    press(INPUT_KEY, GLFW_KEY_F5);  // the screen closes on it, so the game sees it too
    tick();
    EXPECT_EQ(game.currentScreen, nullptr);
    EXPECT_TRUE(game.raining);
}

TEST_F(Input, MovementKeysFollowPressAndRelease)
{
    game.options.keyBindings[KEY_JUMP].key = GLFW_KEY_W;  // bound twice: both act
    press(INPUT_KEY, GLFW_KEY_W);
    press(INPUT_KEY, GLFW_KEY_D);
    tick();
    EXPECT_EQ(game.world.player.keys[PLAYER_KEY_FORWARD], 1);
    EXPECT_EQ(game.world.player.keys[PLAYER_KEY_JUMP], 1);
    EXPECT_EQ(game.world.player.keys[PLAYER_KEY_RIGHT], 1);
    // One release has to clear both actions bound to W, while D stays down because its own release
    // has not come.
    release(INPUT_KEY, GLFW_KEY_W);
    tick();
    EXPECT_EQ(game.world.player.keys[PLAYER_KEY_FORWARD], 0);
    EXPECT_EQ(game.world.player.keys[PLAYER_KEY_JUMP], 0);
    EXPECT_EQ(game.world.player.keys[PLAYER_KEY_RIGHT], 1);
}

TEST_F(Input, FogKeyStepsTheViewDistanceBothWays)
{
    // The setting runs from 0 to 3 and wraps at both ends: 3 steps to 0, and with shift 0 steps
    // back to 3.
    struct Case {
        int from;
        bool shift;
        int to;
    } cases[] = {{0, false, 1}, {3, false, 0}, {0, true, 3}, {2, true, 1}};
    for (const Case& c : cases) {
        game.options.viewDistance = c.from;
        // Shift is a held state outside the queue, so every row sets it, or the value from the row
        // before would stay.
        Input_setShiftHeld(c.shift);
        press(INPUT_KEY, game.options.keyBindings[KEY_TOGGLE_FOG].key);
        Game_tickInput();
        EXPECT_EQ(game.options.viewDistance, c.to);
    }
}

TEST_F(Input, ScrollAndNumberKeysChooseTheSlot)
{
    press(INPUT_SCROLL, +1);
    tick();
    EXPECT_EQ(game.world.player.inventory.selected, 8) << "up from the first slot wraps to the last";
    // Both steps are handled in one tick: slot 8 wraps to 0, then moves on to 1.
    press(INPUT_SCROLL, -1);
    press(INPUT_SCROLL, -1);
    tick();
    EXPECT_EQ(game.world.player.inventory.selected, 1);
    press(INPUT_KEY, GLFW_KEY_9);
    tick();
    EXPECT_EQ(game.world.player.inventory.selected, 8);
}

TEST_F(Input, TabFiresOnlyWithArrowsAndRoomForThem)
{
    press(INPUT_KEY, GLFW_KEY_TAB);
    tick();
    EXPECT_EQ(game.world.entities.arrowCount, 1);
    EXPECT_EQ(game.world.player.arrows, 19);
    EXPECT_EQ(game.world.entities.arrows[0].e.owner, &game.world.player.e);

    game.world.player.arrows = 0;
    press(INPUT_KEY, GLFW_KEY_TAB);
    tick();
    EXPECT_EQ(game.world.entities.arrowCount, 1);

    game.world.player.arrows = 5;
    // Only the count is raised, to make the arrow list look full. The shot must then fail without
    // costing the player an arrow.
    game.world.entities.arrowCount = ARROW_CAPACITY;
    press(INPUT_KEY, GLFW_KEY_TAB);
    tick();
    EXPECT_EQ(game.world.player.arrows, 5);
}

TEST_F(Input, AClickWithTheCursorFreeOnlyCapturesIt)
{
    // The fixture starts with the mouse grabbed, so it is freed first. A flower breaks at the
    // first dig, so even one stray digging tick would show.
    Input_freeMouse();
    Level_setTileNotifyNone(&game.world.level, 8, kFloorTop + 1, 8, BLOCK_FLOWER_1);
    aimAt(8, kFloorTop + 1, 8);
    press(INPUT_MOUSE, 0);
    tick();
    EXPECT_EQ(tile(8, kFloorTop + 1, 8), BLOCK_FLOWER_1);
    EXPECT_TRUE(input().mouseGrabbed);
}

TEST_F(Input, TheHandGoesDownForANewBlockAndComesBackUp)
{
    give(0, BLOCK_DIRT, 1);
    // Enough ticks for the hand to finish changing to dirt and come to rest at full height.
    for (int t = 0; t < 6; t++) Game_tickHand();
    ASSERT_EQ(editing().heldBlockShown, BLOCK_DIRT);
    ASSERT_FLOAT_EQ(editing().itemHeight, 1.0f) << "the hand is up with dirt in it";
    give(0, BLOCK_STONE, 1);
    float heights[6];
    for (float& h : heights) {
        Game_tickHand();
        h = editing().itemHeight;
    }
    // The height moves by at most 0.4 a tick and stops at its goal: 1.0, 0.6, 0.2, 0, then up
    // through 0.4 and 0.8 to 1.0.
    EXPECT_FLOAT_EQ(heights[0], 0.6f);
    EXPECT_FLOAT_EQ(heights[1], 0.2f);
    EXPECT_NEAR(heights[2], 0.0f, 1e-6f);
    EXPECT_EQ(editing().heldBlockShown, BLOCK_STONE);
    EXPECT_NEAR(heights[3], 0.4f, 1e-6f);
    EXPECT_FLOAT_EQ(heights[5], 1.0f);

    Game_clickMouse(0);  // a swing at nothing
    ASSERT_TRUE(editing().swinging);
    // A swing lasts eight ticks: it is still running after the seventh and ends on the next.
    for (int t = 0; t < 7; t++) Game_tickHand();
    EXPECT_TRUE(editing().swinging);
    Game_tickHand();
    EXPECT_FALSE(editing().swinging);
}

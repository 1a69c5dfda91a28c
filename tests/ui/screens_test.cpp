// Screens without a display: GUI space, buttons, each menu's open, act and
// close paths through recording hooks, the chat line and the block grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "entity/player.h"
#include "ui/block_select.h"
#include "ui/button.h"
#include "ui/chat_screen.h"
#include "ui/gui.h"
#include "ui/menus.h"
#include "ui/ui_hooks.h"
#include "world/block.h"

namespace {

// What the screens asked of the "game".
struct Calls {
    // Null both before any call and after a screen asks to go back to the game, so tests read it
    // together with openCount or set it to something else first.
    Screen* opened = nullptr;
    int openCount = 0;
    int closeCount = 0;
    // Starts at -1 because 0 is a real level size.
    int newLevel = -1;
    int saveCount = 0;
    std::vector<int> changed;
    int setKeyIndex = -1, setKeyCode = 0;
    std::vector<std::string> sent;
    std::vector<int> consumed;
    // An input rather than a record: the test sets it, and the hoveredPlayerName hook hands it to
    // the chat screen.
    const char* hovered = nullptr;
    // The options' state on the game's side. changeOption flips an entry and optionLabel prints
    // it, so a changed label proves that the screen asked for the text again after the change.
    int toggles[8] = {};
};
// At namespace scope so that the hooks, which are lambdas without captures, can reach it.
Calls calls;

void installRecordingHooks()
{
    // Both the record and the hook table start afresh, so neither counts nor a hook replaced by
    // one test reach the next.
    calls = Calls{};
    uiHooks = UiHooks{};
    uiHooks.openScreen = [](Screen* s) {
        calls.opened = s;
        calls.openCount++;
    };
    // Closing is counted apart from openScreen(nullptr). Screens use both ways back to the game,
    // and the tests tell them apart.
    uiHooks.closeScreen = [] { calls.closeCount++; };
    uiHooks.newLevel = [](int size) { calls.newLevel = size; };
    uiHooks.saveLevel = [] { calls.saveCount++; };
    uiHooks.optionLabel = [](int i, char* out, int size) {
        snprintf(out, (size_t)size, "Option %d: %d", i, calls.toggles[i]);
    };
    uiHooks.changeOption = [](int i) {
        calls.changed.push_back(i);
        calls.toggles[i] ^= 1;
    };
    uiHooks.keyLabel = [](int i, char* out, int size) { snprintf(out, (size_t)size, "Binding %d: K", i); };
    uiHooks.setKey = [](int i, int key) {
        calls.setKeyIndex = i;
        calls.setKeyCode = key;
    };
    // Just the build binding has a key, 66, which the block grid test presses to close the grid.
    uiHooks.boundKey = [](int i) { return i == KEY_BINDING_BUILD ? 66 : -1; };
    uiHooks.sendChat = [](const char* text) { calls.sent.push_back(text); };
    uiHooks.hoveredPlayerName = [] { return calls.hovered; };
    uiHooks.consumeKey = [](int key) { calls.consumed.push_back(key); };
}

// A click in the middle of a button.
void clickButton(Screen* s, const Button& b, int mouseButton = 0)
{
    // Goes through the screen's own handler, so the hit test and the enabled flag take part. The
    // handler must not be null, which rules out the error screen.
    s->mouseClicked(s, b.x + b.width / 2, b.y + b.height / 2, mouseButton);
}

// Installs the hooks before each TEST_F. The GUI space and button tests below call plain functions
// and do without it.
struct ScreensTest : ::testing::Test {
    void SetUp() override { installRecordingHooks(); }
};

}  // namespace

// The GUI is 240 units high and its width follows the window's shape, rounded down: 1920 * 240 /
// 1080 = 426.67 gives 426.
TEST(GuiSpace, WidthAndMouseMapping)
{
    EXPECT_EQ(Gui_width(854, 480), 427);
    EXPECT_EQ(Gui_width(1920, 1080), 426);
    EXPECT_EQ(Gui_width(1280, 720), 426);
    EXPECT_EQ(Gui_width(0, 0), 0);  // minimised: no width, no division
    EXPECT_EQ(Gui_width(854, 0), 0);
    struct Case {
        double cx, cy;
        int ww, wh, w, x, y;
    } cases[] = {
        {0, 0, 854, 480, 427, 0, 0},
        {853, 479, 854, 480, 427, 426, 239},
        {427, 240, 854, 480, 427, 213, 120},
        {1919, 1079, 1920, 1080, 426, 425, 239},
        {5, 5, 0, 0, 0, 0, 0},  // a minimised window maps everything to the origin
    };
    for (const Case& c : cases) {
        // Starting at -1 shows whether the outputs were written at all; the minimised case must
        // store zeros, not leave them alone.
        int x = -1, y = -1;
        // Each axis is scaled and then rounded down: 853 * 427 / 854 = 426.5 gives 426, so the
        // last pixel stays inside the GUI.
        Gui_mapMouse(c.cx, c.cy, c.ww, c.wh, c.w, &x, &y);
        EXPECT_EQ(x, c.x) << c.cx << "," << c.cy;
        EXPECT_EQ(y, c.y) << c.cx << "," << c.cy;
    }
}

TEST(Buttons, HitTestIsHalfOpenAndSkipsDisabled)
{
    Button b[3];
    Button_set(&b[0], 7, 10, 20, 200, 20, "A");
    Button_set(&b[1], 8, 10, 20, 200, 20, "under A");  // same place: the first enabled wins
    Button_set(&b[2], 9, 10, 44, 150, 20, "C");
    b[2].enabled = 0;
    // The result is the id given to Button_set, not the index in the array.
    EXPECT_EQ(Gui_buttonAt(b, 3, 10, 20), 7);
    // The last unit inside on each axis: 10 + 200 - 1 = 209 and 20 + 20 - 1 = 39.
    EXPECT_EQ(Gui_buttonAt(b, 3, 209, 39), 7);
    EXPECT_EQ(Gui_buttonAt(b, 3, 210, 30), -1);  // x + width is outside
    EXPECT_EQ(Gui_buttonAt(b, 3, 50, 40), -1);   // y + height is outside
    EXPECT_EQ(Gui_buttonAt(b, 3, 9, 30), -1);
    // A disabled button does not block the one beneath it: the search goes on and finds id 8 at
    // the same place.
    b[0].enabled = 0;
    EXPECT_EQ(Gui_buttonAt(b, 3, 50, 30), 8);
    EXPECT_EQ(Gui_buttonAt(b, 3, 50, 50), -1);  // disabled, though under the mouse
    // Passed as hovered, yet it gets the disabled look: disabled comes before hover. The rows are
    // 20 apart: 46 disabled, 66 normal, 86 hovered.
    EXPECT_EQ(Button_textureRow(&b[2], true), 46);
    EXPECT_EQ(Button_textColour(&b[2], true), 0xA0A0A0u);
    EXPECT_EQ(Button_textureRow(&b[1], true), 86);
    EXPECT_EQ(Button_textColour(&b[1], true), 0xFFFFA0u);
    EXPECT_EQ(Button_textureRow(&b[1], false), 66);
    EXPECT_EQ(Button_textColour(&b[1], false), 0xE0E0E0u);
    Button_set(&b[0], 0, 0, 0, 200, 20, std::string(100, 'x').c_str());
    EXPECT_EQ(strlen(b[0].text), 63u);
}

TEST_F(ScreensTest, GameMenuButtons)
{
    Screen* s = GameMenu_build(427, nullptr, false);
    GameMenuScreen* m = GameMenu_get();
    // 427 / 2 - 100 = 113 centres a button 200 wide. The rows are 30 apart, so button 4 is at 60 +
    // 4 * 30 = 180.
    EXPECT_EQ(m->buttons[0].x, 113);
    EXPECT_EQ(m->buttons[0].y, 60);
    EXPECT_EQ(m->buttons[4].y, 180);
    EXPECT_TRUE(m->buttons[GAME_MENU_NEW_LEVEL].enabled);
    EXPECT_TRUE(m->buttons[GAME_MENU_SAVE].enabled);
    EXPECT_FALSE(m->buttons[GAME_MENU_LOAD].enabled);

    clickButton(s, m->buttons[GAME_MENU_LOAD]);  // greyed: nothing
    EXPECT_EQ(calls.openCount, 0);
    EXPECT_EQ(calls.closeCount, 0);
    clickButton(s, m->buttons[GAME_MENU_SAVE]);  // saves, back to the game
    EXPECT_EQ(calls.saveCount, 1);
    EXPECT_EQ(calls.closeCount, 1);
    // Cleared so that the Back click further down can be checked against 1.
    calls.closeCount = 0;
    clickButton(s, m->buttons[GAME_MENU_OPTIONS], 1);  // right button: nothing
    EXPECT_EQ(calls.openCount, 0);
    clickButton(s, m->buttons[GAME_MENU_OPTIONS]);
    EXPECT_EQ(calls.opened, &OptionsScreen_get()->screen);
    EXPECT_EQ(OptionsScreen_get()->parent, s);
    // The hook merely records the request to open Options, so this menu is still there to be
    // clicked.
    clickButton(s, m->buttons[GAME_MENU_NEW_LEVEL]);
    EXPECT_EQ(calls.opened, &NewLevelScreen_get()->screen);
    EXPECT_EQ(NewLevelScreen_get()->parent, s);
    clickButton(s, m->buttons[GAME_MENU_BACK]);
    EXPECT_EQ(calls.closeCount, 1);
    // keyPressed takes the typed character first and the key code second; 0 stands for no
    // character.
    s->keyPressed(s, 0, KEY_ESCAPE);
    EXPECT_EQ(calls.closeCount, 2);

    // In multiplayer a new level cannot be made, nor a level saved.
    s = GameMenu_build(427, nullptr, true);
    // saveCount is left alone, so it must still be the 1 from the single-player save. m stays
    // valid because the menu is rebuilt in the same object.
    calls.openCount = 0;
    clickButton(s, m->buttons[GAME_MENU_NEW_LEVEL]);
    clickButton(s, m->buttons[GAME_MENU_SAVE]);
    EXPECT_EQ(calls.openCount, 0);
    EXPECT_EQ(calls.saveCount, 1);
}

TEST_F(ScreensTest, NewLevelSizesAndCancel)
{
    Screen* parent = GameMenu_build(427, nullptr, false);
    for (int size = 0; size < 3; size++) {
        Screen* s = NewLevelScreen_build(427, nullptr, parent);
        // Put to a non-null screen first, so that finding null afterwards proves
        // openScreen(nullptr) was called.
        calls.opened = parent;
        clickButton(s, NewLevelScreen_get()->buttons[size]);
        EXPECT_EQ(calls.newLevel, size);
        EXPECT_EQ(calls.opened, nullptr);  // back to the game
    }
    Screen* s = NewLevelScreen_build(427, nullptr, parent);
    // The loop left 2 here; with -1 back in place, a level made by Cancel would show.
    calls.newLevel = -1;
    clickButton(s, NewLevelScreen_get()->buttons[NEW_LEVEL_CANCEL]);
    EXPECT_EQ(calls.newLevel, -1);
    EXPECT_EQ(calls.opened, parent);
}

TEST_F(ScreensTest, OptionsChangeRelabelAndLeave)
{
    Screen* parent = GameMenu_build(427, nullptr, false);
    Screen* s = OptionsScreen_build(427, nullptr, parent);
    OptionsScreen* o = OptionsScreen_get();
    // Two columns 150 wide with a gap of 10 around the middle: from 58 to 208 and from 218 to 368.
    EXPECT_EQ(o->buttons[0].x, 427 / 2 - 155);
    EXPECT_EQ(o->buttons[1].x, 427 / 2 + 5);
    // Options fill the rows left to right, so button 7 is in row 7 / 2 = 3, at 40 + 3 * 24 = 112.
    EXPECT_EQ(o->buttons[7].y, 40 + 3 * 24);
    EXPECT_EQ(o->buttons[0].width, 150);
    EXPECT_STREQ(o->buttons[3].text, "Option 3: 0");
    // One click makes two hook calls in a fixed order: changeOption flips the value, then
    // optionLabel is read again. The other way round, the button would still show 0.
    clickButton(s, o->buttons[3]);
    EXPECT_EQ(calls.changed, std::vector<int>{3});
    EXPECT_STREQ(o->buttons[3].text, "Option 3: 1");
    // The two buttons after the options share their array, so their indexes start at OPTIONS_ROWS.
    clickButton(s, o->buttons[OPTIONS_ROWS]);  // "Controls..."
    EXPECT_EQ(calls.opened, &ControlsScreen_get()->screen);
    EXPECT_EQ(ControlsScreen_get()->parent, s);
    clickButton(s, o->buttons[OPTIONS_ROWS + 1]);  // "Done"
    EXPECT_EQ(calls.opened, parent);
}

TEST_F(ScreensTest, ControlsBindAKeyIncludingEscape)
{
    Screen* options = OptionsScreen_build(427, nullptr, nullptr);
    Screen* s = ControlsScreen_build(427, nullptr, options);
    ControlsScreen* c = ControlsScreen_get();
    EXPECT_EQ(c->buttons[CONTROLS_ROWS].y, 40 + 168);
    // The first click just arms the row: changing holds its index and the label gets markers. The
    // next key code is then bound to it.
    clickButton(s, c->buttons[5]);
    EXPECT_EQ(c->changing, 5);
    EXPECT_STREQ(c->buttons[5].text, "> Binding 5: K <");
    s->keyPressed(s, 'x', 0);  // a typed character is not a key
    EXPECT_EQ(c->changing, 5);
    s->keyPressed(s, 0, KEY_ESCAPE);  // bound like any other key, the screen stays
    EXPECT_EQ(calls.setKeyIndex, 5);
    EXPECT_EQ(calls.setKeyCode, KEY_ESCAPE);
    EXPECT_EQ(calls.closeCount, 0);
    // -1 means that no row waits for a key. This is what gives Escape its usual meaning again in
    // the next press.
    EXPECT_EQ(c->changing, -1);
    EXPECT_STREQ(c->buttons[5].text, "Binding 5: K");
    s->keyPressed(s, 0, KEY_ESCAPE);  // now Escape returns to the game
    EXPECT_EQ(calls.closeCount, 1);
    clickButton(s, c->buttons[CONTROLS_ROWS]);
    EXPECT_EQ(calls.opened, options);
}

TEST_F(ScreensTest, ControlsMarkerIsCutTo63Characters)
{
    // Replaces the hook for this test alone; SetUp puts the usual one back. The label is longer
    // than a button's text can hold.
    uiHooks.keyLabel = [](int, char* out, int size) {
        snprintf(out, (size_t)size, "%s", std::string(70, 'k').c_str());
    };
    Screen* s = ControlsScreen_build(427, nullptr, nullptr);
    clickButton(s, ControlsScreen_get()->buttons[0]);
    // The markers count towards the 63 characters. The front one survives and the end of the long
    // label is what gets cut.
    EXPECT_EQ(strlen(ControlsScreen_get()->buttons[0].text), 63u);
    EXPECT_EQ(strncmp(ControlsScreen_get()->buttons[0].text, "> kkk", 5), 0);
}

TEST_F(ScreensTest, ErrorScreenCannotBeLeft)
{
    Screen* s = ErrorScreen_build(427, nullptr, std::string(100, 't').c_str(), "text");
    EXPECT_EQ(strlen(ErrorScreen_get()->title), 79u);
    s->keyPressed(s, 0, KEY_ESCAPE);
    EXPECT_EQ(calls.closeCount, 0);
    // This screen has no click handler at all, so code that passes clicks on must test the pointer
    // before calling it.
    EXPECT_EQ(s->mouseClicked, nullptr);
}

TEST_F(ScreensTest, GameOverOpensNewLevelOnlyInSinglePlayer)
{
    int32_t score = 12;
    Screen* s = GameOver_build(427, nullptr, &score, false);
    GameOverScreen* g = GameOver_get();
    EXPECT_EQ(g->buttons[0].y, 60 + 72);
    // The second button is shown but greyed, so being visible and being enabled are separate
    // flags.
    EXPECT_TRUE(g->buttons[1].visible);
    EXPECT_FALSE(g->buttons[1].enabled);
    clickButton(s, g->buttons[0]);
    EXPECT_EQ(calls.opened, &NewLevelScreen_get()->screen);
    EXPECT_EQ(NewLevelScreen_get()->parent, s);
    s->keyPressed(s, 0, KEY_ESCAPE);  // tries to close; the game reopens it while dead
    EXPECT_EQ(calls.closeCount, 1);

    // In multiplayer the same button must do nothing, as a client cannot make a level.
    s = GameOver_build(427, nullptr, &score, true);
    calls.openCount = 0;
    clickButton(s, g->buttons[0]);
    EXPECT_EQ(calls.openCount, 0);
}

TEST_F(ScreensTest, RelayoutKeepsState)
{
    Screen* s = ControlsScreen_build(427, nullptr, nullptr);
    // Arms row 2 first, so that there is state a new layout could lose.
    clickButton(s, ControlsScreen_get()->buttons[2]);
    Screen_relayout(s, 0);  // minimised: nothing moves
    EXPECT_EQ(s->width, 427);
    Screen_relayout(s, 569);  // 1280 x 540
    EXPECT_EQ(s->width, 569);
    // 569 / 2 = 284, so the left column moves to 129 and the wide button below to 184. Positions
    // are worked out again while changing and the marked label stay.
    EXPECT_EQ(ControlsScreen_get()->buttons[0].x, 569 / 2 - 155);
    EXPECT_EQ(ControlsScreen_get()->buttons[CONTROLS_ROWS].x, 569 / 2 - 100);
    EXPECT_EQ(ControlsScreen_get()->changing, 2);
    EXPECT_EQ(strncmp(ControlsScreen_get()->buttons[2].text, "> ", 2), 0);
}

TEST_F(ScreensTest, ChatLimitsByNameLength)
{
    struct Case {
        int nameLength, limit;
    } cases[] = {{0, 62}, {9, 53}, {20, 42}, {62, 0}, {63, 0}};
    // Name and text share 62 characters: a name of 9 leaves 53. A name of 63 would leave -1, which
    // must become 0.
    for (const Case& c : cases) {
        std::string name(c.nameLength, 'n');
        ChatScreen_build(427, nullptr, name.c_str());
        ChatScreen* chat = ChatScreen_get();
        // 80 is more than the largest limit, so in each case the limit stops the typing and not
        // the loop.
        for (int i = 0; i < 80; i++) ChatScreen_type(chat, 'a');
        EXPECT_EQ(chat->length, c.limit) << "name of " << c.nameLength;
        EXPECT_EQ((int)strlen(chat->text), c.limit);
    }
}

TEST_F(ScreensTest, ChatTypingBackspaceAndSend)
{
    Screen* s = ChatScreen_build(427, nullptr, "anonymous");
    ChatScreen* chat = ChatScreen_get();
    s->keyPressed(s, 0, KEY_BACKSPACE);  // nothing to delete: the text stays empty
    EXPECT_EQ(chat->length, 0);
    EXPECT_EQ(chat->text[0], 0);
    // Characters that may not be typed. They are held as int so that 200 and 255 arrive as
    // positive codes, which a signed char would turn negative.
    for (int c : {(int)'&', 200, 255, 127, (int)'~', (int)'`', (int)'^'}) s->keyPressed(s, c, 0);
    EXPECT_EQ(chat->length, 0) << chat->text;
    // 46 characters, within the 53 that the nine letters of "anonymous" leave, so nothing here is
    // lost to the limit.
    const char* typed = " hi, \"all\" @you; 5% [x]{y}<z>\\|$#*!?()=+/':-_ ";
    for (const char* p = typed; *p; p++) s->keyPressed(s, *p, 0);
    EXPECT_STREQ(chat->text, typed);
    s->keyPressed(s, 0, KEY_BACKSPACE);
    EXPECT_EQ(chat->length, (int)strlen(typed) - 1);
    // Room for the longest line: "> ", 62 characters, the cursor and the final zero make 66.
    char line[80];
    chat->counter = 0;
    ChatScreen_line(chat, line, sizeof line);
    EXPECT_EQ(std::string(line), std::string("> ") + chat->text + "_");
    // The cursor blinks with the counter: shown at 0, hidden at 6.
    chat->counter = 6;
    ChatScreen_line(chat, line, sizeof line);
    EXPECT_EQ(std::string(line), std::string("> ") + chat->text);
    s->keyPressed(s, 0, KEY_ENTER);
    ASSERT_EQ(calls.sent.size(), 1u);
    // The backspace took the trailing space, and sending removed the leading one.
    EXPECT_EQ(calls.sent[0], "hi, \"all\" @you; 5% [x]{y}<z>\\|$#*!?()=+/':-_");
    EXPECT_EQ(calls.closeCount, 1);

    // Building the screen again empties the text, so the five spaces are all that Enter finds.
    s = ChatScreen_build(427, nullptr, "anonymous");
    for (int i = 0; i < 5; i++) s->keyPressed(s, ' ', 0);
    s->keyPressed(s, 0, KEY_ENTER);  // only spaces: closes without sending
    EXPECT_EQ(calls.sent.size(), 1u);
    EXPECT_EQ(calls.closeCount, 2);
}

TEST_F(ScreensTest, ChatClickAppendsTheHoveredNameFiltered)
{
    Screen* s = ChatScreen_build(427, nullptr, std::string(50, 'n').c_str());  // limit 12
    ChatScreen* chat = ChatScreen_get();
    calls.hovered = nullptr;
    s->mouseClicked(s, 0, 0, 0);
    EXPECT_EQ(chat->length, 0);
    for (char c : std::string("hey")) ChatScreen_type(chat, c);
    // The \n also ends the \xA9 escape; without it the b that follows would be read as a hex
    // digit.
    calls.hovered = "Bo&b\xC3\xA9\nby_long_name";  // a server's name: only allowed characters go in
    s->mouseClicked(s, 0, 0, 0);
    // "&", the two bytes of the accented letter and the line break are dropped. "hey", an added
    // space and eight characters of the name fill the limit of 12.
    EXPECT_STREQ(chat->text, "hey Bobby_lo");
    EXPECT_EQ(chat->length, 12);
}

TEST_F(ScreensTest, BlockGridCellsAndSwap)
{
    const int w = 427;
    int cx, cy;
    BlockSelect_cellCentre(w, 0, &cx, &cy);
    EXPECT_EQ(cx, 213);
    EXPECT_EQ(cy, 120);
    struct Case {
        int x, y, cell;
    } cases[] = {
        {213 - 111, 120 - 69, 0},
        {213 - 87, 120 - 45, 0},  // both corners are inside
        {213 - 112, 120 - 60, -1},
        {213 - 100, 120 - 70, -1},                    // just outside
        {213 - 86, 120 - 60, 1},                      // cells touch: one unit right is the next one
        {213 + 24 * 8 - 100, 120 + 24 * 4 - 50, -1},  // past the 42nd cell
        {213 + 24 * 5 - 100, 120 + 24 * 4 - 50, 41},  // the last cell
    };
    // Cell 0 covers x 102 to 126 and y 51 to 75, edges included, so a shared edge goes to the
    // lower cell. With nine cells to a row, column 5 of row 4 is 4 * 9 + 5 = 41, and column 8
    // would be 44, which does not exist.
    for (const Case& c : cases) EXPECT_EQ(BlockSelect_cellAt(w, c.x, c.y), c.cell) << c.x << "," << c.y;

    Inventory inv;
    Inventory_init(&inv);
    inv.slots[3] = selectableBlocks[4];
    inv.slots[0] = BLOCK_TNT;
    inv.selected = 0;
    // Swapping keeps the block from being in two slots at once and keeps the replaced TNT.
    BlockSelect_choose(&inv, 4);  // held in slot 3: the two slots swap
    EXPECT_EQ(inv.slots[0], selectableBlocks[4]);
    EXPECT_EQ(inv.slots[3], BLOCK_TNT);
    inv.count[0] = 7;
    BlockSelect_choose(&inv, 1);  // held nowhere: the selected slot takes it, count unchanged
    EXPECT_EQ(inv.slots[0], selectableBlocks[1]);
    EXPECT_EQ(inv.count[0], 7);
    inv.selected = 42;  // out of range (a bad level file): nothing is written
    BlockSelect_choose(&inv, 2);
    EXPECT_EQ(inv.slots[0], selectableBlocks[1]);

    // Back in range, since the screen writes the clicked block to the selected slot.
    inv.selected = 2;
    Screen* s = BlockSelect_build(w, nullptr, &inv);
    EXPECT_TRUE(s->passInput);
    s->mouseClicked(s, 213 - 100, 120 - 60, 1);  // right button: nothing
    EXPECT_EQ(calls.openCount, 0);
    s->mouseClicked(s, 213 - 100, 120 - 60, 0);
    EXPECT_EQ(inv.slots[2], selectableBlocks[0]);
    EXPECT_EQ(calls.opened, nullptr);
    // opened was null from the start, so the count is what proves that the choice left the screen.
    EXPECT_EQ(calls.openCount, 1);
}

TEST_F(ScreensTest, BlockGridClosesOnItsKeyAndConsumesIt)
{
    Inventory inv;
    Inventory_init(&inv);
    Screen* s = BlockSelect_build(427, nullptr, &inv);
    s->keyPressed(s, 0, 87);  // walking keys pass through
    EXPECT_EQ(calls.closeCount, 0);
    s->keyPressed(s, 0, 66);
    EXPECT_EQ(calls.closeCount, 1);
    s->keyPressed(s, 0, KEY_ESCAPE);
    EXPECT_EQ(calls.closeCount, 2);
    // The key that closes the grid is consumed, while 87 is not. The grid lets input through, so
    // the closing press could otherwise reach the game as well.
    EXPECT_EQ(calls.consumed, (std::vector<int>{66, KEY_ESCAPE}));
}

// Laid out without a window for narrow, usual and wide GUI widths, every
// menu's visible buttons lie inside the GUI, centred, and none covers another.
TEST_F(ScreensTest, EveryMenuFitsCentredAtEachWidth)
{
    struct Menu {
        const char* name;
        // A plain function pointer, which lambdas convert to as long as they capture nothing. It
        // evens out the menus' different build arguments.
        Screen* (*build)(int width);
        // Taken before the menu is built, which works because each menu keeps its buttons in one
        // object that building fills in again.
        const Button* buttons;
        int count;
    };
    // Static so that the game over lambda can name it without a capture.
    static const int32_t score = 0;
    const Menu menus[] = {
        {"game menu", [](int w) { return GameMenu_build(w, nullptr, false); }, GameMenu_get()->buttons, 5},
        {"new level", [](int w) { return NewLevelScreen_build(w, nullptr, nullptr); }, NewLevelScreen_get()->buttons,
         4},
        {"options", [](int w) { return OptionsScreen_build(w, nullptr, nullptr); }, OptionsScreen_get()->buttons,
         OPTIONS_ROWS + 2},
        {"controls", [](int w) { return ControlsScreen_build(w, nullptr, nullptr); }, ControlsScreen_get()->buttons,
         CONTROLS_ROWS + 1},
        {"game over", [](int w) { return GameOver_build(w, nullptr, &score, false); }, GameOver_get()->buttons, 2},
    };
    for (const Menu& m : menus) {
        for (int w : {320, 427, 569}) {
            m.build(w);
            // Starts as an inverted span, so the first visible button sets both ends.
            int left = w, right = 0;
            for (int i = 0; i < m.count; i++) {
                const Button& b = m.buttons[i];
                if (!b.visible) continue;
                EXPECT_GE(b.x, 0) << m.name << " " << w << " button " << i;
                EXPECT_LE(b.x + b.width, w) << m.name << " " << w << " button " << i;
                EXPECT_GE(b.y, 0) << m.name << " " << w << " button " << i;
                EXPECT_LE(b.y + b.height, GUI_HEIGHT) << m.name << " " << w << " button " << i;
                left = std::min(left, b.x);
                right = std::max(right, b.x + b.width);
                // Looks back at earlier buttons only, so each pair is compared once.
                for (int j = 0; j < i; j++) {
                    const Button& o = m.buttons[j];
                    if (!o.visible) continue;
                    // Touching edges count as apart, matching the half-open hit test.
                    bool apart = b.x + b.width <= o.x || o.x + o.width <= b.x || b.y + b.height <= o.y ||
                                 o.y + o.height <= b.y;
                    EXPECT_TRUE(apart) << m.name << " " << w << " buttons " << j << " and " << i;
                }
            }
            // left + right equals w when centred. An odd width may be off by one: at 427 the game
            // menu spans 113 to 313, a sum of 426.
            EXPECT_LE(std::abs((left + right) - w), 1) << m.name << " " << w;
        }
    }
}

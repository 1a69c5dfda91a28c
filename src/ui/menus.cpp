// The menu screens. A handler that opens, closes or replaces a screen, or
// starts a new level, returns at once: the record may have been rebuilt.
#include "ui/menus.h"

#include <cstdio>
#include <cstring>

#include "render/gui_draw.h"
#include "ui/gui.h"
#include "ui/ui_hooks.h"

// Builds, lays out and runs the menu pages, each kept in one static record that its build function
// fills in again. A build function sets the handlers after Screen_init, then the buttons, and
// finally calls the page's layout, which can also run on its own for a new width. Clicks become
// button ids through Gui_buttonAt, and the game's side is reached through uiHooks, whose entries
// are tested for null before use. The handlers cast the Screen back to its record, so the screen
// must stay the first member.
static GameMenuScreen gameMenu;
static NewLevelScreen newLevel;
static OptionsScreen options;
static ControlsScreen controls;
static ErrorScreen errorScreen;
static GameOverScreen gameOver;

// With a GUI height of 240 these are 60 and 40, the y of the first button row on the pages that
// use them.
static const int kH4 = GUI_HEIGHT / 4;
static const int kH6 = GUI_HEIGHT / 6;

GameMenuScreen* GameMenu_get()
{
    return &gameMenu;
}
NewLevelScreen* NewLevelScreen_get()
{
    return &newLevel;
}
OptionsScreen* OptionsScreen_get()
{
    return &options;
}
ControlsScreen* ControlsScreen_get()
{
    return &controls;
}
ErrorScreen* ErrorScreen_get()
{
    return &errorScreen;
}
GameOverScreen* GameOver_get()
{
    return &gameOver;
}

static void menuBackground(int w)
{
    Gui_fillGradient(0, 0, w, GUI_HEIGHT, 0x60050500, 0xA0303060);
}

// Moves a column of buttons to x = w/2 + dx (dx per button).
static void placeAt(Button* b, int x, int y)
{
    b->x = x;
    b->y = y;
}

// A failed save, said in red on the menus where the player looks.
static void drawProblem(Screen* s, const char* (*problem)(), int y)
{
    // The hook is asked on every draw, so the message appears and goes with its answer. A missing
    // hook or a null text draws nothing.
    const char* text = problem ? problem() : nullptr;
    if (text) Gui_drawCentredString(s, text, s->width / 2, y, 0xFF4040);
}

// Game menu

static void gameMenuLayout(Screen* s, int w)
{
    GameMenuScreen* m = (GameMenuScreen*)s;
    // The rows are at y 60, 84, 108 and 132, and the last at 180, set apart from the others.
    // Starting 100 left of the middle centres the 200-wide buttons.
    const int ys[5] = {kH4, kH4 + 24, kH4 + 48, kH4 + 72, kH4 + 120};
    for (int i = 0; i < 5; i++) placeAt(&m->buttons[i], w / 2 - 100, ys[i]);
}

static void gameMenuRender(Screen* s, int mx, int my)
{
    GameMenuScreen* m = (GameMenuScreen*)s;
    menuBackground(s->width);
    Gui_drawCentredString(s, "Game menu", s->width / 2, 40, 0xFFFFFF);
    Gui_drawButtons(s, m->buttons, 5, mx, my);
    drawProblem(s, uiHooks.levelSaveProblem, 24);  // above the title, clear of the HUD
}

static void gameMenuClick(Screen* s, int mx, int my, int button)
{
    if (button != 0) return;
    GameMenuScreen* m = (GameMenuScreen*)s;
    // A click beside the buttons or on a disabled one gives no id from this menu and falls through
    // to the default.
    switch (Gui_buttonAt(m->buttons, 5, mx, my)) {
    // This menu passes itself as the parent, which is how the next page finds its way back here.
    case GAME_MENU_OPTIONS: UiHooks_openScreen(OptionsScreen_build(s->width, s->font, s)); return;
    case GAME_MENU_NEW_LEVEL: UiHooks_openScreen(NewLevelScreen_build(s->width, s->font, s)); return;
    case GAME_MENU_SAVE:
        // Back to the game, where the chat history tells how the save went.
        if (uiHooks.saveLevel) uiHooks.saveLevel();
        UiHooks_closeScreen();
        return;
    case GAME_MENU_BACK: UiHooks_closeScreen(); return;
    default: return;
    }
}

Screen* GameMenu_build(int width, Font* font, bool multiplayer)
{
    GameMenuScreen* m = &gameMenu;
    Screen_init(&m->screen, width, font);
    m->screen.render = gameMenuRender;
    m->screen.mouseClicked = gameMenuClick;
    m->screen.layout = gameMenuLayout;
    const char* labels[5] = {"Options...", "Generate new level...", "Save level..", "Load level..", "Back to game"};
    // The id equals the index, so the order of the labels must match the GAME_MENU values, which
    // serve both as ids in the click handler and as indexes below. The position 0, 0 is replaced
    // by the layout call at the end.
    for (int i = 0; i < 5; i++) Button_set(&m->buttons[i], i, 0, 0, 200, 20, labels[i]);
    if (multiplayer) m->buttons[GAME_MENU_NEW_LEVEL].enabled = 0;
    // Saving needs a local game and a save hook. The hook is looked at when the menu is built, so
    // one set later shows only after the next build.
    m->buttons[GAME_MENU_SAVE].enabled = !multiplayer && uiHooks.saveLevel != nullptr;
    m->buttons[GAME_MENU_LOAD].enabled = 0;
    gameMenuLayout(&m->screen, width);
    return &m->screen;
}

// New level

static void newLevelLayout(Screen* s, int w)
{
    NewLevelScreen* m = (NewLevelScreen*)s;
    // The rows are at y 60, 84 and 108, with Cancel at 180, level with the last button of the game
    // menu.
    const int ys[4] = {kH4, kH4 + 24, kH4 + 48, kH4 + 120};
    for (int i = 0; i < 4; i++) placeAt(&m->buttons[i], w / 2 - 100, ys[i]);
}

static void newLevelRender(Screen* s, int mx, int my)
{
    NewLevelScreen* m = (NewLevelScreen*)s;
    menuBackground(s->width);
    Gui_drawCentredString(s, "Generate new level", s->width / 2, 40, 0xFFFFFF);
    Gui_drawButtons(s, m->buttons, 4, mx, my);
}

static void newLevelClick(Screen* s, int mx, int my, int button)
{
    if (button != 0) return;
    NewLevelScreen* m = (NewLevelScreen*)s;
    int id = Gui_buttonAt(m->buttons, 4, mx, my);
    if (id == NEW_LEVEL_CANCEL) {
        // The stored parent is shown as it stands; it is not built again here, so its buttons keep
        // the state they had.
        UiHooks_openScreen(m->parent);
    } else if (id >= 0 && id <= 2) {
        // Ids 0 to 2 are both the button's index and the size passed to the hook, so the first
        // three labels must keep their order. Neither m nor s is read after the hook has run.
        if (uiHooks.newLevel) uiHooks.newLevel(id);
        UiHooks_openScreen(nullptr);
    }
}

Screen* NewLevelScreen_build(int width, Font* font, Screen* parent)
{
    NewLevelScreen* m = &newLevel;
    Screen_init(&m->screen, width, font);
    m->screen.render = newLevelRender;
    m->screen.mouseClicked = newLevelClick;
    m->screen.layout = newLevelLayout;
    // Only the pointer is kept, so the parent must outlive this page; the callers here pass their
    // static records.
    m->parent = parent;
    const char* labels[4] = {"Small", "Normal", "Huge", "Cancel"};
    for (int i = 0; i < 4; i++) Button_set(&m->buttons[i], i, 0, 0, 200, 20, labels[i]);
    newLevelLayout(&m->screen, width);
    return &m->screen;
}

// Options

// Two columns of 150-wide buttons, four or five rows.
static void placeInGrid(Button* b, int i, int w)
{
    // The columns start at w/2 - 155 and w/2 + 5, leaving a gap of 10 around the middle. Button 3
    // is in column 1 of row 1, at (w/2 + 5, 64).
    placeAt(b, w / 2 - 155 + (i % 2) * 160, kH6 + (i / 2) * 24);
}

static void optionsLabels(OptionsScreen* m)
{
    for (int i = 0; i < OPTIONS_ROWS; i++) {
        // The label starts empty, so a missing hook leaves the button blank instead of showing
        // stale bytes.
        char label[64] = "";
        if (uiHooks.optionLabel) uiHooks.optionLabel(i, label, sizeof label);
        Button_setText(&m->buttons[i], label);
    }
}

static void optionsLayout(Screen* s, int w)
{
    OptionsScreen* m = (OptionsScreen*)s;
    for (int i = 0; i < OPTIONS_ROWS; i++) placeInGrid(&m->buttons[i], i, w);
    // This button ends at y 192 and the next one starts at 208, which leaves room for the problem
    // text drawn at 196.
    placeAt(&m->buttons[OPTIONS_ROWS], w / 2 - 100, kH6 + 132);
    placeAt(&m->buttons[OPTIONS_ROWS + 1], w / 2 - 100, kH6 + 168);
}

static void optionsRender(Screen* s, int mx, int my)
{
    OptionsScreen* m = (OptionsScreen*)s;
    menuBackground(s->width);
    Gui_drawCentredString(s, "Options", s->width / 2, 20, 0xFFFFFF);
    Gui_drawButtons(s, m->buttons, OPTIONS_ROWS + 2, mx, my);
    drawProblem(s, uiHooks.optionsSaveProblem, kH6 + 156);  // between "Controls..." and "Done"
}

static void optionsClick(Screen* s, int mx, int my, int button)
{
    if (button != 0) return;
    OptionsScreen* m = (OptionsScreen*)s;
    int id = Gui_buttonAt(m->buttons, OPTIONS_ROWS + 2, mx, my);
    if (id >= 0 && id < OPTIONS_ROWS) {
        if (uiHooks.changeOption) uiHooks.changeOption(id);
        // All labels are asked for again after a change, so the page shows what the hook reports
        // and keeps no option values of its own.
        optionsLabels(m);
    } else if (id == OPTIONS_CONTROLS) {
        UiHooks_openScreen(ControlsScreen_build(s->width, s->font, s));
    } else if (id == OPTIONS_DONE) {
        UiHooks_openScreen(m->parent);
    }
}

Screen* OptionsScreen_build(int width, Font* font, Screen* parent)
{
    OptionsScreen* m = &options;
    Screen_init(&m->screen, width, font);
    m->screen.render = optionsRender;
    m->screen.mouseClicked = optionsClick;
    m->screen.layout = optionsLayout;
    m->parent = parent;
    for (int i = 0; i < OPTIONS_ROWS; i++) Button_set(&m->buttons[i], i, 0, 0, 150, 20, "");
    // The ids of these two must lie outside 0 to OPTIONS_ROWS - 1, or a click on them would be
    // taken for an option row.
    Button_set(&m->buttons[OPTIONS_ROWS], OPTIONS_CONTROLS, 0, 0, 200, 20, "Controls...");
    Button_set(&m->buttons[OPTIONS_ROWS + 1], OPTIONS_DONE, 0, 0, 200, 20, "Done");
    // This must follow Button_set, which has just given the rows empty texts.
    optionsLabels(m);
    optionsLayout(&m->screen, width);
    return &m->screen;
}

// Controls

static void controlsLabel(ControlsScreen* m, int i)
{
    char label[64] = "";
    if (uiHooks.keyLabel) uiHooks.keyLabel(i, label, sizeof label);
    Button_setText(&m->buttons[i], label);
}

static void controlsLayout(Screen* s, int w)
{
    ControlsScreen* m = (ControlsScreen*)s;
    for (int i = 0; i < CONTROLS_ROWS; i++) placeInGrid(&m->buttons[i], i, w);
    // Done sits at y 208, as on the options page, with the problem text above it at 196.
    placeAt(&m->buttons[CONTROLS_ROWS], w / 2 - 100, kH6 + 168);
}

static void controlsRender(Screen* s, int mx, int my)
{
    ControlsScreen* m = (ControlsScreen*)s;
    menuBackground(s->width);
    Gui_drawCentredString(s, "Controls", s->width / 2, 20, 0xFFFFFF);
    Gui_drawButtons(s, m->buttons, CONTROLS_ROWS + 1, mx, my);
    drawProblem(s, uiHooks.optionsSaveProblem, kH6 + 156);
}

static void controlsClick(Screen* s, int mx, int my, int button)
{
    if (button != 0) return;
    ControlsScreen* m = (ControlsScreen*)s;
    int id = Gui_buttonAt(m->buttons, CONTROLS_ROWS + 1, mx, my);
    // A click beside the buttons changes nothing, so a row that waits for a key goes on waiting.
    if (id < 0) return;
    // Restoring every label first removes the marks of a row chosen earlier, so only the newly
    // clicked row is marked. It also keeps a second click on the same row from adding marks twice.
    for (int i = 0; i < CONTROLS_ROWS; i++) controlsLabel(m, i);
    if (id == CONTROLS_DONE) {
        UiHooks_openScreen(m->parent);
    } else if (id < CONTROLS_ROWS) {
        m->changing = id;
        char marked[72];
        // The marked text is made in a second buffer because snprintf may not read from the text
        // it is writing. At most 2 + 63 + 2 characters and the terminator, 68 bytes, fit in the
        // 72.
        snprintf(marked, sizeof marked, "> %s <", m->buttons[id].text);
        // The copy is cut to the 63 characters a button holds, so a very long label loses its
        // closing mark.
        snprintf(m->buttons[id].text, sizeof m->buttons[id].text, "%.63s", marked);
    }
}

static void controlsKey(Screen* s, int character, int key)
{
    ControlsScreen* m = (ControlsScreen*)s;
    // While a row waits, the next real key becomes its binding, Escape included, and does not
    // reach the default handling. Events without a key code leave the row waiting.
    if (m->changing >= 0 && key > 0) {
        int index = m->changing;
        // The waiting state ends before the hook is called, and the label is read after it, so the
        // new key is shown and the marks are gone.
        m->changing = -1;
        if (uiHooks.setKey) uiHooks.setKey(index, key);
        controlsLabel(m, index);
        return;
    }
    Screen_defaultKey(s, character, key);
}

Screen* ControlsScreen_build(int width, Font* font, Screen* parent)
{
    ControlsScreen* m = &controls;
    Screen_init(&m->screen, width, font);
    m->screen.render = controlsRender;
    m->screen.mouseClicked = controlsClick;
    m->screen.keyPressed = controlsKey;
    m->screen.layout = controlsLayout;
    m->parent = parent;
    // The record is reused, so a row left waiting on an earlier visit must be forgotten, or the
    // first key pressed would rebind it.
    m->changing = -1;
    for (int i = 0; i < CONTROLS_ROWS; i++) {
        Button_set(&m->buttons[i], i, 0, 0, 150, 20, "");
        // The label comes after Button_set, which would otherwise overwrite it with the empty
        // text.
        controlsLabel(m, i);
    }
    Button_set(&m->buttons[CONTROLS_ROWS], CONTROLS_DONE, 0, 0, 200, 20, "Done");
    controlsLayout(&m->screen, width);
    return &m->screen;
}

// Error

static void errorRender(Screen* s, int, int)
{
    ErrorScreen* m = (ErrorScreen*)s;
    Gui_fillGradient(0, 0, s->width, GUI_HEIGHT, 0xFF402020, 0xFF501010);
    Gui_drawCentredString(s, m->title, s->width / 2, 90, 0xFFFFFF);
    Gui_drawCentredString(s, m->text, s->width / 2, 110, 0xFFFFFF);
}

// Nothing leaves the error screen, Escape included.
static void errorKey(Screen*, int, int) {}

// Both texts are copied into the record and cut to its buffers, so the caller's strings need not
// stay alive. Null gives an empty line.
Screen* ErrorScreen_build(int width, Font* font, const char* title, const char* text)
{
    ErrorScreen* m = &errorScreen;
    Screen_init(&m->screen, width, font);
    m->screen.render = errorRender;
    m->screen.keyPressed = errorKey;
    snprintf(m->title, sizeof m->title, "%s", title ? title : "");
    snprintf(m->text, sizeof m->text, "%s", text ? text : "");
    return &m->screen;
}

// Game over

static void gameOverLayout(Screen* s, int w)
{
    GameOverScreen* m = (GameOverScreen*)s;
    // The two buttons are at y 132 and 156, below the title and the score.
    placeAt(&m->buttons[0], w / 2 - 100, kH4 + 72);
    placeAt(&m->buttons[1], w / 2 - 100, kH4 + 96);
}

static void gameOverRender(Screen* s, int mx, int my)
{
    GameOverScreen* m = (GameOverScreen*)s;
    Gui_fillGradient(0, 0, s->width, GUI_HEIGHT, 0x60500000, 0xA0803030);
    Gui_beginScaled(2.0f);
    // Coordinates are doubled while the scale is on, so the middle is halved once more and y 30
    // appears at 60. For width 400, x is 100 and lands at 200.
    Gui_drawCentredString(s, "Game over!", s->width / 2 / 2, 30, 0xFFFFFF);
    Gui_endScaled();
    char score[48];
    // The score is read through the pointer on each draw, so a change while the page is open is
    // shown; a null pointer shows 0.
    snprintf(score, sizeof score, "Score: &e%d", m->score ? (int)*m->score : 0);
    Gui_drawCentredString(s, score, s->width / 2, 100, 0xFFFFFF);
    Gui_drawButtons(s, m->buttons, 2, mx, my);
    drawProblem(s, uiHooks.levelSaveProblem, 24);  // above the title, clear of the HUD
}

static void gameOverClick(Screen* s, int mx, int my, int button)
{
    if (button != 0) return;
    GameOverScreen* m = (GameOverScreen*)s;
    // The first button carries the respawn id or the new level id, as chosen when the page was
    // built, so at most one of the two cases below applies.
    int id = Gui_buttonAt(m->buttons, 2, mx, my);
    if (id == GAME_OVER_NEW_LEVEL) UiHooks_openScreen(NewLevelScreen_build(s->width, s->font, s));
    if (id == GAME_OVER_RESPAWN && uiHooks.respawn) uiHooks.respawn();
}

Screen* GameOver_build(int width, Font* font, const int32_t* score, bool multiplayer)
{
    GameOverScreen* m = &gameOver;
    Screen_init(&m->screen, width, font);
    m->screen.render = gameOverRender;
    m->screen.mouseClicked = gameOverClick;
    m->screen.layout = gameOverLayout;
    // The pointer is stored, not the number, so the score it refers to must live as long as this
    // page is drawn.
    m->score = score;
    if (multiplayer) {
        Button_set(&m->buttons[0], GAME_OVER_RESPAWN, 0, 0, 200, 20, "Respawn");
    } else {
        Button_set(&m->buttons[0], GAME_OVER_NEW_LEVEL, 0, 0, 200, 20, "Generate new level...");
    }
    Button_set(&m->buttons[1], GAME_OVER_LOAD, 0, 0, 200, 20, "Load level..");
    m->buttons[1].enabled = 0;
    // The layout comes last because Button_set puts each button at 0, 0.
    gameOverLayout(&m->screen, width);
    return &m->screen;
}

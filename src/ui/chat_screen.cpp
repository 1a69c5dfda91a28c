// Typing a chat line. Every edit keeps length within 0..limit, and limit within the buffer.
#include "ui/chat_screen.h"

#include <cstdio>
#include <cstring>

#include "render/gui_draw.h"
#include "ui/gui.h"
#include "ui/ui_hooks.h"

// Edits one line of chat, draws it with a blinking cursor and hands it to the send hook on Enter.
// The single static record is emptied by ChatScreen_build, which also sets the limit the editing
// functions obey. Keys and clicked player names both add their characters through ChatScreen_type,
// so the same filter and limit apply to each.
static ChatScreen chatScreen;

ChatScreen* ChatScreen_get()
{
    return &chatScreen;
}

bool Chat_isAllowed(int c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ') return true;
    // The test for c > 0 matters because strchr also finds the terminating zero, which would make
    // character 0 allowed.
    return c > 0 && c < 128 && strchr(",.:-_'*!\"#%/()=+?[]{}<>\\@|$;", c) != nullptr;
}

void ChatScreen_type(ChatScreen* chat, int c)
{
    // The limit is at most 62, so the last character lands at index 61 and the terminator at 62,
    // inside the 64 bytes.
    if (chat->length >= chat->limit || !Chat_isAllowed(c)) return;
    chat->text[chat->length++] = (char)c;
    chat->text[chat->length] = 0;
}

void ChatScreen_backspace(ChatScreen* chat)
{
    if (chat->length <= 0) return;
    chat->text[--chat->length] = 0;
}

void ChatScreen_appendName(ChatScreen* chat, const char* name)
{
    if (!name) return;
    // With "hi" typed, picking Bob gives "hi Bob"; an empty text or one ending in a space gets no
    // extra space.
    if (chat->length > 0 && chat->length < chat->limit && chat->text[chat->length - 1] != ' ')
        ChatScreen_type(chat, ' ');
    for (const char* p = name; *p && chat->length < chat->limit; p++) ChatScreen_type(chat, (unsigned char)*p);
}

void ChatScreen_line(const ChatScreen* chat, char* out, int size)
{
    // The cursor shows for counter 0 to 5, is hidden for 6 to 11, and so on.
    snprintf(out, (size_t)size, "> %s%s", chat->text, (chat->counter / 6) % 2 == 0 ? "_" : "");
}

static void chatRender(Screen* s, int, int)
{
    ChatScreen* c = (ChatScreen*)s;
    Gui_fill(2, GUI_HEIGHT - 14, s->width - 2, GUI_HEIGHT - 2, 0x80000000);
    char line[80];
    ChatScreen_line(c, line, sizeof line);
    Gui_drawString(s, line, 4, GUI_HEIGHT - 12, 0xE0E0E0);
}

static void chatTick(Screen* s)
{
    ((ChatScreen*)s)->counter += 1;
}

static void chatKey(Screen* s, int character, int key)
{
    ChatScreen* c = (ChatScreen*)s;
    if (key == KEY_ESCAPE) {
        UiHooks_closeScreen();
    } else if (key == KEY_ENTER) {
        const char* start = c->text;
        while (*start == ' ') start++;
        char message[64];
        // Leading spaces are skipped and trailing ones cut in a local copy. A line of spaces alone
        // sends nothing, yet Enter still closes the screen.
        snprintf(message, sizeof message, "%s", start);
        size_t n = strlen(message);
        while (n > 0 && message[n - 1] == ' ') message[--n] = 0;
        if (n > 0 && uiHooks.sendChat) uiHooks.sendChat(message);
        UiHooks_closeScreen();
    } else if (key == KEY_BACKSPACE) {
        ChatScreen_backspace(c);
    } else if (key == 0) {
        // Only events with key 0 type their character; other keys not handled above are ignored.
        ChatScreen_type(c, character);
    }
}

static void chatClick(Screen* s, int, int, int button)
{
    if (button != 0 || !uiHooks.hoveredPlayerName) return;
    ChatScreen_appendName((ChatScreen*)s, uiHooks.hoveredPlayerName());
}

Screen* ChatScreen_build(int width, Font* font, const char* playerName)
{
    ChatScreen* c = &chatScreen;
    Screen_init(&c->screen, width, font);
    c->screen.render = chatRender;
    c->screen.keyRepeats = 1;  // holding Backspace deletes on
    c->screen.tick = chatTick;
    c->screen.keyPressed = chatKey;
    c->screen.mouseClicked = chatClick;
    c->text[0] = 0;
    c->length = 0;
    c->counter = 0;
    // A name of 5 characters leaves 57 for the text. One of 63 or more would give -1, which the
    // next check raises to 0.
    int nameLength = playerName ? (int)strnlen(playerName, 63) : 0;
    c->limit = 62 - nameLength;
    if (c->limit < 0) c->limit = 0;
    return &c->screen;
}

// The chat input line: typed text limited so the server's echo fits, a
// blinking cursor, Enter to send, and player names picked from the list.
#pragma once
#include <cstdint>

#include "ui/screen.h"

struct ChatScreen {
    Screen screen;
    char text[64];
    int32_t length;
    int32_t counter;  // ticks open, for the cursor's blink
    int32_t limit;    // 62 - length of the player name, at least 0
};

Screen* ChatScreen_build(int width, Font* font, const char* playerName);
ChatScreen* ChatScreen_get();

// The 91 characters chat may hold: letters, digits, space and 28 punctuation marks (no "&").
bool Chat_isAllowed(int c);
// The editing steps on their own.
void ChatScreen_type(ChatScreen* chat, int c);
void ChatScreen_backspace(ChatScreen* chat);
// Appends a name from the player list: a space first when the text does not
// end in one; only allowed characters, and only while below the limit.
void ChatScreen_appendName(ChatScreen* chat, const char* name);
// The line drawn at the bottom: "> text_" (cursor shown while counter / 6 is even).
void ChatScreen_line(const ChatScreen* chat, char* out, int size);

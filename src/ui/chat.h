// The chat history: up to 50 lines, newest first, each with its age in ticks.
#pragma once
#include <cstdint>

enum { CHAT_HISTORY_LINES = 50, CHAT_LINE_BYTES = 96 };

struct ChatLine {
    char text[CHAT_LINE_BYTES];  // at most 95 characters
    int32_t age;                 // ticks since it arrived
};

struct ChatHistory {
    ChatLine lines[CHAT_HISTORY_LINES];
    int32_t count;
};

// Adds a line at the top (cut to 95 characters); the oldest drops out of a full history.
void Chat_addLine(ChatHistory* chat, const char* text);
// One tick older, every line.
void Chat_tick(ChatHistory* chat);
// How many of the newest lines the HUD shows: up to 20 with the chat screen
// open, else up to 10, stopping at the first line 200 ticks (10 s) old.
int Chat_visibleLines(const ChatHistory* chat, bool chatOpen);

// The chat history the HUD shows and the network and the game fill.
#include "ui/chat.h"

#include <cstdio>
#include <cstring>

// Keeps chat lines newest first, ages them together and counts those to show. New lines enter at
// the top with age 0, so ages never fall further down, and the count can stop at the first old
// line.
void Chat_addLine(ChatHistory* chat, const char* text)
{
    // A full history keeps 49 lines, so the move ends exactly at the last slot.
    int keep = chat->count < CHAT_HISTORY_LINES ? chat->count : CHAT_HISTORY_LINES - 1;
    memmove(&chat->lines[1], &chat->lines[0], sizeof(ChatLine) * (size_t)keep);
    chat->count = keep + 1;
    snprintf(chat->lines[0].text, sizeof chat->lines[0].text, "%s", text ? text : "");
    chat->lines[0].age = 0;
}

void Chat_tick(ChatHistory* chat)
{
    for (int i = 0; i < chat->count; i++) chat->lines[i].age += 1;
}

int Chat_visibleLines(const ChatHistory* chat, bool chatOpen)
{
    int limit = chatOpen ? 20 : 10;
    int n = chat->count < limit ? chat->count : limit;
    if (chatOpen) return n;
    for (int j = 0; j < n; j++) {
        if (chat->lines[j].age >= 200) return j;
    }
    return n;
}

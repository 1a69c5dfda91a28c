// The command line: stonewick [host [port [user name]]].
#pragma once
#include <cstdint>

struct CommandLine {
    char host[256];  // empty = single-player
    int32_t port;    // 25565 unless given
    char userName[64];
};

// Fills cl from argv. Over-long texts are cut, a port that is not a number is 0
// (atoi). Never fails.
void CommandLine_parse(CommandLine* cl, int argc, const char* const* argv);
// The name the player goes by: "anonymous" alone, "guest" on a server without a name.
const char* CommandLine_playerName(const CommandLine* cl);

/*
 * Runs CommandLine_parse on short argument lists and checks the host, port and player name that
 * come out. The parse helper puts a program name in front, so each list holds just the user's
 * arguments.
 */
#include "game/command_line.h"
#include <gtest/gtest.h>
#include <string>

static CommandLine parse(std::vector<std::string> args)
{
    std::vector<const char*> argv{"stonewick"};
    // These pointers die with args when parse returns, so the checks depend on the record holding
    // its own text.
    for (auto& a : args) argv.push_back(a.c_str());
    CommandLine cl;
    CommandLine_parse(&cl, (int)argv.size(), argv.data());
    return cl;
}

TEST(CommandLine, Rules)
{
    CommandLine none = parse({});
    EXPECT_STREQ(none.host, "");
    EXPECT_EQ(none.port, 25565);
    EXPECT_STREQ(CommandLine_playerName(&none), "anonymous");

    CommandLine hostOnly = parse({"example.org"});
    EXPECT_STREQ(hostOnly.host, "example.org");
    EXPECT_EQ(hostOnly.port, 25565);
    EXPECT_STREQ(CommandLine_playerName(&hostOnly), "guest");

    CommandLine full = parse({"h", "1234", "steve"});
    EXPECT_EQ(full.port, 1234);
    EXPECT_STREQ(CommandLine_playerName(&full), "steve");

    // Unreadable text gives 0, not the default port.
    EXPECT_EQ(parse({"h", "notanumber"}).port, 0);
    EXPECT_EQ(parse({"h", "80abc"}).port, 80);
}

TEST(CommandLine, LongTextsAreCut)
{
    CommandLine cl = parse({std::string(300, 'h'), "1", std::string(100, 'u')});
    EXPECT_EQ(std::string(cl.host), std::string(255, 'h'));
    EXPECT_EQ(std::string(cl.userName), std::string(63, 'u'));
}

// The stonewick-server program itself: saving on SIGTERM, refusing a port in
// use and a level file it cannot read.
#include "server_fixture.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "persist/level_file.h"
#include "support/process.h"
#include "support/server_program.h"

namespace {

// Runs the server as a child process and judges it from outside, by its exit status, its standard
// error and the files it leaves. Two tests stop it with SIGTERM and expect status 0 and a saved
// level; the others give it something it must refuse and expect it to end by itself, with 1 for a
// port or level file and 2 for bad arguments.
static std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A port nothing listens on right now.
static int freePort()
{
    // Port 0 lets the system pick. Closing the listener frees the number for the server but does
    // not reserve it, so both callers ask for it just before they start the program.
    int l = TcpListener_open(0);
    int p = TcpListener_port(l);
    TcpSocket_close(l);
    return p;
}

static int lineCount(const std::string& text)
{
    // Counts newlines, so 1 means a single finished line; text after the last newline adds
    // nothing.
    int n = 0;
    for (char ch : text) n += ch == '\n';
    return n;
}

TEST(ServerProgram, SigtermSavesTheLevelWithThePlayersEdits)
{
    BlockTypes_init();
    std::string dir = Test_tempDir("server-sigterm");
    ServerProgram server;
    ASSERT_TRUE(Test_startServerWith(&server, {"--seed", "3"}, dir)) << server.err;
    std::string& err = server.err;

    TestClient c;
    ASSERT_TRUE(c.connect(server.port, "builder"));
    ASSERT_TRUE(c.tickUntil([&] { return c.hasLevel(); }, 60000));
    // Read only after hasLevel(), as size and spawn come with the server's level. The cell is in
    // the second layer from the top: 62 for a depth of 64.
    int x = c.level.xSpawn, z = c.level.zSpawn, y = c.level.depth - 2;
    NetworkClient_sendSetBlock(c.net.get(), x, y, z, 1, BLOCK_GLASS);
    // The server sends the edit back to everyone: once it is here, the server has it.
    ASSERT_TRUE(c.tickUntil([&] { return Level_getTile(&c.level, x, y, z) == BLOCK_GLASS; }, 60000))
        << "the server did not take the glass";
    Process_signal(server.proc, SIGTERM);
    std::string out;
    EXPECT_EQ(Process_wait(server.proc, 60000, &out, &err), 0) << err;
    EXPECT_NE(err.find("builder joined"), std::string::npos) << err;
    EXPECT_NE(err.find("level saved to server-level.dat"), std::string::npos) << err;

    // Starts at 1 x 1 x 1, so the width of 256 and the glass checked below can only come from the
    // saved file.
    Level level{};
    Level_init(&level, 1, 1, 1);
    ASSERT_TRUE(LevelFile_load(&level, (dir + "/server-level.dat").c_str(), nullptr)) << LevelFile_lastError();
    EXPECT_EQ(level.width, 256);
    EXPECT_EQ(Level_getTile(&level, x, y, z), BLOCK_GLASS);
    Level_destroy(&level);
}

TEST(ServerProgram, SigtermAsSoonAsThePortOpensStopsItTheOrderlyWay)
{
    // The port opens before the new level is generated: the signal comes while it is.
    std::string dir = Test_tempDir("server-early-sigterm");
    int port = freePort();
    ChildProcess p = Process_start(Test_binPath("stonewick-server"), {"--port", std::to_string(port)}, {}, dir);
    int s = TCP_INVALID;
    // A failed connect gives a negative value and is tried again 1 ms later, so the signal follows
    // closely on the port opening.
    for (int64_t until = Clock_millis() + 60000; s < 0 && Clock_millis() < until;) {
        s = TcpSocket_connect("127.0.0.1", port, 1000);
        if (s < 0) Platform_sleepMillis(1);
    }
    ASSERT_GE(s, 0);
    Process_signal(p, SIGTERM);
    std::string out, err;
    EXPECT_EQ(Process_wait(p, 60000, &out, &err), 0) << err;
    EXPECT_NE(err.find("level saved to server-level.dat"), std::string::npos) << err;
    TcpSocket_close(s);
}

TEST(ServerProgram, APortInUseFailsWithOneClearLineAndTouchesNoFile)
{
    int listener = TcpListener_open(0);
    ASSERT_GE(listener, 0);
    int port = TcpListener_port(listener);
    std::string dir = Test_tempDir("server-port");
    ChildProcess p = Process_start(Test_binPath("stonewick-server"), {"--port", std::to_string(port)}, {}, dir);
    std::string out, err;
    EXPECT_EQ(Process_wait(p, 60000, &out, &err), 1);
    EXPECT_EQ(err, "stonewick-server: port " + std::to_string(port) + " is already in use\n");
    struct stat st;
    // The folder is new, so a failing stat shows that the server made no level file before giving
    // up.
    EXPECT_NE(stat((dir + "/server-level.dat").c_str(), &st), 0);
    TcpSocket_close(listener);
}

TEST(ServerProgram, ALevelFileThatDoesNotLoadIsLeftAsItIs)
{
    std::string dir = Test_tempDir("server-badlevel");
    std::string path = dir + "/world.dat";
    {
        // The inner block ends the stream's life, which flushes the text before the server opens
        // the file.
        std::ofstream f(path, std::ios::binary);
        f << "not a level at all";
    }
    ChildProcess p = Process_start(Test_binPath("stonewick-server"),
                                   {"--port", std::to_string(freePort()), "--level", "world.dat"}, {}, dir);
    std::string out, err;
    EXPECT_EQ(Process_wait(p, 60000, &out, &err), 1);
    EXPECT_EQ(lineCount(err), 1) << err;
    // rfind from position 0 can match only at the start, so this is a prefix test; the rest of the
    // line is left open.
    EXPECT_EQ(err.rfind("stonewick-server: cannot read level file world.dat", 0), 0u) << err;
    EXPECT_EQ(readFile(path), "not a level at all");
}

TEST(ServerProgram, BadArgumentsExitWithStatusTwo)
{
    // In turn: too high, too low, not a number, an unknown option, and an option without its
    // value.
    for (auto args : std::vector<std::vector<std::string>>{
             {"--max-players", "128"}, {"--max-players", "0"}, {"--port", "x"}, {"--bogus"}, {"--seed"}}) {
        ChildProcess p = Process_start(Test_binPath("stonewick-server"), args);
        std::string out, err;
        EXPECT_EQ(Process_wait(p, 30000, &out, &err), 2) << args[0];
        EXPECT_NE(err.find("usage:"), std::string::npos);
    }
}

}  // namespace

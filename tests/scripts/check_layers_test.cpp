// scripts/check-layers on small trees made here: each case is one file that
// gets round the layering (or does not), and what the check says about it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

// Each case is a small tree of files: check() writes it to a new folder, runs the script on it as
// a child process and hands back the exit status and what was printed. The test walks a table of
// such trees and compares both. The shared File constants give a type its home, so that a second
// file in the tree can be caught naming it from elsewhere.
struct File {
    std::string path;
    std::string text;
};

// Writes the files under a fresh root and runs the check on it with args.
int check(const std::vector<File>& files, const std::vector<std::string>& args, std::string* out)
{
    std::string root = Test_tempDir("check_layers");
    for (const File& f : files) {
        std::string dir = root;
        // Makes the parent folders from the outside in: src/entity/mob.cpp has slashes at 3 and
        // 10, so root/src comes first, then root/src/entity. The result of mkdir is ignored
        // because a second file may share a folder that is already there.
        for (size_t at = f.path.find('/'); at != std::string::npos; at = f.path.find('/', at + 1)) {
            dir = root + "/" + f.path.substr(0, at);
            mkdir(dir.c_str(), 0755);
        }
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the script starts.
        std::ofstream(root + "/" + f.path) << f.text;
    }
    std::vector<std::string> all = args;
    all.push_back(root);
    ChildProcess p = Process_start(Test_sourceDir() + "/scripts/check-layers", all);
    std::string err;
    int status = Process_wait(p, 60000, out, &err);
    *out += err;
    return status;
}

const File player = {"src/entity/player.h", "struct Player {\n    int score;\n};\n"};
const File server = {"src/server/server.h", "struct Server {\n    int port;\n};\n"};
const File client = {"src/net/network_client.h", "struct NetworkClient {\n    int fd;\n};\n"};

TEST(CheckLayers, FindsWhatGetsRoundTheLayering)
{
    struct Case {
        const char* what;
        std::vector<File> files;
        std::vector<std::string> args;
        int status;
        const char* finding;  // in the output when the status is 1
    };
    // With no args, both kinds of finding are expected: the first case reports an include, the
    // Server case a declaration. GLFWwindow passes because no file in its tree defines it.
    const Case cases[] = {
        {"an include that climbs",
         {{"src/entity/mob.cpp", "#include \"../world/level.h\"\n"}},
         {},
         1,
         "src/entity/mob.cpp:1: include climbs out of its folder"},
        {"a climb inside the path",
         {{"tests/x/a_test.cpp", "  #  include \"support/../../src/x.h\"\n"}},
         {"--includes"},
         1,
         "tests/x/a_test.cpp:1:"},
        {"a climb in brackets", {{"bench/b.cpp", "int a;\n#include <../b.h>\n"}}, {"--includes"}, 1, "bench/b.cpp:2:"},
        {"a layer's own include", {{"fuzz/f.cpp", "#include \"world/level.h\"\n#include \"x..h\"\n"}}, {}, 0, ""},
        {"an entity type declared in world",
         {player, {"src/world/level.h", "struct Player;\n"}},
         {"--forward-declarations"},
         1,
         "src/world/level.h:1: Player is declared here but belongs to entity"},
        {"the same, checking includes only",
         {player, {"src/world/level.h", "struct Player;\n"}},
         {"--includes"},
         0,
         ""},
        {"an entity type declared in render", {player, {"src/render/r.h", "struct Player;\n"}}, {}, 0, ""},
        {"a server type named in net",
         {server, {"src/net/packet.h", "void send(struct Server* s);\n"}},
         {},
         1,
         "Server is declared here but belongs to server"},
        {"a type of a layer beside it",
         {client, {"src/persist/p.h", "struct NetworkClient;\n"}},
         {},
         1,
         "NetworkClient is declared here but belongs to net"},
        {"a type that is not ours", {{"src/world/w.h", "struct GLFWwindow;\n"}}, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        EXPECT_EQ(check(c.files, c.args, &out), c.status) << out;
        // A status of 0 must come with silence on both streams, since check() joins standard error
        // to the output; finding is not read then.
        if (c.status == 1) EXPECT_NE(out.find(c.finding), std::string::npos) << out;
        else EXPECT_EQ(out, "");
    }
}

}  // namespace

// Writes the receive-path fuzzer's seeds: every session the test server plays,
// each read in a few different slice sizes (the first byte of an input).
#include <cstdio>
#include <string>

#include "test_sessions.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: write_net_seeds DIR\n");
        return 2;
    }
    bool ok = true;
    for (const TestSession& s : TestSession_all()) {
        for (int slices : {0, 2, 4, 7}) {
            std::string path = std::string(argv[1]) + "/" + s.name + "_" + std::to_string(slices);
            FILE* f = fopen(path.c_str(), "wb");
            if (!f) return 1;
            fputc(slices, f);
            ok &= fwrite(s.bytes.data(), 1, s.bytes.size(), f) == s.bytes.size();
            ok &= fclose(f) == 0;
        }
    }
    return ok ? 0 : 1;
}

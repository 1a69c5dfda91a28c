// Writes the fuzzer's seed corpus: every sample stream, and the level one framed as a
// "level.dat" (magic and version byte before the stream).
#include <cstdio>
#include <string>

#include "seed_streams.h"

static bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: write_seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = true;
    for (const SeedStream& s : SeedStreams_all()) ok &= writeFile(dir + "/" + s.name, s.bytes);
    std::vector<uint8_t> level = {0x27, 0x1B, 0xB7, 0x88, 0x02};
    std::vector<uint8_t> stream = SeedStreams_writeLevel(SeedStreams_sampleLevel());
    level.insert(level.end(), stream.begin(), stream.end());
    ok &= writeFile(dir + "/level.dat", level);
    if (!ok) perror(dir.c_str());
    return ok ? 0 : 1;
}

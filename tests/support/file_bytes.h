// Whole files as bytes, plain or gzip-compressed: for tests and the tools
// that write test inputs.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Reads until gzread gives 0 or less. zlib hands back a file without a gzip header unchanged, so
// plain files work too; a missing file gives an empty vector, just like an empty one.
inline std::vector<uint8_t> gunzipFile(const std::string& path)
{
    std::vector<uint8_t> out;
    gzFile gz = gzopen(path.c_str(), "rb");
    if (!gz) return out;
    uint8_t buf[65536];
    int n;
    while ((n = gzread(gz, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    gzclose(gz);
    return out;
}

inline bool gzipFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    gzFile gz = gzopen(path.c_str(), "wb");
    if (!gz) return false;
    bool ok = bytes.empty() || gzwrite(gz, bytes.data(), (unsigned)bytes.size()) == (int)bytes.size();
    // gzclose writes out the last compressed data, so its result counts as well. It stands first
    // so that a failed write still closes the file.
    return gzclose(gz) == Z_OK && ok;
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first for the same reason: && would skip it after a short write.
    return fclose(f) == 0 && ok;
}

inline std::vector<uint8_t> readFile(const std::string& path)
{
    std::vector<uint8_t> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}

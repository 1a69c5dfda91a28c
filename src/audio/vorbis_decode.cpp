// Whole-file Ogg Vorbis decoding with libvorbisfile, read as a plain stream
// (no seeking, so a file is never scanned ahead) and capped in size and length.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include "audio/vorbis_decode.h"

#include <vorbis/vorbisfile.h>

#include <bit>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "platform/file.h"

#include "platform/resource_files.h"

namespace {

struct CappedFile {
    FILE* f;
    size_t left;            // bytes the decoder may still read
};

size_t readCapped(void* ptr, size_t size, size_t count, void* source)
{
    CappedFile* file = (CappedFile*)source;
    if (size == 0) return 0;
    size_t want = size * count;
    if (want > file->left) want = file->left;
    size_t got = fread(ptr, 1, want, file->f);
    file->left -= got;
    return got / size;
}

// A growing buffer of interleaved output samples.
struct Output {
    int16_t* samples;
    size_t frames;
    size_t capacity;        // frames
    int32_t channels;
};

bool reserve(Output* out, size_t frames, size_t maxFrames)
{
    if (frames <= out->capacity) return true;
    size_t capacity = out->capacity ? out->capacity : 16384;
    while (capacity < frames) capacity = capacity > maxFrames / 2 ? maxFrames : capacity * 2;
    if (capacity < frames) return false;
    void* grown = realloc(out->samples, capacity * (size_t)out->channels * sizeof(int16_t));
    if (!grown) return false;
    out->samples = (int16_t*)grown;
    out->capacity = capacity;
    return true;
}

// Appends decoded frames of `inChannels` channels, averaging them to mono when
// the output has one channel and the input more (integer division, toward zero).
void append(Output* out, const int16_t* in, size_t frames, int inChannels)
{
    int16_t* dst = out->samples + out->frames * (size_t)out->channels;
    if (out->channels == inChannels) {
        for (size_t i = 0; i < frames * (size_t)inChannels; i++) dst[i] = in[i];
    } else {
        for (size_t i = 0; i < frames; i++) {
            int32_t sum = 0;
            for (int c = 0; c < inChannels; c++) sum += in[i * (size_t)inChannels + (size_t)c];
            dst[i] = (int16_t)(sum / inChannels);
        }
    }
    out->frames += frames;
}

bool stopped(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_acquire);
}

// Decodes the opened stream into `out` until the end, the frame cap, an
// unreadable stretch or a link of another format.
bool decodeAll(OggVorbis_File* vf, int channels, long rate, const DecodeLimits& limits,
               const std::atomic<bool>* stop, Output* out)
{
    static_assert(sizeof(int16_t) == 2, "16-bit samples");
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    int16_t chunk[4096];
    int link = -1;
    int firstLink = -1;
    for (;;) {
        if (stopped(stop)) return false;
        long bytes = ov_read(vf, (char*)chunk, (int)sizeof chunk, bigEndian, 2, 1, &link);
        if (bytes == OV_HOLE) continue;
        if (bytes <= 0) return true;
        if (firstLink < 0) firstLink = link;
        if (link != firstLink) {
            // A chained file whose next part has another channel count or rate
            // ends where that part starts.
            const vorbis_info* info = ov_info(vf, -1);
            if (!info || info->channels != channels || info->rate != rate) return true;
        }
        size_t frames = (size_t)bytes / (2 * (size_t)channels);
        if (frames > limits.maxFrames - out->frames) frames = limits.maxFrames - out->frames;
        if (!reserve(out, out->frames + frames, limits.maxFrames)) return false;
        append(out, chunk, frames, channels);
        if (out->frames >= limits.maxFrames) return true;
    }
}

}  // namespace

bool Vorbis_decodeFile(const char* path, const DecodeLimits& limits, DecodeChannels wanted,
                       const std::atomic<bool>* stop, DecodedSound* out)
{
    *out = DecodedSound{};
    if (limits.maxFrames == 0) return false;
    char found[512];
    FILE* f = nullptr;
    int64_t most = limits.maxFileBytes > (uint64_t)INT64_MAX ? INT64_MAX : (int64_t)limits.maxFileBytes;
    if (File_openRegular(Resources_path(path, found, sizeof found), most, &f) != FILE_REGULAR_OK) return false;
    CappedFile file{f, limits.maxFileBytes};
    ov_callbacks callbacks{readCapped, nullptr, nullptr, nullptr};
    OggVorbis_File vf;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0) {
        fclose(f);
        return false;
    }
    // A chained file's parts reuse one info record: keep the first part's format.
    const vorbis_info* info = ov_info(&vf, -1);
    int channels = info ? info->channels : 0;
    long rate = info ? info->rate : 0;
    bool ok = channels >= 1 && rate >= 1 && rate <= INT32_MAX;
    Output decoded{};
    if (ok) {
        decoded.channels = wanted == DECODE_MONO_OR_STEREO && channels <= 2 ? channels : 1;
        ok = decodeAll(&vf, channels, rate, limits, stop, &decoded) && decoded.frames > 0;
    }
    ov_clear(&vf);
    fclose(f);
    if (!ok) {
        free(decoded.samples);
        return false;
    }
    out->samples = decoded.samples;
    out->frames = decoded.frames;
    out->channels = decoded.channels;
    out->sampleRate = (int32_t)rate;
    return true;
}

void DecodedSound_free(DecodedSound* sound)
{
    free(sound->samples);
    *sound = DecodedSound{};
}

// Ogg Vorbis files decoded whole to 16-bit samples, with caps on the file size
// and the decoded length, and files of more channels than wanted averaged down.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

struct DecodeLimits {
    size_t maxFileBytes;    // larger files are refused unread
    size_t maxFrames;       // decoding stops there; the frames so far are kept
};

enum DecodeChannels {
    DECODE_MONO,            // every frame averaged to one sample
    DECODE_MONO_OR_STEREO,  // mono and stereo kept, more channels averaged to mono
};

struct DecodedSound {
    int16_t* samples;       // interleaved, owned (free with DecodedSound_free)
    size_t frames;
    int32_t channels;       // 1 or 2
    int32_t sampleRate;
};

// Decodes the file. False, with nothing allocated, when the file is missing,
// too large, not Vorbis, gives no frames, memory runs out, or `stop` (may be
// null) turns true before the end: the decode looks at it every few thousand frames.
bool Vorbis_decodeFile(const char* path, const DecodeLimits& limits, DecodeChannels wanted,
                       const std::atomic<bool>* stop, DecodedSound* out);
void DecodedSound_free(DecodedSound* sound);

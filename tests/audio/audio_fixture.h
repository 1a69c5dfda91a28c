// Audio running on a headless output: tests pull the mixed frames themselves.
// Optionally in a scratch working directory for sound and music files.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/math_tables.h"
#include "audio/sound.h"
#include "audio/sound_mixer.h"
#include "audio/sound_output.h"
#include "entity/entity.h"
#include "support/process.h"

inline bool HeadlessOutput_open(AudioFillFn, AudioFailFn)
{
    return true;
}

inline void HeadlessOutput_close() {}

// Interleaved frames pulled from the mixer.
inline std::vector<int16_t> Audio_pull(int32_t frames)
{
    std::vector<int16_t> out((size_t)frames * 2);
    Sound_fill(out.data(), frames);
    return out;
}

class HeadlessAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        Math_initTables();
        savedOutput = soundOutput;
        soundOutput = SoundOutput{HeadlessOutput_open, HeadlessOutput_close};
        Sound_init(true, true);
        listener = Entity{};
        Sound_setListener(&listener);
    }

    void TearDown() override
    {
        Sound_shutdown();
        soundOutput = savedOutput;
        if (!scratchDir.empty()) {
            std::filesystem::current_path(oldDir);
            std::filesystem::remove_all(scratchDir);
        }
    }

    // Moves into a fresh directory with resources/sound/step and resources/music.
    void enterScratchDir()
    {
        scratchDir = Test_tempDir("audio");
        oldDir = std::filesystem::current_path().string();
        std::filesystem::create_directories(scratchDir + "/resources/sound/step");
        std::filesystem::create_directories(scratchDir + "/resources/music");
        std::filesystem::current_path(scratchDir);
    }

    SoundOutput savedOutput{};
    Entity listener{};
    std::string scratchDir;
    std::string oldDir;
};

// Sample object streams made with ObjectWriter: a level-like graph and small streams with
// back-references, resets, custom data and every kind of array. They seed the fuzzer's
// corpus, and the tests check that each one reads back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SampleMob {
    const char* className;  // "com.vellor.stonewick.mob.Zombie" or "com.vellor.stonewick.mob.Pig"
    float x, y, z;
    float xd, yd, zd;
    float yRot;
    bool onGround;
    int health;
    const char* modelName;
    float runSpeed;
    bool haveNextNextGaussian;
    double nextNextGaussian;
    int64_t seed;
};

struct SampleLevel {
    int width, height, depth;
    int cloudColor;
    int64_t createTime;
    bool creativeMode;
    float rotSpawn;
    int waterLevel;
    int xSpawn, ySpawn, zSpawn;
    const char* name;
    const char* creator;
    std::vector<uint8_t> blocks;
    int score;
    int userType;
    int selected;
    int32_t slots[9];
    SampleMob player;  // className unused
    std::vector<SampleMob> mobs;
};

SampleLevel SeedStreams_sampleLevel();
// The level as a stream: Level root, BlockMap with its entity list (custom data) and a
// 2x1x2 entity grid, the player with inventory, mobs with AI and Random (custom data).
std::vector<uint8_t> SeedStreams_writeLevel(const SampleLevel& level);

struct SeedStream {
    std::string name;
    std::vector<uint8_t> bytes;
};
// Every seed; each one opens.
std::vector<SeedStream> SeedStreams_all();

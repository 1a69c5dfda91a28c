// The level generator: its phases and percentages, the world's invariants,
// reproducibility from a seed, the size thresholds, and the flood fill.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/math_tables.h"
#include "world/block.h"
#include "world/level.h"
#include "world/level_gen.h"

namespace {

// The progress a generation reported: the title, then each phase text with
// the percentages set under it.
struct Record {
    std::string title;
    std::vector<std::string> texts;
    std::map<std::string, std::vector<int>> percents;
};

void recTitle(void* c, const char* t)
{
    ((Record*)c)->title = t;
}
void recText(void* c, const char* t)
{
    ((Record*)c)->texts.push_back(t);
}
// Files the percentage under the latest phase text, so the text has to be reported first. Anything
// that comes before the first text lands under the empty key.
void recPercent(void* c, int p)
{
    Record* r = (Record*)c;
    r->percents[r->texts.empty() ? "" : r->texts.back()].push_back(p);
}

// Generates a w by h by d level from a fixed seed, where h is the extent along z and d the
// vertical one. The math tables and block types are set up first. With a null record the progress
// sink stays empty.
void generate(Level* level, int w, int h, int d, int64_t seed, Record* record)
{
    Math_initTables();
    BlockTypes_init();
    LevelGenConfig config = LevelGenConfig_defaults();
    config.fixedSeed = 1;
    config.seed = seed;
    config.progress = record ? ProgressSink{record, recTitle, recText, recPercent} : ProgressSink{};
    level->growTrees = 1;
    // Starts from a small 8 x 8 x 8 level, so generation also has to replace existing storage with
    // the requested size.
    Level_init(level, 8, 8, 8);
    Level_generateNew(level, w, h, d, &config);
}

// Collects f(0, arg) to f(n - 1, arg). f is a plain function pointer, so a lambda passed here
// cannot capture anything.
std::vector<int> sequence(int n, int (*f)(int, int), int arg)
{
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(f(i, arg));
    return v;
}

void append(std::vector<int>* to, const std::vector<int>& more)
{
    to->insert(to->end(), more.begin(), more.end());
}

// Generates one level of about four million blocks for the whole suite instead of one per test.
// The tests share it and its record, so they must only read the blocks: a change would leak into
// whichever test runs next.
class GeneratedLevel : public ::testing::Test {
protected:
    static Level level;
    static Record record;
    static void SetUpTestSuite() { generate(&level, 256, 256, 64, 123456789, &record); }
    static void TearDownTestSuite() { Level_destroy(&level); }
    static int at(int x, int y, int z) { return Level_getTile(&level, x, y, z); }
};
// Static storage starts zeroed, which the local levels further down get from their braces.
Level GeneratedLevel::level;
Record GeneratedLevel::record;

TEST_F(GeneratedLevel, PhasesReportTheirTextsAndPercentages)
{
    EXPECT_EQ(record.title, "Generating level");
    std::vector<std::string> texts = {"Raising..",  "Eroding..", "Soiling..", "Carving..",
                                      "Watering..", "Melting..", "Growing..", "Planting.."};
    EXPECT_EQ(record.texts, texts);

    auto perColumn = [](int x, int) { return x * 100 / 255; };
    // With the leading 0 below, this gives k * 100 / 255 for k from 0 to 255, the same 256 numbers
    // as perColumn.
    auto afterColumn = [](int x, int) { return (x + 1) * 100 / 255; };
    std::vector<int> columns = sequence(256, perColumn, 0);
    std::vector<int> finished = {0};
    append(&finished, sequence(255, afterColumn, 0));
    EXPECT_EQ(record.percents["Raising.."], columns);
    EXPECT_EQ(record.percents["Eroding.."], columns);
    EXPECT_EQ(record.percents["Soiling.."], finished);
    EXPECT_EQ(record.percents["Growing.."], finished);

    // 512 caves, then 230, 179 and 128 veins of the three ores.
    std::vector<int> carving = sequence(
        512, [](int i, int) { return (i * 100 / 511) / 4; }, 0);
    const int veins[3] = {230, 179, 128};
    // Caves and the three ores each take a quarter of the bar. Ore 0 starts at 25 and its last
    // vein, i = 229, gives 25 + 100 / 4 = 50, where ore 1 begins. Both divisions truncate, so
    // their order matters.
    for (int ore = 0; ore < 3; ore++)
        for (int i = 0; i < veins[ore]; i++) carving.push_back((ore + 1) * 25 + (i * 100 / (veins[ore] - 1)) / 4);
    EXPECT_EQ(record.percents["Carving.."], carving);

    // 8 lake sources and 209 lava attempts, shown every hundredth.
    EXPECT_EQ(record.percents["Watering.."], (std::vector<int>{0, 0, 100}));
    // Attempts 0, 100 and 200 give 0, 48 and 96, then comes the closing 100. Unlike watering,
    // there is no extra 0 in front.
    EXPECT_EQ(record.percents["Melting.."], (std::vector<int>{0, 100 * 100 / 208, 200 * 100 / 208, 100}));

    // 21 flower patches, 2097 mushroom patches, 16 tree patches.
    std::vector<int> planting = sequence(
        21, [](int i, int) { return i * 50 / 20; }, 0);
    append(&planting, sequence(
                          2097, [](int i, int) { return i * 50 / 2096 + 50; }, 0));
    // Trees start again at 50 although the mushrooms ended at 100, so the expected bar jumps back
    // here.
    append(&planting, sequence(
                          16, [](int i, int) { return i * 50 / 15 + 50; }, 0));
    EXPECT_EQ(record.percents["Planting.."], planting);
}

TEST_F(GeneratedLevel, LavaFloorEverywhere)
{
    for (int x = 0; x < 256; x++)
        for (int z = 0; z < 256; z++) ASSERT_EQ(at(x, 0, z), BLOCK_LAVA) << x << "," << z;
}

TEST_F(GeneratedLevel, CavesAndOresLeaveTheOutermostLayerAlone)
{
    // Relies on the three ore ids being consecutive.
    auto isOre = [](int id) { return id >= BLOCK_ORE_1 && id <= BLOCK_ORE_3; };
    int ores = 0;
    for (int i = 0; i < 256 * 256 * 64; i++) ores += isOre(level.blocks[i]);
    EXPECT_GT(ores, 10000);
    for (int a = 0; a < 256; a++)
        for (int b = 0; b < 256; b++) ASSERT_FALSE(isOre(at(a, 63, b)));
    // Border columns keep their soil whole: no ore, and no hollow below the highest stone.
    for (int a = 0; a < 256; a++) {
        // The four border columns for this a; corners come up twice, which does no harm.
        const int columns[4][2] = {{a, 0}, {a, 255}, {0, a}, {255, a}};
        for (auto& c : columns) {
            // Stays 0 when the column has no stone, and then the loop below checks nothing. Layer
            // 0 is left out because it is lava.
            int top = 0;
            for (int y = 1; y < 64; y++)
                if (at(c[0], y, c[1]) == BLOCK_STONE) top = y;
            for (int y = 1; y <= top; y++) {
                int id = at(c[0], y, c[1]);
                ASSERT_TRUE(id == BLOCK_STONE) << c[0] << "," << y << "," << c[1] << " holds " << id;
            }
        }
    }
}

TEST_F(GeneratedLevel, SeaFillsFromTheBordersAtSeaLevel)
{
    int borderWater = 0;
    for (int a = 0; a < 256; a++) {
        const int columns[4][2] = {{a, 0}, {a, 255}, {0, a}, {255, a}};
        for (auto& c : columns) {
            int id = at(c[0], 31, c[1]);
            ASSERT_NE(id, BLOCK_AIR) << c[0] << "," << c[1];
            borderWater += id == BLOCK_STILL_WATER;
        }
    }
    // Guards against a border that is solid all round, which would pass the check for air without
    // any sea.
    EXPECT_GT(borderWater, 100);
    // Covers lakes as well as the sea, since lakes start no higher than layer 31.
    for (int y = 32; y < 64; y++)
        for (int z = 0; z < 256; z++)
            for (int x = 0; x < 256; x++) ASSERT_NE(at(x, y, z), BLOCK_STILL_WATER) << x << "," << y << "," << z;
}

TEST_F(GeneratedLevel, FinishedLevelHasItsNameSpawnAndLight)
{
    EXPECT_STREQ(level.name, "A Nice World");
    EXPECT_STREQ(level.creator, LevelGenConfig_defaults().creator);
    EXPECT_GT(level.ySpawn, level.waterLevel);
    // Together with the next line, keeps the spawn in the middle half of the 256 blocks along x.
    EXPECT_GE(level.xSpawn, 64);
    EXPECT_LT(level.xSpawn, 192);
    EXPECT_GT(level.createTime, 0);
    // Trees grew: logs stand on dirt, under leaves.
    int logs = 0;
    for (int i = 0; i < 256 * 256 * 64; i++) logs += level.blocks[i] == BLOCK_LOG;
    EXPECT_GT(logs, 100);
    for (int x = 0; x < 256; x += 5)
        for (int z = 0; z < 256; z += 3) {
            // lightDepths holds one entry per column, x fastest. The entry must be the y of the
            // highest block that stops light: that block has to block it, and nothing above may.
            int depth = level.lightDepths[z * 256 + x];
            const BlockType* t = Block_type(at(x, depth, z));
            ASSERT_TRUE(t && t->blocksLight(t));
            for (int y = depth + 1; y < 64; y++) {
                const BlockType* above = Block_type(at(x, y, z));
                ASSERT_FALSE(above && above->blocksLight(above));
            }
        }
}

TEST(LevelGenTest, SameSeedSameLevelOtherSeedOtherLevel)
{
    Level a{}, b{}, c{};
    generate(&a, 128, 96, 48, 77, nullptr);
    // Runs after a in the same process, so state left over from the first generation would show up
    // as a difference.
    generate(&b, 128, 96, 48, 77, nullptr);
    generate(&c, 128, 96, 48, 78, nullptr);
    EXPECT_EQ(memcmp(a.blocks, b.blocks, 128 * 96 * 48), 0);
    EXPECT_EQ(a.xSpawn, b.xSpawn);
    EXPECT_EQ(a.zSpawn, b.zSpawn);
    EXPECT_NE(memcmp(a.blocks, c.blocks, 128 * 96 * 48), 0);
    Level_destroy(&a);
    Level_destroy(&b);
    Level_destroy(&c);
}

TEST(LevelGenTest, SmallLevelsSkipLakesFlowersAndTrees)
{
    struct Case {
        int w, h;
        bool lakes, flowers, trees;
    } cases[] = {
        {50, 50, false, false, false},  // 2500 columns
        {60, 60, false, true, false},   // 3600
        {64, 64, false, true, true},    // 4096
        {90, 90, true, true, true},     // 8100
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Level level{};
        // Fresh for each size, as the callbacks only append.
        Record record;
        generate(&level, c.w, c.h, 64, 5, &record);
        // Watering shows 0, one percentage per hundred sources, then 100.
        EXPECT_EQ(record.percents["Watering.."].size(), c.lakes ? 3u : 2u);
        // For 64 x 64 this is 262144 / 2000 = 131, plus one flower patch and one tree patch, so
        // 133 percentages. Where a flag is false the division would give 0 anyway, as with 3600 /
        // 4000.
        int mushrooms = c.w * c.h * 64 / 2000;
        int flowers = c.flowers ? c.w * c.h / 3000 : 0;
        int trees = c.trees ? c.w * c.h / 4000 : 0;
        EXPECT_EQ(record.percents["Planting.."].size(), (size_t)(flowers + mushrooms + trees));
        int plants = 0, wood = 0;
        for (int i = 0; i < c.w * c.h * 64; i++) {
            plants += level.blocks[i] == BLOCK_FLOWER_1 || level.blocks[i] == BLOCK_FLOWER_2;
            wood += level.blocks[i] == BLOCK_LOG;
        }
        // Only absence is checked in the blocks; for the larger sizes the number of percentages
        // above stands for the patches.
        if (!c.flowers) {
            EXPECT_EQ(plants, 0);
        }
        if (!c.trees) {
            EXPECT_EQ(wood, 0);
        }
        Level_destroy(&level);
    }
}

TEST(LevelGenTest, LakesStartAtThirtyOrThirtyOneWhateverTheDepth)
{
    // 40 deep: the sea is at 19, but lakes still start at 30 or 31.
    Level level{};
    generate(&level, 256, 256, 40, 3, nullptr);
    // Layers are scanned upwards, so the last match is the highest. Without any still water it
    // stays -1 and the lower bound fails. Since the fill never climbs, the highest water marks a
    // layer where a fill started.
    int highest = -1;
    for (int y = 0; y < 40; y++)
        for (int i = 0; i < 256 * 256; i++)
            if (level.blocks[y * 256 * 256 + i] == BLOCK_STILL_WATER) highest = y;
    EXPECT_GE(highest, 30);
    EXPECT_LE(highest, 31);
    Level_destroy(&level);
}

TEST(LevelGenTest, TinyAndOddSizesGenerateSafely)
{
    // Lakes and lava pools that would start above a shallow level, a single
    // lava attempt, and levels too small for most phases.
    const int sizes[][3] = {{1, 1, 1}, {1, 1, 3}, {2, 3, 2}, {17, 5, 70}, {25, 25, 40}, {90, 90, 20}, {100, 100, 3}};
    for (auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << "x" << s[2]);
        Level level{};
        generate(&level, s[0], s[1], s[2], 1, nullptr);
        // The lava floor is expected even at depth 1, where layer 0 is the whole level.
        for (int x = 0; x < s[0]; x++)
            for (int z = 0; z < s[1]; z++) EXPECT_EQ(Level_getTile(&level, x, 0, z), BLOCK_LAVA);
        Level_destroy(&level);
    }
}

// A 6 x 6 x 6 array for the flood fill, x fastest, then z, then y.
struct Box {
    uint8_t cells[6 * 6 * 6] = {};
    // For example, at(2, 1, 3) is cell (1 * 6 + 3) * 6 + 2 = 56. Cells start at zero, which the
    // tests below read as air.
    uint8_t& at(int x, int y, int z) { return cells[(y * 6 + z) * 6 + x]; }
};

TEST(FloodFillTest, SpreadsSidewaysAndDownButNeverUp)
{
    Box box;
    for (int x = 0; x < 6; x++)
        for (int z = 0; z < 6; z++) box.at(x, 0, z) = BLOCK_STONE;
    for (int y = 1; y < 6; y++) box.at(3, y, 3) = BLOCK_STONE;  // a pillar to flow around
    // Starts in a corner at y = 3, so layers 1 to 3 fill around the pillar while 4 and 5 stay air.
    LevelGen_floodFill(6, 6, 6, box.cells, 0, 3, 0, BLOCK_STILL_WATER);
    for (int y = 1; y < 6; y++)
        for (int z = 0; z < 6; z++)
            for (int x = 0; x < 6; x++) {
                int expected = (x == 3 && z == 3) ? BLOCK_STONE : (y <= 3 ? BLOCK_STILL_WATER : BLOCK_AIR);
                ASSERT_EQ(box.at(x, y, z), expected) << x << "," << y << "," << z;
            }
}

TEST(FloodFillTest, LavaTurnsTheWaterBelowItToStoneAndStopsThere)
{
    Box box;
    for (int x = 0; x < 6; x++)
        for (int z = 0; z < 6; z++) {
            // Water lies one layer below the lava for x < 3 and two layers below it elsewhere, so
            // the lava meets it at different depths.
            box.at(x, 0, z) = BLOCK_STILL_WATER;
            box.at(x, 1, z) = x < 3 ? BLOCK_WATER : BLOCK_AIR;
        }
    LevelGen_floodFill(6, 6, 6, box.cells, 0, 2, 0, BLOCK_STILL_LAVA);
    for (int x = 0; x < 6; x++)
        for (int z = 0; z < 6; z++) {
            EXPECT_EQ(box.at(x, 2, z), BLOCK_STILL_LAVA);
            EXPECT_EQ(box.at(x, 1, z), x < 3 ? BLOCK_STONE : BLOCK_STILL_LAVA);
            // For x < 3 the new stone in layer 1 shields this water. Elsewhere the lava came down
            // through the air and turned it to stone here.
            EXPECT_EQ(box.at(x, 0, z), x < 3 ? BLOCK_STILL_WATER : BLOCK_STONE);
        }
    // Water over water leaves it alone.
    Box wet;
    // The first 36 cells are exactly layer y = 0.
    for (int i = 0; i < 36; i++) wet.cells[i] = BLOCK_STILL_WATER;
    LevelGen_floodFill(6, 6, 6, wet.cells, 2, 1, 2, BLOCK_STILL_WATER);
    EXPECT_EQ(wet.at(2, 0, 2), BLOCK_STILL_WATER);
    EXPECT_EQ(wet.at(5, 1, 5), BLOCK_STILL_WATER);
}

TEST(FloodFillTest, StartsOutsideOrOnSolidGroundFillNothing)
{
    Box box;
    // x is the fastest index, so i % 6 is x. The remaining cells are air, so a fill that did get
    // going would show.
    for (int i = 0; i < 6 * 6 * 6; i++) box.cells[i] = (i % 6 == 0) ? BLOCK_STONE : BLOCK_AIR;  // x = 0 is stone
    Box before = box;
    LevelGen_floodFill(6, 6, 6, box.cells, 0, 2, 2, BLOCK_STILL_WATER);
    // By index arithmetic alone, x = -1 gives cell 83, a valid air cell at the far end of the
    // previous row, so the start has to be rejected by its coordinate.
    LevelGen_floodFill(6, 6, 6, box.cells, -1, 2, 2, BLOCK_STILL_WATER);
    // y = 6 is the first layer above the box; its index, 230, is past the 216 cells.
    LevelGen_floodFill(6, 6, 6, box.cells, 2, 6, 2, BLOCK_STILL_WATER);
    EXPECT_EQ(memcmp(box.cells, before.cells, sizeof box.cells), 0);
}

}  // namespace

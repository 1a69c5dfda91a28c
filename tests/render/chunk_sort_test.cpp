// Chunk ordering: the distance sort used for drawing and the dirty order whose
// end is compiled first. Plain records, no OpenGL.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "base/random.h"
#include "entity/entity.h"
#include "render/chunk_renderer.h"

namespace {

std::vector<Chunk> chunksAt(const std::vector<std::array<int, 3>>& origins)
{
    std::vector<Chunk> out(origins.size());
    for (size_t i = 0; i < origins.size(); i++) {
        out[i] = Chunk{};
        out[i].originX = origins[i][0];
        out[i].originY = origins[i][1];
        out[i].originZ = origins[i][2];
    }
    return out;
}

Entity playerAt(float x, float y, float z)
{
    Entity e{};
    e.x = x;
    e.y = y;
    e.z = z;
    return e;
}

}  // namespace

TEST(ChunkSort, DistanceSortPutsTheNearestFirst)
{
    Random r;
    Random_setSeed(&r, 7);
    for (int count : {0, 1, 2, 6, 7, 8, 40, 333}) {  // insertion sort, then merging ranges
        std::vector<std::array<int, 3>> origins;
        for (int i = 0; i < count; i++) {
            origins.push_back({Random_nextInt(&r, 16) * 16, Random_nextInt(&r, 4) * 16, Random_nextInt(&r, 16) * 16});
        }
        std::vector<Chunk> chunks = chunksAt(origins);
        std::vector<Chunk*> ptrs;
        for (Chunk& c : chunks) ptrs.push_back(&c);
        Entity player = playerAt(100.0f, 40.0f, 60.0f);
        std::vector<Chunk*> scratch(ptrs.size());
        Sort_chunks(ptrs.data(), count, Chunk_compareDistance, &player, scratch.data());
        for (int i = 1; i < count; i++) {
            ASSERT_LE(Chunk_distanceSq(ptrs[i - 1], &player), Chunk_distanceSq(ptrs[i], &player))
                << count << " at " << i;
        }
    }
}

TEST(ChunkSort, DistanceIsMeasuredToTheLowerCorner)
{
    std::vector<Chunk> c = chunksAt({{16, 0, 32}});
    Entity player = playerAt(19.0f, 4.0f, 32.0f);
    EXPECT_FLOAT_EQ(Chunk_distanceSq(&c[0], &player), 9.0f + 16.0f);
}

TEST(ChunkSort, DirtyOrderEndsWithTheNearestVisibleChunks)
{
    // Ten chunks along x; the odd ones visible. The end of the sorted list is
    // taken first: the visible ones, nearest last.
    std::vector<std::array<int, 3>> origins;
    for (int i = 0; i < 10; i++) origins.push_back({i * 16, 0, 0});
    std::vector<Chunk> chunks = chunksAt(origins);
    std::vector<Chunk*> ptrs;
    for (int i = 9; i >= 0; i--) {
        chunks[i].visible = i % 2;
        ptrs.push_back(&chunks[i]);
    }
    Entity player = playerAt(0.0f, 0.0f, 0.0f);
    std::vector<Chunk*> scratch(ptrs.size());
    Sort_chunks(ptrs.data(), 10, Chunk_compareDirtyOrder, &player, scratch.data());
    const int expected[10] = {8, 6, 4, 2, 0, 9, 7, 5, 3, 1};
    for (int i = 0; i < 10; i++) EXPECT_EQ(ptrs[i], &chunks[expected[i]]) << i;
}

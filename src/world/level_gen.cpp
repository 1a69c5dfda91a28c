// The level generator: noise terrain, erosion, soil, caves, ore veins, sea
// and lakes, lava pools, beaches and grass, flowers, mushrooms and trees.
// The order of every draw from the generator's Random fixes the world a seed gives.
#include "world/level_gen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/math_tables.h"
#include "base/random.h"
#include "platform/clock.h"
#include "world/block.h"
#include "world/level.h"
#include "world/noise.h"

// Fills a level's existing block array with a new world, one pass after another over shared state
// in a LevelGen. The first two passes work only on a map of column heights; soil then turns that
// map into blocks, and the later passes edit those blocks in place. The map lives on as the record
// of where the ground surface is, which the grass and planting passes read. Each pass relies on
// what earlier ones left: ore replaces only stone that the caves spared, lava reacts to water
// already poured, and flowers need grass. The passes share one random sequence, so adding,
// dropping or moving a draw changes everything generated after it.
static const float PI_F = 3.1415927f;
// The row that height offsets are measured from. It is fixed and does not scale with the level's
// depth, unlike the sea row, which is depth / 2 - 1: at depth 64 the sea row is 31, one below
// this.
static const int GROUND_LEVEL = 32;

// Working state for one run. As in Level, h is the z extent and d the vertical one. The blocks
// pointer is the level's own array, so writes through it and through Level functions land in the
// same place; only heights belongs to the generator.
struct LevelGen {
    Level* level;
    int w, h, d;
    uint8_t* blocks;
    Random random;
    // Holds offsets from GROUND_LEVEL, possibly negative, until soil rewrites each entry as the
    // absolute row of the column's top block. Code that runs before soil and code that runs after
    // it must not mix the two meanings.
    int32_t* heights;  // x + z*w
    const ProgressSink* progress;
};

// Never returns, so callers leave their partly built noises and buffers to be reclaimed when the
// process exits.
[[noreturn]] static void failAllocation()
{
    fputs("Failed to allocate level memory\n", stderr);
    exit(1);
}

static void newOctaves(OctaveNoise* noise, Random* random, int count)
{
    if (!OctaveNoise_init(noise, random, count)) failAllocation();
}

// Layers are stacked by y, then rows by z, then x. With w = h = 128, cell (5, 2, 3) is (2*128 +
// 3)*128 + 5 = 33157. Nothing is range checked, so callers clamp first or go through inside.
static inline int at(const LevelGen* gen, int x, int y, int z)
{
    return (y * gen->h + z) * gen->w + x;
}

static inline bool inside(const LevelGen* gen, int x, int y, int z)
{
    return x >= 0 && y >= 0 && z >= 0 && x < gen->w && y < gen->d && z < gen->h;
}

// Guards the divisors of the progress sums: a loop that runs once has a span of 0, which would
// otherwise divide by zero.
static inline int atLeastOne(int v)
{
    return v < 1 ? 1 : v;
}

static void setText(LevelGen* gen, const char* text)
{
    ProgressSink_setText(gen->progress, text);
}
static void setPercent(LevelGen* gen, int percent)
{
    ProgressSink_setPercent(gen->progress, percent);
}

// Writes the first height map. The noises are built in a fixed order from the shared Random, and
// o1 to o4 must outlive the combined noises made from them, so they are freed only after the last
// sample.
static void raise(LevelGen* gen)
{
    setText(gen, "Raising..");
    Random* r = &gen->random;
    OctaveNoise o1, o2, o3, o4, o5;
    CombinedNoise c1, c2;
    newOctaves(&o1, r, 8);
    newOctaves(&o2, r, 8);
    CombinedNoise_init(&c1, &o1.base, &o2.base);
    newOctaves(&o3, r, 8);
    newOctaves(&o4, r, 8);
    CombinedNoise_init(&c2, &o3.base, &o4.base);
    newOctaves(&o5, r, 6);
    int span = atLeastOne(gen->w - 1);
    for (int x = 0; x < gen->w; x++) {
        setPercent(gen, x * 100 / span);
        for (int z = 0; z < gen->h; z++) {
            double sx = (double)((float)x * 1.3f);
            double sz = (double)((float)z * 1.3f);
            // The low field is centred on -4 and the high one on 6. Where o5 is positive the low
            // field stands alone; elsewhere the larger of the two wins. If c1 gives 12 and c2
            // gives 10, low is -2 and high is 8, so the halved result is 4 and soil will put the
            // dirt top at row 36.
            double low = Noise_compute(&c1.base, sx, sz) / 6.0 - 4.0;
            double high = low;
            // c2 only matters where o5 does not pick the low field.
            if (!(Noise_compute(&o5.base, x, z) * 0.125 > 0.0))
                high = Noise_compute(&c2.base, sx, sz) / 5.0 + 10.0 - 4.0;
            double v = (low > high ? low : high) * 0.5;
            // Makes ground below the base level shallower: -5 becomes -4. The cast after it
            // truncates toward zero.
            if (v < 0.0) v *= 0.8;
            gen->heights[x + z * gen->w] = (int)v;
        }
    }
    OctaveNoise_free(&o1);
    OctaveNoise_free(&o2);
    OctaveNoise_free(&o3);
    OctaveNoise_free(&o4);
    OctaveNoise_free(&o5);
}

static void erode(LevelGen* gen)
{
    setText(gen, "Eroding..");
    Random* r = &gen->random;
    OctaveNoise o1, o2, o3, o4;
    CombinedNoise c1, c2;
    newOctaves(&o1, r, 8);
    newOctaves(&o2, r, 8);
    CombinedNoise_init(&c1, &o1.base, &o2.base);
    newOctaves(&o3, r, 8);
    newOctaves(&o4, r, 8);
    CombinedNoise_init(&c2, &o3.base, &o4.base);
    int span = atLeastOne(gen->w - 1);
    for (int x = 0; x < gen->w; x++) {
        setPercent(gen, x * 100 / span);
        for (int z = 0; z < gen->h; z++) {
            double a = Noise_compute(&c1.base, x * 2, z * 2);
            // True only where the noise exceeds 16, so the second noise is evaluated, and the
            // height changed, just in those patches.
            if (a * 0.125 > 2.0) {
                double b = Noise_compute(&c2.base, x * 2, z * 2);
                int bit = b > 0.0 ? 1 : 0;
                // The chosen bit becomes the parity of the height, which groups neighbouring
                // heights into two-block steps. Height 5 with bit 0 becomes 4, and height 4 with
                // bit 1 becomes 3. Division truncates toward zero, so negative heights move up
                // instead: -5 with bit 0 becomes -4.
                int32_t* height = &gen->heights[x + z * gen->w];
                *height = ((*height - bit) / 2) * 2 + bit;
            }
        }
    }
    OctaveNoise_free(&o1);
    OctaveNoise_free(&o2);
    OctaveNoise_free(&o3);
    OctaveNoise_free(&o4);
}

static void soil(LevelGen* gen)
{
    setText(gen, "Soiling..");
    OctaveNoise o;
    newOctaves(&o, &gen->random, 8);
    const int w = gen->w, h = gen->h, d = gen->d;
    // Stone and dirt tops per column; the fill below runs layer by layer.
    int32_t* stoneTop = (int32_t*)malloc(sizeof(int32_t) * (size_t)w * h);
    int32_t* dirtTop = (int32_t*)malloc(sizeof(int32_t) * (size_t)w * h);
    if (!stoneTop || !dirtTop) failAllocation();
    int span = atLeastOne(w - 1);
    setPercent(gen, 0);
    for (int x = 0; x < w; x++) {
        for (int z = 0; z < h; z++) {
            int column = x + z * w;
            // g is the top row of dirt and s the top row of stone. With zero noise s is g - 4,
            // giving four layers of dirt: g = 36 yields stone up to 32 and dirt from 33 to 36.
            // Noise of 120 adds 5, so s is g + 1 and the column is bare stone.
            int g = GROUND_LEVEL + gen->heights[column];
            int s = g + (int)(Noise_compute(&o.base, x, z) / 24.0) - 4;
            int top = g > s ? g : s;
            // Together with the lower limit of 1, this keeps the stored top between 1 and d - 2 in
            // levels at least three high, so the rows just above and below it are inside the
            // array.
            if (top > d - 2) top = d - 2;
            if (top < 1) top = 1;
            gen->heights[column] = top;
            stoneTop[column] = s;
            dirtTop[column] = g;
        }
        if (x < w - 1) setPercent(gen, (x + 1) * 100 / span);
    }
    uint8_t* layer = gen->blocks;
    const size_t plane = (size_t)w * h;
    // The bottom row is all lava and stays so through carving, because replaceStone starts at row
    // 1 and changes only stone. This and the loop below write every cell, so the array need not be
    // cleared beforehand.
    memset(layer, BLOCK_LAVA, plane);
    for (int y = 1; y < d; y++) {
        layer += plane;
        for (size_t column = 0; column < plane; column++) {
            // Columns are z-major in the layer as well: index z*w + x.
            layer[column] = y <= stoneTop[column] ? BLOCK_STONE : (y <= dirtTop[column] ? BLOCK_DIRT : BLOCK_AIR);
        }
    }
    free(stoneTop);
    free(dirtTop);
    OctaveNoise_free(&o);
}

// Carves or fills the cells of an ellipsoid (y squashed by 2) that hold stone,
// inside the level less its outermost layer.
static void replaceStone(LevelGen* gen, float cx, float cy, float cz, float radius, uint8_t id)
{
    // Centres may lie outside the level, since worms wander freely. Clamping then leaves an empty
    // range: cx = -20 with radius 3 gives x0 = 1 and x1 = -17, and nothing is visited.
    int x0 = (int)(cx - radius), x1 = (int)(cx + radius);
    int y0 = (int)(cy - radius), y1 = (int)(cy + radius);
    int z0 = (int)(cz - radius), z1 = (int)(cz + radius);
    if (x0 < 1) x0 = 1;
    if (y0 < 1) y0 = 1;
    if (z0 < 1) z0 = 1;
    if (x1 > gen->w - 2) x1 = gen->w - 2;
    if (y1 > gen->d - 2) y1 = gen->d - 2;
    if (z1 > gen->h - 2) z1 = gen->h - 2;
    float r2 = radius * radius;
    // Which cells change does not depend on the visiting order, so x runs
    // innermost along the array.
    for (int by = y0; by <= y1; by++) {
        float dy = (float)by - cy;
        // Doubling the vertical term flattens the shape. With radius 3 the limit is 9: a cell two
        // rows above the centre scores 8 and is replaced, while one that is also a column to the
        // side scores 9 and is not.
        float dy2 = 2.0f * (dy * dy);
        for (int bz = z0; bz <= z1; bz++) {
            float dz = (float)bz - cz;
            float dz2 = dz * dz;
            uint8_t* row = &gen->blocks[at(gen, 0, by, bz)];
            for (int bx = x0; bx <= x1; bx++) {
                float dx = (float)bx - cx;
                // The sum in the order x, y, z, as single-precision rounding depends on it.
                if (dx * dx + dy2 + dz2 < r2 && row[bx] == BLOCK_STONE) row[bx] = id;
            }
        }
    }
}

// Caves and ore veins wander the same way: a point that turns a little at
// random each step; only how quickly the pitch settles differs.
struct Worm {
    // Position in blocks, possibly outside the level, with angles in radians and their rates of
    // change.
    float x, y, z;
    float yaw, pitch;
    float dYaw, dPitch;
};

static void wormStep(Worm* wm, Random* r, float pitchDamping)
{
    // Moves about one block along the current heading, and only then turns, so the new angles take
    // effect on the next step.
    wm->x += Math_sin(wm->yaw) * Math_cos(wm->pitch);
    wm->z += Math_cos(wm->yaw) * Math_cos(wm->pitch);
    wm->y += Math_sin(wm->pitch);
    wm->yaw += wm->dYaw * 0.2f;
    // Separate statements fix which draw is subtracted from which; within a single expression the
    // compiler could make the two calls in either order. The difference lies between -1 and 1 and
    // favours small turns.
    float a = Random_nextFloat(r);
    float b = Random_nextFloat(r);
    wm->dYaw = wm->dYaw * 0.9f + (a - b);
    // Halving pulls the pitch back toward level on each step: pitch 1.0 with dPitch 0.4 becomes
    // 0.6. Yaw has no such pull, so worms turn freely sideways but tend to run flat.
    wm->pitch = (wm->pitch + wm->dPitch * 0.5f) * 0.5f;
    a = Random_nextFloat(r);
    b = Random_nextFloat(r);
    wm->dPitch = wm->dPitch * pitchDamping + (a - b);
}

static void carveCaves(LevelGen* gen)
{
    Random* r = &gen->random;
    const int w = gen->w, h = gen->h, d = gen->d;
    // The division comes first, so a level under 16384 blocks gets no caves, while 128 x 128 x 64
    // gets 64 * 2 = 128. The product is computed in int and must fit in one.
    int n = (w * h * d / 16384) * 2;
    int span = atLeastOne(n - 1);
    for (int i = 0; i < n; i++) {
        // Caves report 0 to 25 percent; placeOre carries on from there with phases 1 to 3, a
        // quarter each.
        setPercent(gen, (i * 100 / span) / 4);
        float r1 = Random_nextFloat(r), r2 = Random_nextFloat(r), r3 = Random_nextFloat(r);
        float r4 = Random_nextFloat(r), r5 = Random_nextFloat(r), r6 = Random_nextFloat(r);
        float r7 = Random_nextFloat(r), r8 = Random_nextFloat(r), r9 = Random_nextFloat(r);
        int length = (int)((r4 + r5) * 200.0f);
        Worm worm = {(float)w * r1, (float)d * r2, (float)h * r3, r6 * PI_F * 2.0f, r7 * PI_F * 2.0f, 0.0f, 0.0f};
        float size = r8 * r9;
        for (int step = 0; step < length; step++) {
            wormStep(&worm, r, 0.75f);
            const float x = worm.x, y = worm.y, z = worm.z;
            // About a quarter of the steps carve nothing. They also skip the three jitter draws
            // below, so moving this test would shift the random sequence.
            if (Random_nextFloat(r) < 0.25f) continue;
            float cx = x + (Random_nextFloat(r) * 4.0f - 2.0f) * 0.2f;
            float cy = y + (Random_nextFloat(r) * 4.0f - 2.0f) * 0.2f;
            float cz = z + (Random_nextFloat(r) * 4.0f - 2.0f) * 0.2f;
            // Caves widen with depth. For d = 64 and size 0.5, row 16 gives (0.75 * 3.5 + 1) * 0.5
            // + 1.2, about 3.0, while row 64 gives 1.7.
            float radius = (((float)d - cy) / (float)d * 3.5f + 1.0f) * size + 1.2f;
            // Tapers the tunnel to nothing at its ends, with the full radius halfway along. A
            // length of 0 never enters the loop, so it is never a divisor.
            radius *= Math_sin((float)step * PI_F / (float)length);
            replaceStone(gen, cx, cy, cz, radius, BLOCK_AIR);
        }
    }
}

static void placeOre(LevelGen* gen, int oreId, int abundance, int phase)
{
    Random* r = &gen->random;
    const int w = gen->w, h = gen->h, d = gen->d;
    int total = (w * h * d / 16384) * abundance;
    // Too small for a single vein: returns before any draw or progress report. At 128 x 128 x 64
    // with abundance 90, the total is 64 * 90 = 5760, which makes 57 veins.
    if (total < 100) return;
    int veins = total / 100;
    int span = atLeastOne(veins - 1);
    for (int i = 0; i < veins; i++) {
        setPercent(gen, phase * 25 + (i * 100 / span) / 4);
        float r1 = Random_nextFloat(r), r2 = Random_nextFloat(r), r3 = Random_nextFloat(r);
        float r4 = Random_nextFloat(r), r5 = Random_nextFloat(r), r6 = Random_nextFloat(r);
        float r7 = Random_nextFloat(r);
        int length = (int)((r4 + r5) * 75.0f * (float)abundance / 100.0f);
        Worm worm = {(float)w * r1, (float)d * r2, (float)h * r3, r6 * PI_F * 2.0f, r7 * PI_F * 2.0f, 0.0f, 0.0f};
        for (int step = 0; step < length; step++) {
            wormStep(&worm, r, 0.9f);
            const float x = worm.x, y = worm.y, z = worm.z;
            // Unlike a cave, a vein keeps a radius of at least about 1 at its ends; abundance 90
            // swells it to about 1.9 in the middle.
            float radius = Math_sin((float)step * PI_F / (float)length) * (float)abundance / 100.0f + 1.0f;
            replaceStone(gen, x, y, z, radius, (uint8_t)oreId);
        }
    }
}

// Fills connected air sideways and downward but never upward, one x run at a time, using an
// explicit stack of cell indexes. A start cell that is not air changes nothing. The id must not be
// 0, because filled cells have to stop counting as air for the loop to end. If memory runs out,
// the cells filled so far stay filled.
void LevelGen_floodFill(int w, int h, int d, uint8_t* blocks, int x, int y, int z, int id)
{
    if (x < 0 || y < 0 || z < 0 || x >= w || y >= d || z >= h) return;
    int32_t capacity = 1 << 20;
    int32_t* stack = (int32_t*)malloc(sizeof(int32_t) * (size_t)capacity);
    if (!stack) return;
    const bool lava = id == BLOCK_LAVA || id == BLOCK_STILL_LAVA;
    const int plane = w * h;
    int32_t count = 0;
    stack[count++] = x + w * (z + h * y);
    while (count > 0) {
        int32_t p = stack[--count];
        // Undoes the index packing: with w = h = 10, index 234 is y 2, z 3, x 4.
        int py = p / plane;
        int pz = (p - py * plane) / w;
        int px = p - py * plane - pz * w;
        // Back to the start of the air run, then fill it toward +x.
        while (px > 0 && blocks[p - 1] == 0) {
            px--;
            p--;
        }
        // Each flag remembers whether the neighbouring run was already pushed, so a stretch of air
        // costs one entry. Neighbours reading air, air, solid, air are pushed twice, at the first
        // and fourth cells.
        bool pushedNorth = false, pushedSouth = false, pushedBelow = false;
        for (; px < w && blocks[p] == 0; px++, p++) {
            blocks[p] = (uint8_t)id;
            // Up to three pushes per block; grow first so none is lost.
            if (count + 3 > capacity) {
                // Stops before the doubling could overflow; starting from 2^20, the stack can
                // reach 2^30 entries.
                if (capacity > INT32_MAX / 2) {
                    free(stack);
                    return;
                }
                // Kept in a separate pointer because a failed realloc leaves the old block
                // allocated, and it still has to be freed.
                int32_t* grown = (int32_t*)realloc(stack, sizeof(int32_t) * (size_t)capacity * 2);
                if (!grown) {
                    free(stack);
                    return;
                }
                stack = grown;
                capacity *= 2;
            }
            if (pz > 0) {
                bool air = blocks[p - w] == 0;
                if (air && !pushedNorth) {
                    stack[count++] = p - w;
                    pushedNorth = true;
                } else {
                    pushedNorth = air;
                }
            }
            if (pz < h - 1) {
                bool air = blocks[p + w] == 0;
                if (air && !pushedSouth) {
                    stack[count++] = p + w;
                    pushedSouth = true;
                } else {
                    pushedSouth = air;
                }
            }
            if (py > 0) {
                uint8_t below = blocks[p - plane];
                // Lava resting on water turns that water to stone. The value read beforehand was
                // not air, so the fill does not continue down through it.
                if (lava && (below == BLOCK_WATER || below == BLOCK_STILL_WATER)) blocks[p - plane] = BLOCK_STONE;
                bool air = below == 0;
                if (air && !pushedBelow) {
                    stack[count++] = p - plane;
                    pushedBelow = true;
                } else {
                    pushedBelow = air;
                }
            }
        }
    }
    free(stack);
}

static void flood(LevelGen* gen, int x, int y, int z, int id)
{
    LevelGen_floodFill(gen->w, gen->h, gen->d, gen->blocks, x, y, z, id);
}

// False outside the level, so callers can pass unchecked coordinates.
static bool isAir(const LevelGen* gen, int x, int y, int z)
{
    return inside(gen, x, y, z) && gen->blocks[at(gen, x, y, z)] == 0;
}

static void water(LevelGen* gen)
{
    setText(gen, "Watering..");
    setPercent(gen, 0);
    Random* r = &gen->random;
    const int w = gen->w, h = gen->h;
    int sea = gen->d / 2 - 1;
    // The sea enters through air on the four edges at this row and spreads inward and down.
    // Hollows below sea level that do not connect to an edge stay dry here.
    for (int x = 0; x < w; x++) {
        flood(gen, x, sea, 0, BLOCK_STILL_WATER);
        flood(gen, x, sea, h - 1, BLOCK_STILL_WATER);
    }
    for (int z = 0; z < h; z++) {
        flood(gen, 0, sea, z, BLOCK_STILL_WATER);
        flood(gen, w - 1, sea, z, BLOCK_STILL_WATER);
    }
    if (w * h >= 8000) {
        int k = w * h / 8000;
        int span = atLeastOne(k - 1);
        for (int i = 0; i < k; i++) {
            if (i % 100 == 0) setPercent(gen, i * 100 / span);
            int x = Random_nextInt(r, w);
            // Row 31 or 30. All three coordinates are drawn before the air test, so a rejected
            // spot uses up the same number of draws as a filled one.
            int y = GROUND_LEVEL - 1 - Random_nextInt(r, 2);
            int z = Random_nextInt(r, h);
            if (isAir(gen, x, y, z)) flood(gen, x, y, z, BLOCK_STILL_WATER);
        }
    }
    setPercent(gen, 100);
}

static void melt(LevelGen* gen)
{
    setText(gen, "Melting..");
    Random* r = &gen->random;
    const int w = gen->w, h = gen->h, d = gen->d;
    if (w * h * d >= 20000) {
        int k = w * h * d / 20000;
        int span = atLeastOne(k - 1);
        for (int i = 0; i < k; i++) {
            if (i % 100 == 0) setPercent(gen, i * 100 / span);
            int x = Random_nextInt(r, w);
            float f1 = Random_nextFloat(r);
            float f2 = Random_nextFloat(r);
            // Multiplying two fractions favours low rows: 0.5 and 0.5 give 29 * 0.25, cut to row
            // 7. The highest possible row is 28.
            int y = (int)((float)(GROUND_LEVEL - 3) * (f1 * f2));
            int z = Random_nextInt(r, h);
            if (isAir(gen, x, y, z)) flood(gen, x, y, z, BLOCK_STILL_LAVA);
        }
    }
    setPercent(gen, 100);
}

static void grow(LevelGen* gen)
{
    setText(gen, "Growing..");
    OctaveNoise o1, o2;
    newOctaves(&o1, &gen->random, 8);
    newOctaves(&o2, &gen->random, 8);
    const int w = gen->w, h = gen->h;
    const int sea = gen->d / 2 - 1;
    int span = atLeastOne(w - 1);
    setPercent(gen, 0);
    for (int x = 0; x < w; x++) {
        for (int z = 0; z < h; z++) {
            // The surface row stored by soil, which carving and flooding did not update; the block
            // above it is therefore read from the array.
            int t = gen->heights[x + z * w];
            if (t >= gen->d) continue;  // only in levels less than three high
            uint8_t* top = &gen->blocks[at(gen, x, t, z)];
            uint8_t above = t + 1 < gen->d ? gen->blocks[at(gen, x, t + 1, z)] : (uint8_t)BLOCK_AIR;
            // The noises have no side effects: each is evaluated only where it decides.
            if (above == BLOCK_WATER || above == BLOCK_STILL_WATER) {
                // Only ground at or below the sea row can become gravel or sand. The surface block
                // is overwritten whatever it was, so bare stone under air turns to grass too. Any
                // other block above, such as lava, leaves the surface alone.
                if (t <= sea && Noise_compute(&o2.base, x, z) > 12.0) *top = BLOCK_GRAVEL;
            } else if (above == BLOCK_AIR) {
                *top = (t <= sea && Noise_compute(&o1.base, x, z) > 8.0) ? BLOCK_SAND : BLOCK_GRASS;
            }
        }
        if (x < w - 1) setPercent(gen, (x + 1) * 100 / span);
    }
    OctaveNoise_free(&o1);
    OctaveNoise_free(&o2);
}

// The difference of two draws, the first drawn first.
static int wobble(Random* r, int n)
{
    // The result runs from -(n - 1) to n - 1, with 0 the likeliest: n = 2 gives -1, 0 or 1 with
    // odds of 1, 2 and 1 in 4.
    int a = Random_nextInt(r, n);
    int b = Random_nextInt(r, n);
    return a - b;
}

static void plantFlowers(LevelGen* gen)
{
    Random* r = &gen->random;
    const int w = gen->w, h = gen->h;
    if (w * h < 3000) return;
    int k = w * h / 3000;
    int span = atLeastOne(k - 1);
    for (int i = 0; i < k; i++) {
        // Drawn once per patch, so all flowers in a patch are of one kind.
        int kind = Random_nextInt(r, 2);
        setPercent(gen, i * 50 / span);
        int x = Random_nextInt(r, w);
        int z = Random_nextInt(r, h);
        for (int j = 0; j < 10; j++) {
            int xx = x, zz = z;
            for (int step = 0; step < 5; step++) {
                xx += wobble(r, 6);
                zz += wobble(r, 6);
                // Skips this step but not the walk, which may drift back inside. It must come
                // before the heights lookup, which has no bounds check of its own.
                if (xx < 0 || zz < 0 || xx >= w || zz >= h) continue;
                int y = gen->heights[xx + zz * w] + 1;
                if (isAir(gen, xx, y, zz) && gen->blocks[at(gen, xx, y - 1, zz)] == BLOCK_GRASS)
                    gen->blocks[at(gen, xx, y, zz)] = kind == 1 ? BLOCK_FLOWER_2 : BLOCK_FLOWER_1;
            }
        }
    }
}

static void plantMushrooms(LevelGen* gen)
{
    Random* r = &gen->random;
    const int w = gen->w, h = gen->h, d = gen->d;
    if (w * h * d < 2000) return;
    int k = w * h * d / 2000;
    int span = atLeastOne(k - 1);
    for (int i = 0; i < k; i++) {
        int kind = Random_nextInt(r, 2);
        setPercent(gen, i * 50 / span + 50);
        int x = Random_nextInt(r, w);
        int y = Random_nextInt(r, d);
        int z = Random_nextInt(r, h);
        for (int j = 0; j < 20; j++) {
            int xx = x, yy = y, zz = z;
            for (int step = 0; step < 5; step++) {
                xx += wobble(r, 6);
                yy += wobble(r, 2);
                zz += wobble(r, 6);
                if (xx < 0 || zz < 0 || xx >= w || zz >= h) continue;
                // Keeps mushrooms underground, at least two rows below the recorded surface: a top
                // of 36 allows rows 1 to 34. The lower limit keeps the row beneath inside the
                // array.
                if (yy <= 0 || yy >= gen->heights[xx + zz * w] - 1) continue;
                if (isAir(gen, xx, yy, zz) && gen->blocks[at(gen, xx, yy - 1, zz)] == BLOCK_STONE)
                    gen->blocks[at(gen, xx, yy, zz)] = kind == 1 ? BLOCK_MUSHROOM_2 : BLOCK_MUSHROOM_1;
            }
        }
    }
}

static void finish(LevelGen* gen, const LevelGenConfig* config)
{
    Level* level = gen->level;
    Level_calcLightDepths(level, 0, 0, gen->w, gen->h);
    Random spawnRandom;
    // The search gets its own generator, so its draws do not disturb the sequence plantTrees
    // continues with. A fixed seed starts it from the same value as the main one.
    if (config->fixedSeed) Random_setSeed(&spawnRandom, config->seed);
    else Random_initFromTime(&spawnRandom, Platform_seedTime());
    Level_findSpawnWith(level, &spawnRandom);
    level->createTime = (int64_t)time(nullptr) * 1000;
    // Copies with truncation to the field's size and always ends the text with a zero byte.
    snprintf(level->creator, sizeof level->creator, "%s", config->creator);
    snprintf(level->name, sizeof level->name, "%s", "A Nice World");
}

static void plantTrees(LevelGen* gen)
{
    Random* r = &gen->random;
    const int w = gen->w, h = gen->h;
    if (w * h < 4000) return;
    int k = w * h / 4000;
    int span = atLeastOne(k - 1);
    for (int i = 0; i < k; i++) {
        setPercent(gen, i * 50 / span + 50);
        int x = Random_nextInt(r, w);
        int z = Random_nextInt(r, h);
        for (int j = 0; j < 20; j++) {
            int xx = x, zz = z;
            for (int step = 0; step < 20; step++) {
                xx += wobble(r, 6);
                zz += wobble(r, 6);
                if (xx < 0 || zz < 0 || xx >= w || zz >= h) continue;
                int t = gen->heights[xx + zz * w];
                // One in-bounds step in four tries a tree just above the recorded surface.
                // Level_growTree turns down spots without room, and its result is ignored because
                // a failed try needs no follow-up.
                if (Random_nextInt(r, 4) == 0) Level_growTree(gen->level, xx, t + 1, zz);
            }
        }
    }
}

// The level must already have its sizes set and its block array allocated, and config must not be
// null, as it is read without a check. The setup calls come first because the passes use block
// behaviour and the sine tables.
void LevelGen_generate(Level* level, const LevelGenConfig* config)
{
    BlockTypes_init();
    Math_initTables();
    LevelGen gen;
    gen.level = level;
    gen.w = level->width;
    gen.h = level->height;
    gen.d = level->depth;
    gen.blocks = level->blocks;
    gen.progress = &config->progress;
    if (config->fixedSeed) Random_setSeed(&gen.random, config->seed);
    else Random_initFromTime(&gen.random, Platform_seedTime());
    gen.heights = (int32_t*)malloc(sizeof(int32_t) * (size_t)gen.w * gen.h);
    if (!gen.heights) failAllocation();

    ProgressSink_setTitle(gen.progress, "Generating level");
    raise(&gen);
    erode(&gen);
    soil(&gen);
    setText(&gen, "Carving..");
    carveCaves(&gen);
    placeOre(&gen, BLOCK_ORE_3, 90, 1);
    placeOre(&gen, BLOCK_ORE_2, 70, 2);
    placeOre(&gen, BLOCK_ORE_1, 50, 3);
    water(&gen);
    melt(&gen);
    grow(&gen);
    setText(&gen, "Planting..");
    plantFlowers(&gen);
    plantMushrooms(&gen);
    // Light depths and spawn are worked out before plantTrees, so the spawn search sees the land
    // without its trees.
    finish(&gen, config);
    plantTrees(&gen);
    free(gen.heights);
}

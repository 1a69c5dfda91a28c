// The tessellator's recording rules: flags, colour freezing and the automatic
// flush, observed through the draw hook (the same hook the client installs).
#include <gtest/gtest.h>

#include "mesh/tessellator.h"

namespace {

// The hook adds to calls but overwrites the other three fields, so after several draws they
// describe the last one alone.
struct DrawRecord {
    int calls = 0;
    int vertices = 0;
    int hasTexture = 0;
    int hasColor = 0;
};
DrawRecord drawn;

// The values have to be copied during the call, since the flush empties the batch: once
// Tessellator_end returns, tess.vertices is already 0.
void recordDraw(const Tessellator* t)
{
    drawn.calls++;
    drawn.vertices = t->vertices;
    drawn.hasTexture = t->hasTexture;
    drawn.hasColor = t->hasColor;
}

Tessellator tess;  // far too large for the stack

class TessellatorTest : public ::testing::Test {
protected:
    // The hook and the record are globals, so both are set afresh here and the hook is cleared
    // after each test.
    void SetUp() override
    {
        drawn = DrawRecord{};
        Tessellator_drawFn = recordDraw;
    }
    void TearDown() override { Tessellator_drawFn = nullptr; }
};

}  // namespace

// A colour alone adds no vertex, and a batch without vertices never reaches the hook.
TEST_F(TessellatorTest, EmptyBatchDrawsNothing)
{
    Tessellator_begin(&tess);
    Tessellator_color(&tess, 1, 0, 0);
    Tessellator_end(&tess);
    EXPECT_EQ(drawn.calls, 0);
}

TEST_F(TessellatorTest, RecordsOnlyWhatTheBatchUses)
{
    Tessellator_begin(&tess);
    // The sentinels stand in slot 0, where the first vertex would write its texture coordinate and
    // colour, so a stray write shows.
    tess.texCoordBuffer[0] = -7.0f;
    tess.colorBuffer[0] = -7.0f;
    Tessellator_vertex(&tess, 1, 2, 3);
    EXPECT_EQ(tess.texCoordBuffer[0], -7.0f);  // no texture yet: untouched
    EXPECT_EQ(tess.colorBuffer[0], -7.0f);
    Tessellator_color(&tess, 0.25f, 0.5f, 0.75f);
    Tessellator_vertexUV(&tess, 4, 5, 6, 0.125f, 0.375f);
    EXPECT_EQ(tess.vertices, 2);
    // Vertices and colours take three floats each and texture coordinates two, so the second
    // vertex starts at index 3 in the former and 2 in the latter.
    EXPECT_FLOAT_EQ(tess.vertexBuffer[3], 4.0f);
    EXPECT_FLOAT_EQ(tess.vertexBuffer[5], 6.0f);
    EXPECT_FLOAT_EQ(tess.texCoordBuffer[2], 0.125f);
    EXPECT_FLOAT_EQ(tess.texCoordBuffer[3], 0.375f);
    EXPECT_FLOAT_EQ(tess.colorBuffer[3], 0.25f);
    EXPECT_FLOAT_EQ(tess.colorBuffer[5], 0.75f);
    Tessellator_end(&tess);
    EXPECT_EQ(drawn.calls, 1);
    EXPECT_EQ(drawn.vertices, 2);
    EXPECT_EQ(drawn.hasTexture, 1);
    EXPECT_EQ(drawn.hasColor, 1);
    EXPECT_EQ(tess.vertices, 0);
}

TEST_F(TessellatorTest, NoColorFreezesTheColourUntilTheNextBatch)
{
    Tessellator_begin(&tess);
    Tessellator_color(&tess, 0.1f, 0.2f, 0.3f);
    Tessellator_noColor(&tess, 1);
    // With noColor set this call changes nothing: the vertex below records 0.1 and 0.3, not 0.9.
    Tessellator_color(&tess, 0.9f, 0.9f, 0.9f);
    Tessellator_vertex(&tess, 0, 0, 0);
    EXPECT_FLOAT_EQ(tess.colorBuffer[0], 0.1f);
    EXPECT_FLOAT_EQ(tess.colorBuffer[2], 0.3f);

    // begin clears the flags but keeps the current coordinate and colour.
    Tessellator_begin(&tess);
    EXPECT_EQ(tess.noColor, 0);
    EXPECT_EQ(tess.hasColor, 0);
    EXPECT_EQ(tess.hasTexture, 0);
    EXPECT_FLOAT_EQ(tess.r, 0.1f);
    Tessellator_color(&tess, 0.9f, 0.8f, 0.7f);
    Tessellator_vertex(&tess, 0, 0, 0);
    EXPECT_FLOAT_EQ(tess.colorBuffer[0], 0.9f);
    // Clearing drops the recorded vertex without drawing it, which is why the call count is still
    // 0.
    Tessellator_clear(&tess);
    EXPECT_EQ(tess.vertices, 0);
    EXPECT_EQ(drawn.calls, 0);
}

TEST_F(TessellatorTest, FullBufferFlushesAtOnceAndGoesOnInTheSameMode)
{
    Tessellator_begin(&tess);
    Tessellator_color(&tess, 1, 1, 1);
    // Stops one vertex short of the limit, so the single call after the loop is the one that
    // triggers the flush.
    for (int i = 0; i < TESSELLATOR_MAX_VERTICES - 1; i++) Tessellator_vertexUV(&tess, 0, 0, 0, 0, 0);
    EXPECT_EQ(drawn.calls, 0);
    Tessellator_vertexUV(&tess, 0, 0, 0, 0, 0);  // the 262144th vertex
    EXPECT_EQ(drawn.calls, 1);
    EXPECT_EQ(drawn.vertices, TESSELLATOR_MAX_VERTICES);
    EXPECT_EQ(tess.vertices, 0);

    // This call sets neither texture nor colour, so the flags checked below can only have survived
    // from before the flush.
    Tessellator_vertex(&tess, 9, 8, 7);  // the next one lands at index 0
    EXPECT_EQ(tess.vertices, 1);
    EXPECT_FLOAT_EQ(tess.vertexBuffer[0], 9.0f);
    EXPECT_EQ(tess.hasTexture, 1);
    EXPECT_EQ(tess.hasColor, 1);
    Tessellator_end(&tess);
    EXPECT_EQ(drawn.calls, 2);
    EXPECT_EQ(drawn.vertices, 1);
}

TEST_F(TessellatorTest, HeadlessFlushOnlyEmptiesTheBatch)
{
    // With no hook installed, ending a batch must still reset the vertex count.
    Tessellator_drawFn = nullptr;
    Tessellator_begin(&tess);
    for (int i = 0; i < 8; i++) Tessellator_vertex(&tess, 0, 0, 0);
    Tessellator_end(&tess);
    EXPECT_EQ(tess.vertices, 0);
}

// Mobs drawn through the batch (posed on the CPU, far faces of opaque boxes
// left out, one draw per skin) look as when each is drawn on its own: the
// same frame of every kind with the game's skins, walking, turning, armoured,
// in wool, grazing, hurt, flashing, dying and one around the eye, drawn both
// ways and compared pixel by pixel.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/math_tables.h"
#include "entity/mob_kinds.h"
#include "mob_scene.h"
#include "render/frame.h"
#include "render/mob_renderer.h"
#include "support/gl_window.h"
#include "support/process.h"
#include "world/block.h"
#include "world/level.h"
#include <GL/glu.h>

namespace {

const int kWidth = 854, kHeight = 480;

class MobBatch : public MobScene {
protected:
    void SetUp() override
    {
        setUpTables();
        if (HasFatalFailure()) return;
        enterScene(Test_sourceDir(), 32, 32, 16);  // the game's own skins
        if (HasFatalFailure()) return;
        glViewport(0, 0, kWidth, kHeight);
        GlWindow_setSolidDrawing();
        glClearColor(0.2f, 0.3f, 0.4f, 0.0f);
    }

    // Six rows of one kind each, eight across, each mob in its own state.
    std::vector<Mob> crowd()
    {
        std::vector<Mob> mobs;
        for (int kind = 0; kind < MOB_KIND_COUNT; kind++) {
            for (int i = 0; i < 8; i++) {
                Mob m;
                const float x = 6.0f + (float)i * 2.6f, z = 4.0f + (float)kind * 2.8f;
                EXPECT_TRUE(Mob_create(&m, kind, world.get(), x, 3.0f, z));
                m.e.ai = nullptr;
                Entity* e = &m.e;
                e->yRot = e->yBodyRot = (float)((kind * 8 + i) * 53 % 360);
                e->xRot = (float)(i * 7 % 40) - 20.0f;
                e->run = e->oRun = (float)(i % 3) * 0.5f;
                e->animStep = (float)(i * 3 + kind);
                e->tickCount = i * 5;
                m.helmet = i % 2 == 0;
                m.armor = i % 3 == 0;
                m.hasFur = i % 4 != 0;
                m.graze = m.grazeO = i == 5 ? 0.7f : 0.0f;
                if (i == 1) e->hurtTime = 6, e->hurtDuration = 10, e->hurtDir = 40.0f;        // the wobble, no flash
                if (i == 2) e->invulnerableTime = 15, e->hurtTime = 8, e->hurtDuration = 10;  // the flash
                if (i == 3) e->health = 0, e->deathTime = 4, e->hurtDir = 180.0f;             // falling over
                if (i == 6) e->health = 7;                                                    // a creeper pulses
                Entity_beginTick(e);
                e->animStepO = e->animStep - 0.4f;
                mobs.push_back(m);
            }
        }
        // One standing around the eye.
        Mob near;
        EXPECT_TRUE(Mob_create(&near, MOB_PIG, world.get(), 16.0f, 6.0f, 24.0f));
        near.e.ai = nullptr;
        Entity_beginTick(&near.e);
        mobs.push_back(near);
        return mobs;
    }

    std::vector<uint8_t> frame(const std::vector<Mob>& scene, bool batched)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(70.0, (double)kWidth / kHeight, 0.05, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(30.0f, 1.0f, 0.0f, 0.0f);
        glRotatef(8.0f, 0.0f, 1.0f, 0.0f);
        glTranslatef(-16.0f, -5.6f, -24.2f);
        Render_enableLighting();
        if (batched) {
            for (const Mob& m : scene) MobRenderer_add(&rendering, &m, 0.3f);
            MobRenderer_drawBatch(&rendering);
        } else {
            for (const Mob& m : scene) MobRenderer_render(&rendering, &m, 0.3f);
        }
        std::vector<uint8_t> px((size_t)kWidth * kHeight * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
};

}  // namespace

TEST_F(MobBatch, TheBatchDrawsTheFrameEachMobDrawnAloneDraws)
{
    const std::vector<Mob> mobs = crowd();
    const std::vector<uint8_t> alone = frame(mobs, false);
    const std::vector<uint8_t> batched = frame(mobs, true);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // The state the frame goes on with, as after a mob drawn alone.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);

    // Where the mobs are, and where the two frames differ: only a rounding
    // apart (the CPU multiplies the matrices in another order than the GL
    // stack), which may move an edge by a pixel here and there; and where a
    // flash drawn alone fights with its own body's depth (a few dozen pixels
    // of a sheep's face), the batched flash, split the same way, does not.
    long covered = 0, differing = 0;
    int largest = 0;
    for (size_t i = 0; i < alone.size(); i += 4) {
        const bool background = alone[i] == 51 && alone[i + 1] == 76 && alone[i + 2] == 102;
        if (!background) covered++;
        int d = 0;
        for (int c = 0; c < 3; c++) d = std::max(d, std::abs((int)alone[i + c] - (int)batched[i + c]));
        if (d > 0) differing++;
        largest = std::max(largest, d);
    }
    printf("mob pixels %ld, differing %ld, largest difference %d\n", covered, differing, largest);
    EXPECT_GT(covered, 60000) << "the mobs fill much of the frame";
    EXPECT_LT(differing, covered / 300) << "at most a third of 1 % of the mob pixels differ";
}

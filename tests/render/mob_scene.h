// What the mob drawing tests share: the window and block tables, the mob
// renderer's models, a level to stand in, and a working directory the skins
// are read from, left again (with the lights put out, the models' lists
// deleted and the texture cache emptied) after each test.
//
// The texture cache keys its images by their path under the working
// directory: "resources/mob/zombie.png" loaded by an earlier test from the
// game's own resources would be handed out again to a test whose folder holds
// its own skin of that name. So each test starts and ends with an empty cache.
#pragma once
#include <unistd.h>

#include <memory>
#include <string>

#include "base/math_tables.h"
#include "entity/world_sim.h"
#include "render/mob_renderer.h"
#include "render/textures.h"
#include "support/gl_window.h"
#include "world/block.h"
#include "world/level.h"

class MobScene : public ::testing::Test {
protected:
    std::unique_ptr<WorldSim> world = std::make_unique<WorldSim>();
    Level& level = world->level;  // the mobs' world's
    MobRendering rendering{};
    std::string here;

    // Fatal failures in these end the caller's SetUp through HasFatalFailure().
    void setUpTables()
    {
        REQUIRE_GL_WINDOW();
        Math_initTables();
        BlockTypes_init();
        Textures_releaseAll();
        MobRendering_init(&rendering);
    }
    // skinsDir becomes the working directory, and the level is made.
    void enterScene(const std::string& skinsDir, int width, int height, int depth)
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        here = cwd;
        ASSERT_EQ(chdir(skinsDir.c_str()), 0);
        WorldSim_init(world.get(), nullptr);
        Level_init(&level, width, height, depth);
    }
    void TearDown() override
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        MobRendering_release(&rendering);
        Textures_releaseAll();
        WorldSim_destroy(world.get());
        if (!here.empty()) {
            EXPECT_EQ(chdir(here.c_str()), 0);
        }
    }
};

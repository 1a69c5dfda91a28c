// stonewick-view OUT.png [--seed S] [--at X Y Z] [--look YAW PITCH] [--anaglyph] [--progress] [--half]
//                 [--stage] [--mob KIND FORWARD RIGHT TURN [--helmet] [--armour] [--bare] [--grazing] [--hurt]
//                  [--health H] [--age TICKS]]...
// Generates the level of seed S (256 x 256 x 64) as the game does, stands the
// player at the spawn (or X Y Z, eye height) looking along YAW and PITCH
// (degrees), draws frames until every chunk is compiled and saves the window.
// --progress saves the progress page of level generation instead. Runs in a
// directory holding resources/. --half saves the picture at half size.
// --mob stands a mob (zombie, skeleton, creeper, pig, spider, sheep) on the
// ground FORWARD blocks ahead of the player and RIGHT to the side, facing the
// camera turned by TURN degrees; the options after it dress or pose that mob.
// --stage levels a lawn in front of the player for them to stand on.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "base/math_tables.h"
#include "entity/mob_kinds.h"
#include "game/game.h"
#include "mesh/block_shapes.h"
#include "render/frame.h"
#include "render/tessellator_gl.h"
#include "render/textures.h"
#include "ui/progress_screen.h"
#include "world/block.h"

static void usage()
{
    fputs(
        "usage: stonewick-view OUT.png [--seed S] [--at X Y Z] [--look YAW PITCH] [--anaglyph] [--progress] [--half]\n"
        "       [--stage] [--mob KIND FORWARD RIGHT TURN [--helmet] [--armour] [--bare] [--grazing] [--hurt] [--health "
        "H]\n"
        "        [--age TICKS]]...\n",
        stderr);
    exit(2);
}

static bool half = false;

// A mob the picture shows, placed relative to the camera.
struct Placement {
    int kind;
    float forward, right, turn;
    bool helmet, armour, bare, grazing, hurt;
    int health, age;
};

static int kindNamed(const char* name)
{
    for (int k = 0; MobKind_get(k); k++)
        if (!strcmp(MobKind_get(k)->name, name)) return k;
    usage();
    return -1;
}

// A level lawn 16 wide and 12 deep in front of the player at its feet, the
// air above it clear: a stage for pictures of mobs.
static void buildStage()
{
    const Entity* p = &game.player.e;
    float a = p->yRot * 3.1415927f / 180.0f;
    float fx = std::sin(a), fz = -std::cos(a);
    int ground = (int)(p->y - 1.62f);
    for (float f = 0.0f; f <= 12.0f; f += 0.5f) {
        for (float r = -8.0f; r <= 8.0f; r += 0.5f) {
            int x = (int)(p->x + fx * f - fz * r), z = (int)(p->z + fz * f + fx * r);
            for (int y = ground - 3; y < ground + 6; y++) {
                int id = y < ground - 1 ? BLOCK_DIRT : (y == ground - 1 ? BLOCK_GRASS : BLOCK_AIR);
                Level_setTileRaw(&game.level, x, y, z, id);
            }
        }
    }
    Level_calcLightDepths(&game.level, 0, 0, game.level.width, game.level.height);
}

static void placeMobs(const std::vector<Placement>& list)
{
    const Entity* p = &game.player.e;
    float a = p->yRot * 3.1415927f / 180.0f;
    float fx = std::sin(a), fz = -std::cos(a);  // the camera's forward
    for (const Placement& pl : list) {
        if (game.entities.mobCount >= MOB_CAPACITY) break;
        float x = p->x + fx * pl.forward - fz * pl.right, z = p->z + fz * pl.forward + fx * pl.right;
        int ground = Level_getHighestTile(&game.level, (int)x, (int)z);
        Mob* m = &game.entities.mobs[game.entities.mobCount];
        const MobKind* k = MobKind_get(pl.kind);
        if (!Mob_create(m, pl.kind, &game.level, x, (float)ground + k->bbHeight / 2.0f, z)) continue;
        game.entities.mobCount++;
        m->e.ai = &m->ai;
        m->e.y = (float)ground + k->heightOffset;
        m->e.yRot = m->e.yBodyRot = p->yRot + pl.turn;
        m->helmet = pl.helmet;
        m->armor = pl.armour;
        m->hasFur = !pl.bare;
        m->grazing = pl.grazing;
        m->graze = m->grazeO = pl.grazing ? 1.0f : 0.0f;
        if (pl.grazing) m->e.xRot = 40.0f;
        if (pl.hurt) m->e.invulnerableTime = 15;
        m->e.health = pl.health;
        m->e.tickCount = pl.age;
        Entity_beginTick(&m->e);
        m->e.yBodyRotO = m->e.yBodyRot;
    }
}

static bool save(const char* path)
{
    int w = 0, h = 0;
    glfwGetFramebufferSize(game.window, &w, &h);
    std::vector<uint8_t> rgb((size_t)w * h * 3), flipped(rgb.size());
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int y = 0; y < h; y++) memcpy(&flipped[(size_t)y * w * 3], &rgb[(size_t)(h - 1 - y) * w * 3], (size_t)w * 3);
    if (half) {
        // Each output pixel the mean of a 2 x 2 block.
        int hw = w / 2, hh = h / 2;
        std::vector<uint8_t> small((size_t)hw * hh * 3);
        for (int y = 0; y < hh; y++)
            for (int x = 0; x < hw; x++)
                for (int c = 0; c < 3; c++) {
                    const uint8_t* p = &flipped[((size_t)(2 * y) * w + 2 * x) * 3 + c];
                    small[((size_t)y * hw + x) * 3 + c] = (uint8_t)((p[0] + p[3] + p[w * 3] + p[w * 3 + 3] + 2) / 4);
                }
        return stbi_write_png(path, hw, hh, 3, small.data(), hw * 3) != 0;
    }
    return stbi_write_png(path, w, h, 3, flipped.data(), w * 3) != 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) usage();
    const char* out = argv[1];
    int64_t seed = 20260101;
    bool at = false, look = false, anaglyph = false, progress = false, stage = false;
    float pos[3] = {0, 0, 0}, yaw = 45.0f, pitch = 15.0f;
    std::vector<Placement> mobs;
    for (int i = 2; i < argc; i++) {
        if (!strcmp(argv[i], "--mob") && i + 4 < argc) {
            Placement pl{};
            pl.kind = kindNamed(argv[++i]);
            pl.forward = (float)atof(argv[++i]);
            pl.right = (float)atof(argv[++i]);
            pl.turn = (float)atof(argv[++i]);
            pl.health = 20;
            mobs.push_back(pl);
            continue;
        }
        if (!mobs.empty()) {
            Placement& last = mobs.back();
            if (!strcmp(argv[i], "--helmet")) last.helmet = true;
            else if (!strcmp(argv[i], "--armour")) last.armour = true;
            else if (!strcmp(argv[i], "--bare")) last.bare = true;
            else if (!strcmp(argv[i], "--grazing")) last.grazing = true;
            else if (!strcmp(argv[i], "--hurt")) last.hurt = true;
            else if (!strcmp(argv[i], "--health") && i + 1 < argc) last.health = atoi(argv[++i]);
            else if (!strcmp(argv[i], "--age") && i + 1 < argc) last.age = atoi(argv[++i]);
            else goto general;
            continue;
        }
    general:
        if (!strcmp(argv[i], "--seed") && i + 1 < argc) seed = atoll(argv[++i]);
        else if (!strcmp(argv[i], "--at") && i + 3 < argc) {
            for (int k = 0; k < 3; k++) pos[k] = (float)atof(argv[++i]);
            at = true;
        } else if (!strcmp(argv[i], "--look") && i + 2 < argc) {
            yaw = (float)atof(argv[++i]);
            pitch = (float)atof(argv[++i]);
            look = true;
        } else if (!strcmp(argv[i], "--anaglyph")) anaglyph = true;
        else if (!strcmp(argv[i], "--progress")) progress = true;
        else if (!strcmp(argv[i], "--half")) half = true;
        else if (!strcmp(argv[i], "--stage")) stage = true;
        else usage();
    }

    Math_initTables();
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    game.window = glfwCreateWindow(854, 480, "Stonewick view", nullptr, nullptr);
    if (!game.window) return 1;
    glfwMakeContextCurrent(game.window);
    glewInit();
    glGetError();
    Game_setFixedGlState();

    Options_setDefaults(&game.options);
    game.options.anaglyph3d = anaglyph ? 1 : 0;
    BlockTypes_init();
    BlockShapes_install();
    Tessellator_installGl();
    Textures_setAnaglyph(anaglyph);
    Game_loadTextures();
    Game_initAnimatedTextures();

    if (progress) {
        // The page as generation shows it part way through its first phase.
        Progress_setTitle("Generating level");
        snprintf(progressScreen.text, sizeof progressScreen.text, "%s", "Raising..");
        progressScreen.lastDraw = 0;
        Progress_setPercent(40);
        // The draw swapped; draw once more into the back buffer to read it.
        progressScreen.lastDraw = 0;
        Progress_setPercent(40);
        bool ok = save(out);
        glfwTerminate();
        return ok ? 0 : 1;
    }

    LevelGenConfig config = LevelGenConfig_defaults();
    config.fixedSeed = 1;
    config.seed = seed;
    Level_init(&game.level, 8, 8, 8);
    game.level.growTrees = 1;
    Level_generateNew(&game.level, 256, 256, 64, &config);
    ChunkRenderer_init(&game.chunkRenderer, &game.level, (int)game.textureTerrain);
    Player_init(&game.player, &game.level);
    if (at) Entity_setPos(&game.player.e, pos[0], pos[1], pos[2]);
    if (look || !at) {
        game.player.e.yRot = yaw;
        game.player.e.xRot = pitch;
    }
    Entity_beginTick(&game.player.e);
    game.level.player = &game.player;
    EntityTables_clear(&game.entities);
    entityTables = &game.entities;
    if (stage) buildStage();
    placeMobs(mobs);
    game.noHit = 1;
    game.heldBlockShown = -1;
    // A few animation steps so the water and lava tiles are not in their first state.
    for (int i = 0; i < 40; i++) {
        AnimatedTextures_tick(game.animatedTextures, 2, game.textureTerrain, anaglyph);
    }
    printf("player at %.2f %.2f %.2f, spawn %d %d %d\n", game.player.e.x, game.player.e.y, game.player.e.z,
           game.level.xSpawn, game.level.ySpawn, game.level.zSpawn);
    do {
        Game_renderFrame(0.0f);
        glfwPollEvents();
    } while (game.chunkRenderer.dirtyCount > 0);
    Game_renderFrame(0.0f);
    bool ok = save(out);
    glfwTerminate();
    return ok ? 0 : 1;
}

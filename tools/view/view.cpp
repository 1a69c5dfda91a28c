// stonewick-view OUT.png [--seed S] [--at X Y Z] [--look YAW PITCH] [--anaglyph] [--progress] [--half]
//                        [--fill X0 Y0 Z0 X1 Y1 Z1 ID] [--place X Y Z ID] [--ignite X Y Z] [--ticks N]
//                        [--stage] [--mob KIND FORWARD RIGHT TURN [--helmet] [--armour] [--bare] [--grazing] [--hurt]
//                         [--health H] [--age TICKS]]...
// Generates the level of seed S (256 x 256 x 64) as the game does, stands the
// player at the spawn (or X Y Z, eye height) looking along YAW and PITCH
// (degrees), draws frames until every chunk is compiled and saves the window.
// --progress saves the progress page of level generation instead. Runs in a
// directory holding resources/, or finds them beside the program as the game does. --half saves the picture at half size.
// Scene edits run in the order given, after the level is made: --fill sets a
// box of blocks, --place places one as the player does (water starts to flow,
// sand falls), --ignite lights the TNT block there, --ticks runs N ticks of the
// world (blocks, arrows, items, primed TNT, particles). A coordinate written
// @N is N blocks from the spawn on its axis.
// --mob stands a mob (zombie, skeleton, creeper, pig, spider, sheep) on the
// ground FORWARD blocks ahead of the player and RIGHT to the side, facing the
// camera turned by TURN degrees; the options after it dress or pose that mob.
// --stage levels a lawn in front of the player for them to stand on.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <GLFW/glfw3.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "base/math_tables.h"
#include "base/random.h"
#include "entity/block_effects.h"
#include "entity/item.h"
#include "entity/mob_kinds.h"
#include "entity/primed_tnt.h"
#include "entity/world_sim.h"
#include "game/block_editing.h"
#include "game/options.h"
#include "game/shell.h"
#include "platform/resource_files.h"
#include "mesh/block_shapes.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "render/frame.h"
#include "render/gl_context.h"
#include "render/renderer.h"
#include "render/tessellator_gl.h"
#include "render/textures.h"
#include "ui/progress_screen.h"
#include "world/block.h"

static void usage()
{
    fputs(
        "usage: stonewick-view OUT.png [--seed S] [--at X Y Z] [--look YAW PITCH] [--anaglyph] [--progress] [--half]\n"
        "                      [--fill X0 Y0 Z0 X1 Y1 Z1 ID] [--place X Y Z ID] [--ignite X Y Z] [--ticks N]\n"
        "       [--stage] [--mob KIND FORWARD RIGHT TURN [--helmet] [--armour] [--bare] [--grazing] [--hurt]\n"
        "        [--health H] [--age TICKS]]...\n",
        stderr);
    exit(2);
}

static bool half = false;

// The shell's world and the view's own window.
static WorldSim* world;
static GLFWwindow* window;

// Scene edits, kept as given and run once the level exists.
struct Edit {
    enum Kind { FILL, PLACE, IGNITE, TICKS } kind;
    const char* args[7];
};
static std::vector<Edit> edits;

// A coordinate: plain, or @N for N blocks from the spawn on that axis.
static float coordinate(const char* text, int spawn)
{
    if (text[0] == '@') return (float)spawn + (float)atof(text + 1);
    return (float)atof(text);
}

static int spawnOn(int axis)
{
    return axis == 0 ? world->level.xSpawn : axis == 1 ? world->level.ySpawn : world->level.zSpawn;
}

static void runEdit(const Edit& e)
{
    int c[6];
    switch (e.kind) {
    case Edit::FILL: {
        for (int k = 0; k < 6; k++) c[k] = (int)coordinate(e.args[k], spawnOn(k % 3));
        int id = atoi(e.args[6]);
        for (int x = c[0]; x <= c[3]; x++)
            for (int y = c[1]; y <= c[4]; y++)
                for (int z = c[2]; z <= c[5]; z++) Level_setTileNotifyAllOffline(&world->level, x, y, z, id);
        break;
    }
    case Edit::PLACE: {
        for (int k = 0; k < 3; k++) c[k] = (int)coordinate(e.args[k], spawnOn(k));
        int id = atoi(e.args[3]);
        const BlockType* type = Block_type(id);
        if (Level_setTileNotifyAllOffline(&world->level, c[0], c[1], c[2], id) && type && type->onPlacedByPlayer)
            type->onPlacedByPlayer(type, &world->level, c[0], c[1], c[2]);
        break;
    }
    case Edit::IGNITE: {
        for (int k = 0; k < 3; k++) c[k] = (int)coordinate(e.args[k], spawnOn(k));
        if (Level_getTile(&world->level, c[0], c[1], c[2]) != BLOCK_TNT) break;
        Level_setTileNotifyAllOffline(&world->level, c[0], c[1], c[2], BLOCK_AIR);
        Block_destroyEffect(blockTypes[BLOCK_TNT], world, c[0], c[1], c[2]);
        break;
    }
    case Edit::TICKS:
        for (int i = atoi(e.args[0]); i > 0; i--) WorldSim_tick(world);
        break;
    }
}

static void addEdit(Edit::Kind kind, int argCount, int* i, int argc, char** argv);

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
    const Entity* p = &world->player.e;
    float a = p->yRot * 3.1415927f / 180.0f;
    float fx = std::sin(a), fz = -std::cos(a);
    int ground = (int)(p->y - 1.62f);
    for (float f = 0.0f; f <= 12.0f; f += 0.5f) {
        for (float r = -8.0f; r <= 8.0f; r += 0.5f) {
            int x = (int)(p->x + fx * f - fz * r), z = (int)(p->z + fz * f + fx * r);
            for (int y = ground - 3; y < ground + 6; y++) {
                int id = y < ground - 1 ? BLOCK_DIRT : (y == ground - 1 ? BLOCK_GRASS : BLOCK_AIR);
                Level_setTileNotifyNone(&world->level, x, y, z, id);
            }
        }
    }
    Level_calcLightDepths(&world->level, 0, 0, world->level.width, world->level.height);
}

static void placeMobs(const std::vector<Placement>& list)
{
    const Entity* p = &world->player.e;
    float a = p->yRot * 3.1415927f / 180.0f;
    float fx = std::sin(a), fz = -std::cos(a);  // the camera's forward
    for (const Placement& pl : list) {
        if (world->entities.mobCount >= MOB_CAPACITY) break;
        float x = p->x + fx * pl.forward - fz * pl.right, z = p->z + fz * pl.forward + fx * pl.right;
        int ground = Level_getHighestTile(&world->level, (int)x, (int)z);
        Mob* m = &world->entities.mobs[world->entities.mobCount];
        const MobKind* k = MobKind_get(pl.kind);
        if (!Mob_create(m, pl.kind, world, x, (float)ground + k->bbHeight / 2.0f, z)) continue;
        world->entities.mobCount++;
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
    glfwGetFramebufferSize(window, &w, &h);
    std::vector<uint8_t> rgb((size_t)w * h * 3), flipped(rgb.size());
    GlContext_readFrame(w, h, rgb.data());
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
    File_binaryStandardStreams();
    world = Shell_world();
    if (argc < 2) usage();
    const char* out = argv[1];
    int64_t seed = 20260101;
    bool at = false, look = false, anaglyph = false, progress = false, stage = false;
    const char* atText[3] = {"0", "0", "0"};
    float yaw = 45.0f, pitch = 15.0f;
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
            for (int k = 0; k < 3; k++) atText[k] = argv[++i];
            at = true;
        } else if (!strcmp(argv[i], "--look") && i + 2 < argc) {
            yaw = (float)atof(argv[++i]);
            pitch = (float)atof(argv[++i]);
            look = true;
        } else if (!strcmp(argv[i], "--anaglyph")) anaglyph = true;
        else if (!strcmp(argv[i], "--progress")) progress = true;
        else if (!strcmp(argv[i], "--half")) half = true;
        else if (!strcmp(argv[i], "--stage")) stage = true;
        else if (!strcmp(argv[i], "--fill")) addEdit(Edit::FILL, 7, &i, argc, argv);
        else if (!strcmp(argv[i], "--place")) addEdit(Edit::PLACE, 4, &i, argc, argv);
        else if (!strcmp(argv[i], "--ignite")) addEdit(Edit::IGNITE, 3, &i, argc, argv);
        else if (!strcmp(argv[i], "--ticks")) addEdit(Edit::TICKS, 1, &i, argc, argv);
        else usage();
    }

    Math_initTables();
    Math_seedRandom(Platform_seedTime());
    // The resources as the game finds them: here, or beside the program.
    char looked[2048];
    if (!Resources_locate(looked, sizeof looked)) {
        fprintf(stderr, "stonewick-view: no resources found; looked in:\n%s", looked);
        return 1;
    }
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    window = glfwCreateWindow(854, 480, "Stonewick view", nullptr, nullptr);
    if (!window) return 1;
    glfwMakeContextCurrent(window);
    Shell_setWindow(window);
    char glError[200];
    if (!GlContext_load(glError, sizeof glError)) {
        fprintf(stderr, "GLEW init failed: %s\n", glError);
        return 1;
    }
    GlContext_setFixedState();
    Render_init(Shell_renderer(), nullptr);

    Options_setDefaults(Shell_options());
    Shell_options()->anaglyph3d = anaglyph ? 1 : 0;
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
    // The picture's camera and crowd stand still; blocks, arrows, items and TNT tick.
    WorldSim_init(world, nullptr);
    world->rules.mobsFrozen = 1;
    world->rules.playerFrozen = 1;
    Level_generateNew(&world->level, 256, 256, 64, &config);
    WorldSim_levelIn(world, WORLD_LEVEL_LOADED, nullptr);
    Render_attachLevel(Shell_renderer(), &world->level, Shell_terrainTexture());
    WorldSim_setParticleTextures(world, Shell_terrainTexture(), Textures_get("resources/particles.png"));
    for (const Edit& e : edits) runEdit(e);
    if (at) {
        float pos[3];
        for (int k = 0; k < 3; k++) pos[k] = coordinate(atText[k], spawnOn(k));
        Entity_setPos(&world->player.e, pos[0], pos[1], pos[2]);
    }
    if (look || !at) {
        world->player.e.yRot = yaw;
        world->player.e.xRot = pitch;
    }
    Entity_beginTick(&world->player.e);
    if (stage) buildStage();
    placeMobs(mobs);
    Game_resetBlockEditing();
    // A few animation steps so the water and lava tiles are not in their first state.
    for (int i = 0; i < 40; i++) Game_tickAnimatedTextures();
    printf("player at %.2f %.2f %.2f, spawn %d %d %d\n", world->player.e.x, world->player.e.y,
           world->player.e.z, world->level.xSpawn, world->level.ySpawn, world->level.zSpawn);
    do {
        Game_renderFrame(0.0f);
        glfwPollEvents();
    } while (!Render_allBuilt(Shell_renderer()));
    Game_renderFrame(0.0f);
    bool ok = save(out);
    Render_shutdown(Shell_renderer());
    Textures_releaseAll();
    glfwTerminate();
    return ok ? 0 : 1;
}

static void addEdit(Edit::Kind kind, int argCount, int* i, int argc, char** argv)
{
    if (*i + argCount >= argc) usage();
    Edit e{kind, {}};
    for (int k = 0; k < argCount; k++) e.args[k] = argv[++*i];
    edits.push_back(e);
}

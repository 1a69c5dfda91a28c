// Start-up, the main loop and shutdown. The start-up sequence below is kept
// in one place, step by step, so the order of everything the game sets up can
// be read top to bottom.
#include "game/game.h"

#include "game/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>


#include <GLFW/glfw3.h>

#include "audio/music.h"
#include "audio/sound.h"
#include "entity/block_effects.h"
#include "entity/entity_sound.h"
#include "entity/mob_kinds.h"
#include "entity/pick.h"
#include "game/net_play.h"
#include "mesh/animated_texture.h"
#include "mesh/block_shapes.h"
#include "persist/level_file.h"
#include "platform/clock.h"
#include "platform/heap.h"
#include "platform/resource_files.h"
#include "platform/signals.h"
#include "render/font.h"
#include "render/frame.h"
#include "render/gl_context.h"
#include "render/gui_draw.h"
#include "render/renderer.h"
#include "render/tessellator_gl.h"
#include "render/textures.h"
#include "ui/gui.h"
#include "ui/menus.h"
#include "ui/progress_screen.h"
#include "ui/ui_hooks.h"
#include "world/block.h"

Game game;

// Start-up failed before any level existed: report, release what was made, exit 1.
[[noreturn]] static void failStartup(const char* message)
{
    fputs(message, stderr);
    fputs("Failed to initialize game\n", stderr);
    Sound_shutdown();
    if (game.window) glfwDestroyWindow(game.window);
    game.window = nullptr;
    glfwTerminate();
    exit(1);
}

// No resources here or beside the program: instead of a white, textless
// world, a screen (in the font built into the program) naming every folder
// looked in, until the window is closed; then exit status 1.
[[noreturn]] static void showMissingResources(const char* looked)
{
    Tessellator_installGl();
    Font_initBuiltIn(&game.font);
    Screen* s = ErrorScreen_build(Game_guiWidth(), &game.font, "Resources not found",
                                  "Stonewick looked for its images and sounds in:");
    while (!glfwWindowShouldClose(game.window) && !Platform_quitRequested()) {
        glfwPollEvents();
        int fbw = 0, fbh = 0;
        glfwGetFramebufferSize(game.window, &fbw, &fbh);
        if (fbw > 0 && fbh > 0) {
            int w = Gui_width(fbw, fbh);
            Screen_relayout(s, w);
            Gui_beginBlackPage(fbw, fbh);
            Gui_setupProjection(w);
            s->render(s, 0, 0);
            // One folder a line under the text.
            int y = 124;
            for (const char* line = looked; *line && y < GUI_HEIGHT - 10; y += 10) {
                const char* end = strchr(line, '\n');
                size_t n = end ? (size_t)(end - line) : strlen(line);
                char text[256];
                snprintf(text, sizeof text, "%.*s", (int)std::min(n, sizeof text - 1), line);
                Gui_drawCentredString(s, text, w / 2, y, 0xE0C0C0);
                line += n + (end ? 1 : 0);
            }
            glfwSwapBuffers(game.window);
        }
        Platform_sleepMillis(20);
    }
    Sound_shutdown();
    glfwDestroyWindow(game.window);
    game.window = nullptr;
    glfwTerminate();
    exit(1);
}

// The seed of the frame-rate probe's level.
static const int64_t kBenchSeed = 20260101;

void Game_loadTextures()
{
    game.textureTerrain = Textures_get("resources/terrain.png");
    game.textureDirt = Textures_get("resources/dirt.png");
    game.textureRock = Textures_get("resources/rock.png");
    game.textureWater = Textures_get("resources/water.png");
    game.textureGui = Textures_get("resources/gui.png");
    game.textureIcons = Textures_get("resources/icons.png");
    Font_init(&game.font, "resources/default.png");
    // The progress screen draws into the game's window with its dirt and font.
    progressScreen.window = game.window;
    progressScreen.textureDirt = game.textureDirt;
    progressScreen.font = &game.font;
}

void Game_initAnimatedTextures()
{
    LavaTexture_init(&game.lavaTexture, (int)blockTypes[BLOCK_LAVA]->textureId);
    WaterTexture_init(&game.waterTexture, (int)blockTypes[BLOCK_WATER]->textureId);
    game.animatedTextures[0] = &game.lavaTexture;
    game.animatedTextures[1] = &game.waterTexture;
    game.animatedTextureCount = 2;
}

static void grabMouse()
{
    int w = 0, h = 0;
    glfwGetWindowSize(game.window, &w, &h);
    glfwSetInputMode(game.window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPos(game.window, w * 0.5, h * 0.5);
    game.mouseGrabbed = 1;
}

// When start-up began: the probe's "launch to fully drawn" counts from here.
static int64_t launchNanos;

// A newly generated level (never a loaded one) is filled with mobs at once.
static void spawnNewLevelMobs()
{
    Progress_setText("Spawning..");
    Level_spawnNewLevelMobs(&game.level, &game.levelGen.progress);
}

static void startUp()
{
    launchNanos = Clock_nanos();
    // 1. Progress time stamp.
    progressScreen.lastDraw = Clock_millis();
    // Resources: here, or beside the program (the install's, or the repository's from a build).
    char looked[2048];
    bool haveResources = Resources_locate(looked, sizeof looked);
    if (!haveResources) fprintf(stderr, "No resources found; looked in:\n%s", looked);
    // 2. Options: the defaults, then "options.txt".
    Options_load(&game.options);
    // 3. Audio output and the music loader (audio stays off without a device).
    Sound_init(game.options.music != 0, game.options.sound != 0);
    // 4. The connect thread when a host is given: it connects while start-up goes on.
    NetPlay_start();

    // 5. GLFW.
    if (!glfwInit()) failStartup("Failed to initialize GLFW\n");
    // 6. An OpenGL 2.0 context.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    // 7. The window.
    game.window = glfwCreateWindow(854, 480, "Stonewick 0.30", nullptr, nullptr);
    if (!game.window) {
        glfwTerminate();
        failStartup("Failed to create GLFW window\n");
    }
    // 8. Context, no vertical sync, GL entry points.
    glfwMakeContextCurrent(game.window);
    glfwSwapInterval(0);
    char glError[200];
    if (!GlContext_load(glError, sizeof glError)) {
        char msg[256];
        snprintf(msg, sizeof msg, "GLEW init failed: %s\n", glError);
        failStartup(msg);
    }
    // 9. Nothing left over from loading the entry points.
    GlContext_checkError("Pre startup");

    // 10. Fixed GL state, and the renderer with what the probe leaves out.
    GlContext_setFixedState();
    RendererSettings drawing = RendererSettings_defaults();
    if (game.benchFrameSeconds > 0) {
        drawing.cullBackFaces = (game.benchCull & 1) != 0;
        drawing.cullHidden = (game.benchCull & 2) != 0;
        drawing.cullQuads = (game.benchCull & 4) != 0;
        if (game.benchCull & 8) drawing.quadsOnlyWhenPaying = false;
        drawing.geometry = game.benchGeometry;
    }
    Render_init(&game.renderer, &drawing);
    GlContext_checkError("Startup");
    if (!haveResources) showMissingResources(looked);

    // Fullscreen when it was left so (never for the frame-rate probe's fixed window).
    if (game.benchFrameSeconds <= 0) Game_applyFullscreenOption();
    // 11. Grab the mouse (the frame-rate probe keeps its fixed view instead).
    if (game.benchFrameSeconds <= 0) grabMouse();
    // 12. Input callbacks.
    Input_install(game.window);

    // 13. Block table with the block shapes; anaglyph colours from the options.
    BlockTypes_init();
    BlockEffects_install();
    BlockShapes_install();
    Tessellator_installGl();
    Textures_setAnaglyph(game.options.anaglyph3d != 0);
    // 14. The player's name.
    snprintf(game.playerName, sizeof game.playerName, "%s", CommandLine_playerName(&game.cmd));
    // 15. The start-up textures and the font.
    Game_loadTextures();
    Game_installUiHooks();
    // 16. The animated lava and water tiles, each updated once.
    Game_initAnimatedTextures();
    for (int i = 0; i < game.animatedTextureCount; i++) AnimatedTexture_update(game.animatedTextures[i]);
    // 17. No sound follows an entity; empty entity tables; entity sounds go to the mixer.
    Sound_detachSources();
    EntityTables_clear(&game.entities);
    entityTables = &game.entities;
    entitySoundHooks.playAtEntity = Sound_playAtEntity;
    entitySoundHooks.moveSource = Sound_moveSource;
    // 18. The level: read or generated behind the progress screen. A level file's
    //     entities wait in its graph until the player is made.
    LevelGraph levelGraph;
    game.levelGen = LevelGenConfig_defaults();
    game.levelGen.progress = ProgressScreen_sink();
    snprintf(game.levelGen.creator, sizeof game.levelGen.creator, "%s", game.playerName);
    bool loadedLevel = false;
    if (game.cmd.host[0]) {
        Level_initEmpty(&game.level);
    } else if (game.benchFrameSeconds > 0) {
        // The frame-rate probe measures one fixed level, never the player's own.
        LevelGenConfig probe = game.levelGen;
        probe.fixedSeed = 1;
        probe.seed = kBenchSeed;
        Level_init(&game.level, 8, 8, 8);
        int size = 128 << game.benchSize;
        Level_generateNew(&game.level, size, size, 64, &probe);
    } else if (Game_loadLevel(&levelGraph)) {
        loadedLevel = true;
    } else {
        // No level.dat (or one that could not be read): a new level, filled with mobs.
        spawnNewLevelMobs();
    }
    // 19. Chunk renderer and the player at the spawn (every way to a level
    //     above leaves its light depths computed).
    Render_attachLevel(&game.renderer, &game.level, game.textureTerrain);
    Player_init(&game.player, &game.level);
    if (game.benchFrameSeconds > 0) {
        game.player.e.yRot = 45.0f;  // the probe's fixed view: diagonally across the island
        game.player.e.xRot = 15.0f;
        if (game.benchAt) {
            Entity_setPos(&game.player.e, game.benchX, game.benchY, game.benchZ);
            game.player.e.yRot = game.benchYaw;
            game.player.e.xRot = game.benchPitch;
        }
    }
    Entity_beginTick(&game.player.e);  // the first frames interpolate from where it stands
    game.level.player = &game.player;
    if (game.benchFrameSeconds > 0 && game.benchMobs > 0) Game_placeProbeMobs(game.benchMobs);
    // 20. Entities from the level file (single-player).
    bool restored = Game_restoreEntities(&levelGraph);
    // Every chunk compiled before the first frame, so it shows no holes; the
    // player may have been put back where they stood.
    Render_buildAll(&game.renderer, game.player.e.x, game.player.e.y, game.player.e.z);
    Game_releaseMemorySoon();
    // 21. Rules of play.
    game.level.creativeMode = 0;
    game.level.growTrees = 1;
    // 22. The default inventory, unless the file gave the player: ten TNT in the last slot.
    if (!restored) Player_giveStartingTnt(&game.player);
    // A new level goes to disk at once; for a loaded one, a folder it cannot be saved in is told now.
    if (loadedLevel) Game_checkLevelWritable();
    else Game_saveNewLevel();
    // 23. Particles; lit TNT and explosions add theirs to the game's engine.
    ParticleEngine_init(&game.particles, &game.level, game.textureTerrain, Textures_get("resources/particles.png"));
    particleEngine = &game.particles;
    game.noHit = 1;
    game.heldBlockShown = -1;
    game.swingTime = -1;
    game.lastBreakX = game.lastBreakY = game.lastBreakZ = -1;

    // 24. The game timer.
    Timer_init(&game.timer, 20.0f);
    // 25. Multiplayer: "Connecting.." until the server's level is in.
    if (game.cmd.host[0]) NetPlay_showConnecting();
    // 26.
    GlContext_checkError("Post startup");
    // The pointer moved into the grabbed window while the level was made: take
    // those events now and centre again, so the first frame's mouse look is still.
    if (game.benchFrameSeconds <= 0) {
        glfwPollEvents();
        game.inputCount = 0;
        grabMouse();
    }
}

void Game_renderFrame(float pt)
{
    // Clicks on the open screen, and the game menu when the window loses focus.
    Game_screenPreamble();
    Sound_setListener(&game.player.e);
    Sound_setOptions(game.options.music != 0, game.options.sound != 0);
    Input_mouseLook();
    game.noHit =
        Pick_underCrosshair(&game.player.e, pt, &game.level, &game.entities, &game.hitResult, &game.pickedEntity) ? 0
                                                                                                                  : 1;
    game.pickRemovals = game.entities.removals;

    FrameView view{};
    view.player = &game.player;
    view.level = &game.level;
    view.entities = &game.entities;
    view.particles = &game.particles;
    view.partialTick = pt;
    glfwGetFramebufferSize(game.window, &view.framebufferWidth, &view.framebufferHeight);
    view.viewDistance = game.options.viewDistance;
    view.anaglyph = game.options.anaglyph3d != 0;
    view.bobView = game.options.bobView != 0;
    view.hit = &game.hitResult;
    view.noHit = game.noHit != 0;
    view.breakProgress = game.breakProgress;
    view.breakHardness = game.breakHardness;
    view.swinging = game.swinging != 0;
    view.swingTime = game.swingTime;
    view.itemHeight = game.itemHeight;
    view.itemHeightO = game.itemHeightO;
    view.heldBlock = game.heldBlockShown;
    view.raining = game.raining != 0;
    view.rainTick = game.rainTick;
    view.font = &game.font;
    // The remote player under the crosshair gets its name tag.
    for (int32_t i = 0; i < game.entities.networkPlayerCount; i++) {
        Entity* e = game.entities.networkPlayers[i];
        if (!e || e != game.pickedEntity) continue;
        view.pickedPlayer = e;
        view.pickedPlayerName = ((const NetworkPlayer*)e)->name;  // the head is the record's first field
    }
    view.textureTerrain = game.textureTerrain;
    view.textureRock = game.textureRock;
    view.textureWater = game.textureWater;
    FrameResult drawn = Frame_render(&game.renderer, &view);
    game.fogRed = drawn.fogRed;
    game.fogGreen = drawn.fogGreen;
    game.fogBlue = drawn.fogBlue;
    game.chunkUpdates += drawn.chunkUpdates;
}

// The frame-rate probe: waits until every chunk is compiled, then times each
// frame for the given number of seconds and prints the figures.
struct FrameProbe {
    bool measuring;
    int64_t start;
    int64_t last;
    std::vector<double> millis;
    std::vector<int32_t> quads;
    std::vector<int32_t> chunks;
    std::vector<int32_t> tested;
    std::vector<double> cullWork, cullWait;
    bool oracleAsked;  // the frame after the figures counts the quads owning a pixel
};

template <typename T>
static T median(std::vector<T> v)
{
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Resident memory in MB (0 where it cannot be read).
static double residentMegabytes()
{
    return (double)Heap_residentBytes() / (1024.0 * 1024.0);
}

static void probeFrame(FrameProbe* probe)
{
    int64_t now = Clock_nanos();
    if (probe->oracleAsked) {
        printf("quads_owning_pixels %d\n", Render_counts(&game.renderer).quadsOwningPixels);
        fflush(stdout);
        glfwSetWindowShouldClose(game.window, GLFW_TRUE);
        return;
    }
    if (!probe->measuring) {
        if (!Render_allBuilt(&game.renderer)) return;
        printf("launch to fully drawn %.3f s\n", (double)(now - launchNanos) / 1.0e9);
        probe->measuring = true;
        probe->start = probe->last = now;
        probe->millis.reserve((size_t)game.benchFrameSeconds * 4096);
        probe->quads.reserve((size_t)game.benchFrameSeconds * 4096);
        probe->chunks.reserve((size_t)game.benchFrameSeconds * 4096);
        return;
    }
    probe->millis.push_back((double)(now - probe->last) / 1.0e6);
    const RenderCounts counts = Render_counts(&game.renderer);
    probe->quads.push_back(counts.quadsDrawn);
    probe->chunks.push_back(counts.chunksDrawn);
    probe->tested.push_back(counts.quadsTested);
    probe->cullWork.push_back((double)counts.cullWorkNanos / 1.0e6);
    probe->cullWait.push_back((double)counts.cullWaitNanos / 1.0e6);
    probe->last = now;
    if (now - probe->start < (int64_t)game.benchFrameSeconds * 1000000000LL) return;
    std::vector<double> sorted = probe->millis;
    std::sort(sorted.begin(), sorted.end());
    size_t n = sorted.size();
    double p99 = n ? sorted[std::min(n - 1, (size_t)((double)n * 0.99))] : 0.0;
    printf("frames %zu\nmedian_ms %.3f\np99_ms %.3f\nfps %.1f\n", n, median(probe->millis), p99,
           (double)n / (double)game.benchFrameSeconds);
    printf("quads_median %d\nchunks_drawn_median %d\nresident_mb %.1f\n", median(probe->quads), median(probe->chunks),
           residentMegabytes());
    // The per-quad step: quads it tested (those the chunks alone would draw), the
    // work on its threads and the frame's wait for it.
    printf("quads_tested_median %d\ncull_work_ms_median %.3f\ncull_wait_ms_median %.3f\n", median(probe->tested),
           median(probe->cullWork), median(probe->cullWait));
    // Where the memory is: the heap in use and held by malloc, and the quads kept for every chunk.
    HeapUse heap = Heap_use();
    printf("heap_in_use_mb %.1f\nheap_held_mb %.1f\nquads_stored %ld\n", (double)heap.inUseBytes / 1048576.0,
           (double)heap.heldBytes / 1048576.0, (long)counts.quadsStored);
    fflush(stdout);
    if (game.benchOracle) {
        Render_countOwningQuads(&game.renderer);
        probe->oracleAsked = true;
        return;
    }
    glfwSetWindowShouldClose(game.window, GLFW_TRUE);
}

// The frame just drawn, saved before it is shown; the chat history says where.
static void takeScreenshot(int fbw, int fbh)
{
    game.screenshotRequested = false;
    char message[CHAT_LINE_BYTES];
    Screenshot_takeFrame("screenshots", fbw, fbh, message, sizeof message);
    Chat_addLine(&game.chat, message);
}

// Start-up's buffers and the first frames' peak (the software renderer holds
// every chunk drawn before occlusion settles) are freed by now but still
// resident.
static const int64_t kReleaseMemoryDelayMillis = 3000;

void Game_releaseMemorySoon()
{
    game.releaseMemoryAtMillis = Clock_millis() + kReleaseMemoryDelayMillis;
}

static void releaseMemoryWhenDue()
{
    if (game.releaseMemoryAtMillis == 0 || Clock_millis() < game.releaseMemoryAtMillis) return;
    if (!Render_allBuilt(&game.renderer)) return;  // a server's level still being compiled
    Heap_releaseFreePages();
    game.releaseMemoryAtMillis = 0;
}

static void mainLoop()
{
    FrameProbe probe{};
    int64_t lastSecond = Clock_millis();
    int frames = 0;
    while (!glfwWindowShouldClose(game.window)) {
        // 1. The screen open as the frame begins: only it takes this frame's click.
        game.frameStartScreen = game.currentScreen;
        // 2. Events (the callbacks queue input).
        glfwPollEvents();
        if (Platform_quitRequested()) {
            // Ctrl-C or SIGTERM: leave exactly as if the window were closed.
            glfwSetWindowShouldClose(game.window, GLFW_TRUE);
        }
        // 3. Timer and the due ticks.
        Timer_advance(&game.timer);
        for (int i = 0; i < game.timer.ticks; i++) Game_tick();
        // 4.
        GlContext_checkError("Pre render");
        // 5. A dead player sees the game-over screen.
        if (!game.currentScreen && game.player.e.health <= 0) Game_openScreen(nullptr);
        // 6-7. The frame, unless a connection is being set up or the window is
        //      minimised (a framebuffer of 0 x 0 has nothing to draw into).
        int fbw = 0, fbh = 0;
        glfwGetFramebufferSize(game.window, &fbw, &fbh);
        Screen_relayout(game.currentScreen, Gui_width(fbw, fbh));
        if (!game.connecting && fbw > 0 && fbh > 0) {
            Game_renderFrame(game.timer.partialTick);
            Game_drawOverlay(game.timer.partialTick);
            if (game.screenshotRequested) takeScreenshot(fbw, fbh);
            glfwSwapBuffers(game.window);
            if (game.options.limitFramerate) Platform_sleepMillis(5);
            GlContext_checkError("Post render");
        } else if (game.screenshotRequested) {
            takeScreenshot(0, 0);
        }
        if (game.benchFrameSeconds > 0) probeFrame(&probe);
        releaseMemoryWhenDue();
        // 8. Frame-rate line, once a second.
        frames++;
        while (Clock_millis() >= lastSecond + 1000) {
            snprintf(game.fpsText, sizeof game.fpsText, "%d fps, %d chunk updates", frames, game.chunkUpdates);
            game.chunkUpdates = 0;
            frames = 0;
            lastSecond += 1000;
        }
    }
}

void Game_newLevel(int sizeIndex)
{
    // 1. Sounds stop following the old level's entities, which all go.
    Sound_detachSources();
    EntityTables_clear(&game.entities);
    // 2-3. A new level of 128, 256 or 512 blocks square, 64 high.
    Render_detachLevel(&game.renderer);
    int size = 128 << sizeIndex;
    Level_generateNew(&game.level, size, size, 64, &game.levelGen);
    // 4. Its mobs, behind "Spawning..".
    spawnNewLevelMobs();
    // 5.
    game.level.creativeMode = 0;
    game.level.growTrees = 1;
    // 6.
    Render_attachLevel(&game.renderer, &game.level, game.textureTerrain);
    // 7. A new player at the new spawn, with ten TNT.
    game.player = Player{};
    Player_init(&game.player, &game.level);
    Entity_beginTick(&game.player.e);
    game.level.player = &game.player;
    Render_buildAll(&game.renderer, game.player.e.x, game.player.e.y, game.player.e.z);
    Game_releaseMemorySoon();
    Player_giveStartingTnt(&game.player);
    // 8. No particle of the old level stays.
    ParticleEngine_clear(&game.particles);
    // On disk at once, in the background.
    Game_saveNewLevel();
}

void Game_shutdown()
{
    // 1. Save the level (single-player; never the frame-rate probe's level).
    Game_saveAtShutdown();
    // 2. Close the connection.
    NetPlay_shutdown();
    // 3. What draws (every GL object and texture, while the context is
    //    current), then the level.
    Render_shutdown(&game.renderer);
    Textures_releaseAll();
    Level_destroy(&game.level);
    // 4. Audio: the loader and the output stopped, every sound freed.
    Sound_shutdown();
    // 5. The window.
    glfwDestroyWindow(game.window);
    game.window = nullptr;
    glfwTerminate();
}

void Game_run()
{
    startUp();
    mainLoop();
    Game_shutdown();
}

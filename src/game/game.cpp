// Start-up, the main loop and shutdown. Start-up reads as its list of phases
// (startUp, at the end of them), so the order of everything the game sets up
// can be read top to bottom.
#include "game/game.h"
#include "game/block_editing.h"
#include "game/fullscreen.h"
#include "game/input.h"
#include "game/level_saving.h"
#include "game/screen_control.h"
#include "game/tick.h"

#include "game/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <GLFW/glfw3.h>

#include "audio/music.h"
#include "audio/sound.h"
#include "game/net_play.h"
#include "game/probe.h"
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

WorldSim* Shell_world()
{
    return &game.world;
}

Renderer* Shell_renderer()
{
    return &game.renderer;
}

Options* Shell_options()
{
    return &game.options;
}

void Shell_setWindow(GLFWwindow* window)
{
    game.window = window;
}

uint32_t Shell_terrainTexture()
{
    return game.textureTerrain;
}

void Shell_resetHeadless()
{
    memset((void*)&game, 0, sizeof game);  // zero as at process start; no other thread runs
    Options_setDefaults(&game.options);
    Timer_init(&game.timer, 20.0f);
    Input_reset();
    Game_resetBlockEditing();
}

void Shell_setRaining(bool on)
{
    game.raining = on ? 1 : 0;
}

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

void Game_tickAnimatedTextures()
{
    AnimatedTextures_tick(game.animatedTextures, game.animatedTextureCount, game.textureTerrain,
                          game.options.anaglyph3d != 0);
}

void Game_initAnimatedTextures()
{
    LavaTexture_init(&game.lavaTexture, (int)blockTypes[BLOCK_LAVA]->textureId);
    WaterTexture_init(&game.waterTexture, (int)blockTypes[BLOCK_WATER]->textureId);
    game.animatedTextures[0] = &game.lavaTexture;
    game.animatedTextures[1] = &game.waterTexture;
    game.animatedTextureCount = 2;
}

// Options from "options.txt", the audio output and the music loader (audio
// stays off without a device), and the connect thread when a host is given: it
// connects while the rest of start-up goes on.
static bool startServices(char* looked, size_t lookedSize)
{
    progressScreen.lastDraw = Clock_millis();
    // Resources: here, or beside the program (the install's, or the repository's from a build).
    bool haveResources = Resources_locate(looked, lookedSize);
    if (!haveResources) fprintf(stderr, "No resources found; looked in:\n%s", looked);
    Options_load(&game.options);
    Sound_init(game.options.music != 0, game.options.sound != 0);
    NetPlay_start();
    return haveResources;
}

// GLFW, the 854 x 480 window with an OpenGL 2.0 context, no vertical sync, the
// GL entry points, the fixed GL state and the renderer (with what the
// frame-rate probe leaves out).
static void openWindow()
{
    RendererSettings drawing = RendererSettings_defaults();
    if (Probe_running()) {
        const ProbeOptions* o = Probe_options();
        drawing.cullBackFaces = (o->cull & 1) != 0;
        drawing.cullHidden = (o->cull & 2) != 0;
        drawing.cullQuads = (o->cull & 4) != 0;
        if (o->cull & 8) drawing.quadsOnlyWhenPaying = false;
        drawing.geometry = o->geometry;
    }
    if (!glfwInit()) failStartup("Failed to initialize GLFW\n");
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    game.window = glfwCreateWindow(854, 480, "Stonewick 0.30", nullptr, nullptr);
    if (!game.window) {
        glfwTerminate();
        failStartup("Failed to create GLFW window\n");
    }
    glfwMakeContextCurrent(game.window);
    glfwSwapInterval(0);
    char glError[200];
    if (!GlContext_load(glError, sizeof glError)) {
        char msg[256];
        snprintf(msg, sizeof msg, "GLEW init failed: %s\n", glError);
        failStartup(msg);
    }
    // Nothing left over from loading the entry points.
    GlContext_checkError("Pre startup");
    GlContext_setFixedState();
    Render_init(&game.renderer, &drawing);
    GlContext_checkError("Startup");
}

// Fullscreen when it was left so, the mouse grabbed (the frame-rate probe keeps
// its fixed window and view instead) and the input callbacks installed.
static void takeInput()
{
    if (!Probe_running()) Game_applyFullscreenOption();
    if (!Probe_running()) Input_grabMouse();
    Input_install(game.window);
}

// The block table with its shapes, the anaglyph colours from the options, the
// player's name, the start-up textures and font, and the lava and water tiles
// (each updated once).
static void loadContent()
{
    BlockTypes_init();
    BlockShapes_install();
    Tessellator_installGl();
    Textures_setAnaglyph(game.options.anaglyph3d != 0);
    snprintf(game.playerName, sizeof game.playerName, "%s", CommandLine_playerName(&game.cmd));
    Game_loadTextures();
    Game_installUiHooks();
    Game_initAnimatedTextures();
    for (int i = 0; i < game.animatedTextureCount; i++) AnimatedTexture_update(game.animatedTextures[i]);
}

// The world, its entity sounds going to the mixer, and its first level: read
// or generated behind the progress screen (a server's comes later; until then
// the world's empty one stands in). A level file's entities wait in its graph
// until the player is made; the chunks are all compiled before the first frame,
// so it shows no holes.
static void makeWorld()
{
    EntitySoundHooks sounds{Sound_playAtEntity, Sound_moveSource, Sound_detachSources};
    WorldSim_init(&game.world, &sounds);
    LevelGraph levelGraph;
    game.levelGen = LevelGenConfig_defaults();
    game.levelGen.progress = ProgressScreen_sink();
    snprintf(game.levelGen.creator, sizeof game.levelGen.creator, "%s", game.playerName);
    WorldLevelSource source = WORLD_LEVEL_LOADED;
    bool singlePlayer = !game.cmd.host[0];
    bool loadedLevel = false;
    if (singlePlayer && Probe_running()) {
        // The frame-rate probe measures one fixed level, never the player's own.
        Probe_generateLevel(&game.world, &game.levelGen);
    } else if (singlePlayer) {
        loadedLevel = Game_loadLevel(&levelGraph);
        // No level.dat (or one that could not be read): a new level, filled with mobs.
        if (!loadedLevel) source = WORLD_LEVEL_GENERATED;
    }
    // Every way to a level above leaves its light depths computed.
    WorldSim_levelIn(&game.world, source, &game.levelGen.progress);
    Render_attachLevel(&game.renderer, &game.world.level, game.textureTerrain);
    if (Probe_running()) Probe_setUpView(&game.world);
    bool restored = Game_restoreEntities(&levelGraph);
    // The player may have been put back where they stood.
    Render_buildAll(&game.renderer, game.world.player.e.x, game.world.player.e.y, game.world.player.e.z);
    Game_releaseMemorySoon();
    // Ten TNT in the last slot, unless the file gave the player (a generated
    // level's player has them already).
    if (!restored && source != WORLD_LEVEL_GENERATED) Player_giveStartingTnt(&game.world.player);
    // A new level goes to disk at once; for a loaded one, a folder it cannot be saved in is told now.
    if (loadedLevel) Game_checkLevelWritable();
    else Game_saveNewLevel();
    WorldSim_setParticleTextures(&game.world, game.textureTerrain, Textures_get("resources/particles.png"));
    Game_resetBlockEditing();
}

// The game timer, and in multiplayer "Connecting.." until the server's level is in.
static void startPlaying()
{
    Timer_init(&game.timer, 20.0f);
    if (game.cmd.host[0]) NetPlay_showConnecting();
    GlContext_checkError("Post startup");
    // The pointer moved into the grabbed window while the level was made: take
    // those events now and centre again, so the first frame's mouse look is still.
    if (!Probe_running()) {
        glfwPollEvents();
        Input_dropQueue();
        Input_grabMouse();
    }
}

static void startUp()
{
    Probe_markLaunch();
    char looked[2048];
    bool haveResources = startServices(looked, sizeof looked);
    openWindow();
    if (!haveResources) showMissingResources(looked);
    takeInput();
    loadContent();
    makeWorld();
    startPlaying();
}

void Game_renderFrame(float pt)
{
    // Clicks on the open screen, and the game menu when the window loses focus.
    Game_screenPreamble();
    Sound_setListener(&game.world.player.e);
    Sound_setOptions(game.options.music != 0, game.options.sound != 0);
    Input_mouseLook();
    Game_pickUnderCrosshair(pt);
    const BlockEditingState* editing = BlockEditing_state();

    FrameView view{};
    view.player = &game.world.player;
    view.level = &game.world.level;
    view.entities = &game.world.entities;
    view.particles = &game.world.particles;
    view.partialTick = pt;
    glfwGetFramebufferSize(game.window, &view.framebufferWidth, &view.framebufferHeight);
    view.viewDistance = game.options.viewDistance;
    view.anaglyph = game.options.anaglyph3d != 0;
    view.bobView = game.options.bobView != 0;
    view.hit = &editing->hitResult;
    view.noHit = editing->noHit != 0;
    view.breakProgress = editing->breakProgress;
    view.breakHardness = editing->breakHardness;
    view.swinging = editing->swinging != 0;
    view.swingTime = editing->swingTime;
    view.itemHeight = editing->itemHeight;
    view.itemHeightO = editing->itemHeightO;
    view.heldBlock = editing->heldBlockShown;
    view.raining = game.raining != 0;
    view.rainTick = game.rainTick;
    view.font = &game.font;
    // The remote player under the crosshair gets its name tag.
    for (int32_t i = 0; i < game.world.entities.networkPlayerCount; i++) {
        Entity* e = game.world.entities.networkPlayers[i];
        if (!e || e != editing->pickedEntity) continue;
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
    int64_t lastSecond = Clock_millis();
    int frames = 0;
    while (!glfwWindowShouldClose(game.window)) {
        // The screen open as the frame begins: only it takes this frame's click.
        game.frameStartScreen = game.currentScreen;
        // Events (the callbacks queue input).
        glfwPollEvents();
        if (Platform_quitRequested()) {
            // Ctrl-C or SIGTERM: leave exactly as if the window were closed.
            glfwSetWindowShouldClose(game.window, GLFW_TRUE);
        }
        // Timer and the due ticks.
        Timer_advance(&game.timer);
        for (int i = 0; i < game.timer.ticks; i++) Game_tick();
        GlContext_checkError("Pre render");
        // A dead player sees the game-over screen.
        if (!game.currentScreen && game.world.player.e.health <= 0) Game_openScreen(nullptr);
        // The frame, unless a connection is being set up or the window is
        // minimised (a framebuffer of 0 x 0 has nothing to draw into).
        int fbw = 0, fbh = 0;
        glfwGetFramebufferSize(game.window, &fbw, &fbh);
        Screen_relayout(game.currentScreen, Gui_width(fbw, fbh));
        if (!NetPlay_waitingForLevel() && fbw > 0 && fbh > 0) {
            Game_renderFrame(game.timer.partialTick);
            Game_drawOverlay(game.timer.partialTick);
            if (game.screenshotRequested) takeScreenshot(fbw, fbh);
            glfwSwapBuffers(game.window);
            if (game.options.limitFramerate) Platform_sleepMillis(5);
            GlContext_checkError("Post render");
        } else if (game.screenshotRequested) {
            takeScreenshot(0, 0);
        }
        if (Probe_running() && Probe_afterFrame(&game.renderer)) glfwSetWindowShouldClose(game.window, GLFW_TRUE);
        releaseMemoryWhenDue();
        // Frame-rate line, once a second.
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
    // A new level of 128, 256 or 512 blocks square, 64 high.
    Render_detachLevel(&game.renderer);
    int size = 128 << sizeIndex;
    Level_generateNew(&game.world.level, size, size, 64, &game.levelGen);
    // The old entities and particles go; its mobs come behind "Spawning..",
    // and a new player stands at the new spawn with ten TNT.
    WorldSim_levelIn(&game.world, WORLD_LEVEL_GENERATED, &game.levelGen.progress);
    // What draws it, built around the player.
    Render_attachLevel(&game.renderer, &game.world.level, game.textureTerrain);
    Render_buildAll(&game.renderer, game.world.player.e.x, game.world.player.e.y, game.world.player.e.z);
    Game_releaseMemorySoon();
    // On disk at once, in the background.
    Game_saveNewLevel();
}

void Game_shutdown()
{
    // Save the level (single-player; never the frame-rate probe's level).
    Game_saveAtShutdown();
    // Close the connection.
    NetPlay_shutdown();
    // What draws (every GL object and texture, while the context is
    // current), then the world.
    Render_shutdown(&game.renderer);
    Textures_releaseAll();
    WorldSim_destroy(&game.world);
    // Audio: the loader and the output stopped, every sound freed.
    Sound_shutdown();
    // The window.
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

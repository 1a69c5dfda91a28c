// Start-up, the main loop and shutdown. The start-up sequence below is kept
// in one place, step by step, so the order of everything the game sets up can
// be read top to bottom.
#include "app/game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <GL/glu.h>

#include "platform/clock.h"
#include "platform/signals.h"
#include "render/animated_texture.h"
#include "render/font.h"
#include "render/tessellator.h"
#include "render/textures.h"

Game game;

unsigned Gl_checkError(const char* label)
{
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        printf("########## GL ERROR ##########\n");
        printf("@ %s\n", label);
        printf("%d: %s\n", (int)err, (const char*)gluErrorString(err));
        fflush(stdout);
        exit(0);
    }
    return GL_NO_ERROR;
}

// Start-up failed before any level existed: report, release what was made, exit 1.
[[noreturn]] static void failStartup(const char* message)
{
    fputs(message, stderr);
    fputs("Failed to initialize game\n", stderr);
    if (game.window) glfwDestroyWindow(game.window);
    game.window = nullptr;
    glfwTerminate();
    exit(1);
}

static void grabMouse()
{
    int w = 0, h = 0;
    glfwGetWindowSize(game.window, &w, &h);
    glfwSetInputMode(game.window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetCursorPos(game.window, w * 0.5, h * 0.5);
}

static void startUp()
{
    // 1. Progress time stamp.
    game.progressLastDraw = Timer_millis();
    // 2. Options.
    Options_setDefaults(&game.options);
    // 3. Audio output and the music loader: not yet.
    // 4. Connect thread when a host is given: not yet.

    // 5. GLFW.
    if (!glfwInit()) failStartup("Failed to initialize GLFW\n");
    // 6. An OpenGL 2.0 context.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    // 7. The window.
    game.window = glfwCreateWindow(854, 480, "Stonewick 0.30", nullptr, nullptr);
    if (!game.window) {
        glfwTerminate();
        failStartup("Failed to create GLFW window\n");
    }
    // 8. Context, no vertical sync, GL entry points.
    glfwMakeContextCurrent(game.window);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glfwSwapInterval(0);
    GLenum glewErr = glewInit();
    if (glewErr != GLEW_OK) {
        char msg[256];
        snprintf(msg, sizeof msg, "GLEW init failed: %s\n", (const char*)glewGetErrorString(glewErr));
        failStartup(msg);
    }
    // 9. Drop whatever error GLEW left behind.
    glGetError();
    Gl_checkError("Pre startup");

    // 10. Fixed GL state.
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.5f, 0.8f, 1.0f, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    Gl_checkError("Startup");

    // 11. Grab the mouse.
    grabMouse();
    // 12. Input callbacks.
    Input_install(game.window);

    // 13. Block table: not yet. Anaglyph colours from the options.
    Tessellator_installGl();
    Textures_setAnaglyph(game.options.anaglyph3d != 0);
    // 14. The player's name.
    snprintf(game.playerName, sizeof game.playerName, "%s", CommandLine_playerName(&game.cmd));
    // 15. The start-up textures and the font.
    game.textureTerrain = Textures_get("resources/terrain.png");
    game.textureDirt = Textures_get("resources/dirt.png");
    game.textureRock = Textures_get("resources/rock.png");
    game.textureWater = Textures_get("resources/water.png");
    game.textureGui = Textures_get("resources/gui.png");
    game.textureIcons = Textures_get("resources/icons.png");
    Font_init(&game.font, "resources/default.png");
    // 16. The animated lava and water tiles, each updated once.
    LavaTexture_init(&game.lavaTexture, 30);
    WaterTexture_init(&game.waterTexture, 14);
    game.animatedTextures[0] = &game.lavaTexture;
    game.animatedTextures[1] = &game.waterTexture;
    game.animatedTextureCount = 2;
    for (int i = 0; i < game.animatedTextureCount; i++) AnimatedTexture_update(game.animatedTextures[i]);
    // 17-23. The level, chunk renderer, player, entities, inventory and particles: not yet.

    // 24. The game timer.
    Timer_init(&game.timer, 20.0f);
    // 25. Multiplayer connection wait: not yet.
    // 26.
    Gl_checkError("Post startup");
}

void Game_tick()
{
    game.tickCount += 1;
    // Animated lava and water tiles into the terrain atlas.
    AnimatedTextures_tick(game.animatedTextures, game.animatedTextureCount, game.textureTerrain,
                          game.options.anaglyph3d != 0);
    // Queued input is consumed by the tick; until the player exists it only empties the queue.
    game.inputCount = 0;
}

static void drawFrame()
{
    int fbw = 0, fbh = 0;
    glfwGetFramebufferSize(game.window, &fbw, &fbh);
    glViewport(0, 0, fbw, fbh);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

static void mainLoop()
{
    int64_t lastSecond = Timer_millis();
    int frames = 0;
    while (!glfwWindowShouldClose(game.window)) {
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
        Gl_checkError("Pre render");
        // 6.
        glEnable(GL_TEXTURE_2D);
        // 7-8. The frame, unless a connection is being set up.
        if (!game.connecting) {
            drawFrame();
            glfwSwapBuffers(game.window);
            if (game.options.limitFramerate) Platform_sleepMillis(5);
            Gl_checkError("Post render");
        }
        // 9. Frame-rate line, once a second.
        frames++;
        while (Timer_millis() >= lastSecond + 1000) {
            snprintf(game.fpsText, sizeof game.fpsText, "%d fps, %d chunk updates", frames, game.chunkUpdates);
            game.chunkUpdates = 0;
            frames = 0;
            lastSecond += 1000;
        }
    }
}

void Game_shutdown()
{
    // 1. Save the level (single-player): not yet.
    // 2. Close the connection: not yet.
    // 3. Free the level: not yet.
    // 4. Audio: not yet.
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

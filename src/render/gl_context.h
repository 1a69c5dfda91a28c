// The OpenGL context the game draws into: its entry points, the fixed state
// every frame starts from, the error check at the game's check points, and
// reading the drawn frame back.
#pragma once
#include <cstddef>
#include <cstdint>

// Loads the GL entry points for the current context and drops any error the
// loader left; false with the loader's message in error.
bool GlContext_load(char* error, size_t size);
// Textures, smooth shading, blending, depth test and alpha test as every draw expects them.
void GlContext_setFixedState();
// A pending OpenGL error is reported on standard error with the label and
// ends the process with exit code 1.
void GlContext_checkError(const char* label);
// The back buffer's width x height pixels as RGB, bottom row first.
void GlContext_readFrame(int width, int height, uint8_t* rgb);

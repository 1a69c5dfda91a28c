// F2: the drawn frame saved as screenshots/YYYY-MM-DD_HH.MM.SS.png.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>

// The path for a screenshot taken at `when` in folder dir: the time stamp,
// with "-2", "-3", ... when the name is taken. False when no free name is left.
bool Screenshot_choosePath(const char* dir, time_t when, char* out, size_t size);
// Writes width x height RGB pixels (bottom row first, as OpenGL reads them) as
// a PNG in dir, creating the folder. The message for the chat history goes to
// message: "Saved screenshot as NAME" or why it failed.
bool Screenshot_write(const char* dir, time_t when, const uint8_t* rgb, int width, int height, char* message,
                      size_t size);
// Reads the back buffer of the current framebuffer and writes it.
bool Screenshot_takeFrame(const char* dir, int width, int height, char* message, size_t size);

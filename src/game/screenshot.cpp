// Screenshots: a free name by the time, the folder made when missing, the
// frame read back and written as PNG.
#include "game/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/gl_context.h"

#include "platform/file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBIW_WINDOWS_UTF8  // the path is UTF-8 on Windows too
#include <stb_image_write.h>

// Tries the plain time stamp first, then the suffixes -2 to -999, and leaves in out the first path
// File_exists does not find. It creates nothing itself, and after false the text in out must not
// be used.
bool Screenshot_choosePath(const char* dir, time_t when, char* out, size_t size)
{
    struct tm t;
    if (!Platform_localTime(when, &t)) return false;
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%d_%H.%M.%S", &t);
    for (int n = 1; n <= 999; n++) {
        int len =
            n == 1 ? snprintf(out, size, "%s/%s.png", dir, stamp) : snprintf(out, size, "%s/%s-%d.png", dir, stamp, n);
        // snprintf returns the length it needed, so a value of size or more means the path was cut
        // short.
        if (len < 0 || (size_t)len >= size) return false;
        if (!File_exists(out)) return true;
    }
    return false;
}

static void fail(char* message, size_t size, const char* why)
{
    snprintf(message, size, "Failed to save screenshot: %s", why);
}

bool Screenshot_write(const char* dir, time_t when, const uint8_t* rgb, int width, int height, char* message,
                      size_t size)
{
    // Tested before the folder is made, so a frame with no pixels leaves nothing on disk.
    if (width <= 0 || height <= 0 || !rgb) {
        fail(message, size, "nothing is drawn");
        return false;
    }
    if (!File_makeDirectory(dir)) {
        fail(message, size, strerror(errno));
        return false;
    }
    char path[512];
    if (!Screenshot_choosePath(dir, when, path, sizeof path)) {
        fail(message, size, "no free file name");
        return false;
    }
    // PNG rows run top to bottom; OpenGL's run bottom to top.
    size_t stride = (size_t)width * 3;
    // The input is const, so the rows are turned over in a copy: with height 3, row 0 of the PNG
    // comes from row 2 of rgb.
    std::vector<uint8_t> flipped(stride * (size_t)height);
    for (int y = 0; y < height; y++)
        memcpy(&flipped[(size_t)y * stride], &rgb[(size_t)(height - 1 - y) * stride], stride);
    // Cleared so that an older error is not reported as the reason this write failed.
    errno = 0;
    if (!stbi_write_png(path, width, height, 3, flipped.data(), (int)stride)) {
        // Kept before File_remove, which may change errno while it deletes a partly written file.
        int err = errno;
        File_remove(path);
        fail(message, size, err ? strerror(err) : "the file could not be written");
        return false;
    }
    const char* name = strrchr(path, '/');
    snprintf(message, size, "Saved screenshot as %s", name ? name + 1 : path);
    return true;
}

bool Screenshot_takeFrame(const char* dir, int width, int height, char* message, size_t size)
{
    // Answered before the buffer is made, so the player reads about the minimised window instead
    // of "nothing is drawn".
    if (width <= 0 || height <= 0) {
        fail(message, size, "the window is minimised");
        return false;
    }
    std::vector<uint8_t> rgb((size_t)width * (size_t)height * 3);
    GlContext_readFrame(width, height, rgb.data());
    return Screenshot_write(dir, time(nullptr), rgb.data(), width, height, message, size);
}

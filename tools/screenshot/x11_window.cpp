// Plain Xlib: walk the tree under the root window, read titles and geometry,
// XGetImage for pixels, WM_DELETE_WINDOW to close.
#include "screenshot/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <functional>

#include "platform/clock.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME through XFetchName. A window
// with neither gives an empty string, so callers need no separate failure case.
static std::string windowTitle(Display* d, Window w)
{
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so 1024 reads at most 4096 bytes of title. A property of
    // another type still returns Success but with n at 0, which leaves the title empty and leads
    // to the fallback.
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success && data) {
        title.assign((const char*)data, n);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Gives 0 when the window doesn't state its process, which can't equal the nonzero pid that
// X11_findWindow compares it with.
static long windowPid(Display* d, Window w)
{
    Atom netPid = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, netPid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data) {
        // Xlib hands back format 32 items as C longs, even where a long has 64 bits, so the value
        // is read as a long and not as a 32-bit integer.
        if (n == 1 && format == 32) pid = *(const long*)data;
        XFree(data);
    }
    return pid;
}

// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being queried, so errors are swallowed here and the failing call's return value tells
// the caller.
static int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Visits a window before its children. The root is depth 0, so windows up to four levels below it
// are seen, which reaches clients that a window manager has wrapped in frames.
static void walk(Display* d, Window w, const std::function<void(Window)>& visit, int depth)
{
    if (depth > 4) return;
    visit(w);
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return;
    for (unsigned i = 0; i < n; i++) walk(d, kids[i], visit, depth + 1);
    if (kids) XFree(kids);
}

X11WindowInfo X11_findWindow(const std::string& titlePrefix, int timeoutMillis, int pid)
{
    X11WindowInfo found;
    int64_t until = Clock_millis() + timeoutMillis;
    // A busy server can refuse a connection for a moment: keep trying for the whole wait.
    Display* d = XOpenDisplay(nullptr);
    while (!d && Clock_millis() < until) {
        Platform_sleepMillis(50);
        d = XOpenDisplay(nullptr);
    }
    if (!d) return found;
    XSetErrorHandler(ignoreErrors);
    // The body runs before the clock is checked, so one search happens even with a timeout of 0 or
    // when connecting used up the wait.
    do {
        long bestArea = -1;
        walk(
            d, DefaultRootWindow(d),
            [&](Window w) {
                XWindowAttributes a;
                // IsViewable also requires every ancestor to be mapped, so a window inside a
                // hidden parent is passed over.
                if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return;
                if (pid != 0 && windowPid(d, w) != pid) return;
                std::string t = windowTitle(d, w);
                // A title shorter than the prefix fails the comparison. With no prefix the root
                // must be left out, or its area would beat the windows on it.
                if (!titlePrefix.empty()) {
                    if (t.compare(0, titlePrefix.size(), titlePrefix) != 0) return;
                } else if (w == DefaultRootWindow(d)) {
                    return;
                }
                long area = (long)a.width * a.height;
                // On equal areas the first one visited stays, so a parent wins over a child of the
                // same size.
                if (area > bestArea) {
                    bestArea = area;
                    found.id = w;
                    found.width = a.width;
                    found.height = a.height;
                    found.title = t;
                }
            },
            0);
        if (found.id) break;
        Platform_sleepMillis(50);
    } while (Clock_millis() < until);
    XCloseDisplay(d);
    return found;
}

bool X11_capture(unsigned long window, X11Capture* out)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XSetErrorHandler(ignoreErrors);
    XWindowAttributes a;
    bool ok = false;
    if (XGetWindowAttributes(d, window, &a)) {
        // The server refuses this for a window that is not viewable or lies partly off the screen.
        // With ignoreErrors installed that comes back as a null image, and out is left untouched.
        XImage* img = XGetImage(d, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (img) {
            out->width = a.width;
            out->height = a.height;
            out->rgb.resize((size_t)a.width * a.height * 3);
            for (int y = 0; y < a.height; y++) {
                for (int x = 0; x < a.width; x++) {
                    unsigned long p = XGetPixel(img, x, y);
                    uint8_t* o = &out->rgb[((size_t)y * a.width + x) * 3];
                    // The mask isolates a channel and its count of trailing zero bits moves it
                    // down: with red_mask 0xFF0000, pixel 0x336699 gives 0x330000, shifted by 16
                    // to 0x33.
                    o[0] = (uint8_t)((p & img->red_mask) >> __builtin_ctzl(img->red_mask));
                    o[1] = (uint8_t)((p & img->green_mask) >> __builtin_ctzl(img->green_mask));
                    o[2] = (uint8_t)((p & img->blue_mask) >> __builtin_ctzl(img->blue_mask));
                }
            }
            XDestroyImage(img);
            ok = true;
        }
    }
    XCloseDisplay(d);
    return ok;
}

bool X11_requestClose(unsigned long window)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XSetErrorHandler(ignoreErrors);
    XEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window. A nonzero
    // status means only that the event was sent, not that the window has closed.
    Status s = XSendEvent(d, window, False, NoEventMask, &ev);
    XFlush(d);
    XCloseDisplay(d);
    return s != 0;
}

bool X11_writePng(const X11Capture& cap, const std::string& path)
{
    // A capture that was never filled is 0 x 0 and is turned down here.
    if (cap.width <= 0 || cap.height <= 0) return false;
    return stbi_write_png(path.c_str(), cap.width, cap.height, 3, cap.rgb.data(), cap.width * 3) != 0;
}

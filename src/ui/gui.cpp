// GUI coordinates and the texts every 2D page is made of.
#include "ui/gui.h"

#include "render/font.h"
#include "render/tessellator_gl.h"
#include "ui/screen.h"

// Converts framebuffer and mouse positions to GUI units and draws shadowed text there, or nothing
// when the screen has no font.
int Gui_width(int framebufferWidth, int framebufferHeight)
{
    if (framebufferWidth <= 0 || framebufferHeight <= 0) return 0;
    // The product is taken in 64 bits so that it cannot overflow; 1280 x 720 gives 426, rounded
    // down.
    return (int)((int64_t)framebufferWidth * GUI_HEIGHT / framebufferHeight);
}

// The row is scaled from the bottom and flipped back: in a window 720 high, cy 0 gives 239 - 239 =
// 0 and cy 719 gives 239.
void Gui_mapMouse(double cx, double cy, int ww, int wh, int w, int* x, int* y)
{
    if (ww <= 0 || wh <= 0) {
        *x = 0;
        *y = 0;
        return;
    }
    *x = (int)((int64_t)(int)cx * w / ww);
    *y = GUI_HEIGHT - 1 - (int)((int64_t)(wh - 1 - (int)cy) * GUI_HEIGHT / wh);
}

void Gui_drawString(const Screen* screen, const char* text, int x, int y, uint32_t rgb)
{
    if (!screen->font) return;
    Font_drawShadow(screen->font, Tessellator_shared(), text, x, y, rgb & 0xFFFFFF);
}

void Gui_drawCentredString(const Screen* screen, const char* text, int cx, int y, uint32_t rgb)
{
    if (!screen->font) return;
    Font_drawShadow(screen->font, Tessellator_shared(), text, cx - Font_width(screen->font, text) / 2, y,
                    rgb & 0xFFFFFF);
}

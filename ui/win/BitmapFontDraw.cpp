// The font's drawing onto a locked surface of the display device.
#include "ui/BitmapFont.h"

#include "graphics/win/Surface.h"

CBitmapFont msgFont;

// Locks the whole surface for this one glyph and wraps its memory in a PixelBuffer, so that
// DrawGlyphPixels needs to know nothing of the display device.
bool CBitmapFont::DrawGlyph(CSurface* surface, int x, int y, uint16_t code, int textR, int textG,
                            int textB, int edgeR, int edgeG, int edgeB)
{
    if (!surface)
        return false;
    int width = 0, height = 0;
    surface->GetSize(&width, &height);
    void* pixels = nullptr;
    int pitch = 0;
    if (!surface->Lock(nullptr, &pixels, &pitch) || !pixels)
        return false;
    // Rows lie pitch bytes apart as the lock reports it, which can be more than the width needs.
    PixelBuffer dst = {(uint8_t*)pixels, pitch, width, height};
    DrawGlyphPixels(dst, x, y, code, textR, textG, textB, edgeR, edgeG, edgeB);
    surface->Unlock();
    return true;
}

/*
 * Clips rectangles against each other and hands the overlaps to the pixel routines. Callers split
 * a list with comp_Split first; the drawing functions then process each piece separately and rely
 * on being given pieces that do not overlap.
 */
#include "graphics/Compositor.h"

#include <stddef.h>

void comp_Split(const RECT* rects, int count, std::vector<RECT>* pieces)
{
    pieces->resize(count > 0 ? (size_t)count * 4 : 1);
    for (;;) {
        // A result above the buffer size is taken as the number of pieces needed, so the buffer
        // grows to it and the split runs again.
        int n = rect_Disjoint(rects, count, pieces->data(), (int)pieces->size());
        if (n <= (int)pieces->size()) {
            pieces->resize((size_t)n);
            return;
        }
        pieces->resize((size_t)n);
    }
}

int comp_ClipToSprite(RECT* out, const RECT& r, int x, int y, int w, int h)
{
    RECT c;
    if (!rect_Intersect(&c, r, rect_Make(x, y, x + w, y + h)))
        return 0;
    *out = rect_Make(c.left - x, c.top - y, c.right - x, c.bottom - y);
    return 1;
}

void comp_DrawImage(const PixelBuffer& target, const PixelBuffer& image, const RECT& cell,
                    int x, int y, int w, int h, const RECT* rects, int count, bool alpha)
{
    for (int i = 0; i < count; ++i) {
        RECT c;
        if (!comp_ClipToSprite(&c, rects[i], x, y, w, h))
            continue;
        // c is relative to the sprite: with x = 100, cell.left = 64 and a rectangle starting at
        // 130, c.left is 30, so pixels go from 94 to 130.
        RECT src = rect_Make(c.left + cell.left, c.top + cell.top, c.right + cell.left, c.bottom + cell.top);
        if (alpha)
            pix_AlphaOver(target, image, x + c.left, y + c.top, &src);
        else
            pix_Copy(target, image, x + c.left, y + c.top, &src);
    }
}

void comp_LayerOntoPage(const PixelBuffer& page, const PixelBuffer& layer, const RECT* pagePieces,
                        int pageCount, const RECT* coveredPieces, int coveredCount, bool alpha)
{
    for (int i = 0; i < pageCount; ++i) {
        for (int j = 0; j < coveredCount; ++j) {
            RECT r;
            if (!rect_Intersect(&r, pagePieces[i], coveredPieces[j]))
                continue;
            if (alpha)
                pix_BlendAlpha(page, layer, r.left, r.top, &r);
            else
                pix_Copy(page, layer, r.left, r.top, &r);
        }
    }
}

// The steps of the 2D compositor that need no window system: splitting a dirty list into pieces
// that do not overlap, drawing one image of a sprite inside the pieces, and putting a layer's
// surface onto a page where the page's pieces meet the layer's covered area.
//
// Translucent pixels must be composed once per layer and frame (a blend is not idempotent), but
// a dirty list may hold overlapping rectangles (an L-shaped overlap survives merging). Every step
// therefore works on disjoint pieces.
#pragma once

#include <vector>

#include "graphics/Blit.h"
#include "graphics/DirtyRectList.h"

// Disjoint pieces covering the list's rectangles.
void comp_Split(const RECT* rects, int count, std::vector<RECT>* pieces);
inline void comp_Split(const CDirtyRectList& list, std::vector<RECT>* pieces) { comp_Split(list.rects, list.count, pieces); }

// Intersects r with the sprite rectangle (x, y, x + w, y + h); the result is moved so that the
// sprite's top-left corner is (0, 0). 0 when empty.
int comp_ClipToSprite(RECT* out, const RECT& r, int x, int y, int w, int h);

// Draws the image cell of a sprite placed at (x, y) with size w x h inside each rectangle:
// alpha composition for images with an alpha channel, a copy otherwise.
void comp_DrawImage(const PixelBuffer& target, const PixelBuffer& image, const RECT& cell,
                    int x, int y, int w, int h, const RECT* rects, int count, bool alpha);

// The layer onto the page inside every intersection of a page piece with a covered piece:
// per-pixel alpha blend when alpha is set, else a copy.
void comp_LayerOntoPage(const PixelBuffer& page, const PixelBuffer& layer, const RECT* pagePieces,
                        int pageCount, const RECT* coveredPieces, int coveredCount, bool alpha);

// The one way the game sets up libpng to read: pictures and glyph sheets alike. The limits fit the
// game's own files, so that a damaged header or a chunk claiming gigabytes is refused by libpng
// before it allocates anything for it.
// No platform call; both build trees.
#pragma once

#include <png.h>

enum {
    IMG_PNG_MAX_CHUNK = 1 << 20,   // far above any chunk libpng keeps whole for these files
    IMG_PNG_MAX_CACHED_CHUNKS = 32,
};

// A read structure with the limits set (sides up to maxSide) and every ancillary chunk but tRNS
// skipped unread: the game uses none of them. Errors jump to png_jmpbuf quietly; warnings are
// dropped. Null when libpng cannot make one.
png_structp imgPngCreateRead(png_uint_32 maxSide);

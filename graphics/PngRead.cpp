#include "graphics/PngRead.h"

#include <setjmp.h>

// The game reports a refused file through its own logs; libpng's messages would go to a console
// that a GUI program does not have.
static void quietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

static void quietWarning(png_structp, png_const_charp)
{
}

png_structp imgPngCreateRead(png_uint_32 maxSide)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png)
        return nullptr;
    png_set_user_limits(png, maxSide, maxSide);
    png_set_chunk_malloc_max(png, IMG_PNG_MAX_CHUNK);
    png_set_chunk_cache_max(png, IMG_PNG_MAX_CACHED_CHUNKS);
    // libpng only warns about an ancillary chunk longer than the limit and then allocates it
    // anyway; skipped chunks are read through a small buffer instead.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    return png;
}

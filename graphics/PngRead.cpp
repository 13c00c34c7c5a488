#include "graphics/PngRead.h"

png_structp imgPngCreateRead(png_error_ptr error, png_error_ptr warning, png_uint_32 maxSide)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, error, warning);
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

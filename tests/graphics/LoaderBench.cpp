// Loader benchmark (not a test): decodes generated 800 x 600 PNG and JPEG pictures through the
// game's loader (CGraphicLoader::Load into a DIB section) and with libpng / libjpeg called
// directly into a plain buffer, and prints the ratio of the two times per format and overall.
// Usage: bench_graphics_loader [rounds]
#include <windows.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include <png.h>
#include <jpeglib.h>

#include "ImageFixtures.h"
#include "graphics/win/GraphicLoader.h"

namespace {

enum { kWidth = 800, kHeight = 600, kPicturesPerKind = 4 };

// Smooth colour fields with some grain, so both codecs have real work.
std::vector<uint32_t> photoLike(int seed, bool alpha)
{
    std::vector<uint32_t> px((size_t)kWidth * kHeight);
    // The noise comes from a linear congruential generator, so a seed gives the same picture on
    // every run. Unsigned arithmetic wraps by definition, which the generator relies on.
    unsigned state = 2166136261u ^ (unsigned)seed;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            // Takes the top four bits, 0..15, and shifts them to -8..7. The high bits of such a
            // generator vary better than its low ones.
            int grain = (int)(state >> 28) - 8;
            // Values wrap around instead of being clamped: at x = 0 with seed 0, a grain of -8
            // gives 248, so the dark edge carries bright specks.
            int r = (x * 255 / kWidth + seed * 40 + grain) & 0xFF;
            int g = (y * 255 / kHeight + grain) & 0xFF;
            int b = ((x + y) * 128 / (kWidth + kHeight) + seed * 17 + grain) & 0xFF;
            // Alpha is constant within blocks of 8 x 8 pixels, so it compresses much better than
            // the grainy colours.
            int a = alpha ? ((x / 8 + y / 8 + seed) * 9) & 0xFF : 0xFF;
            px[(size_t)y * kWidth + x] = (uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
        }
    }
    return px;
}

// Seconds from an arbitrary start, so just the difference of two calls has a meaning. The
// frequency is fixed while the system runs and is fetched once; zero marks it as not yet read.
double now()
{
    static LARGE_INTEGER freq;
    if (!freq.QuadPart)
        QueryPerformanceFrequency(&freq);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)freq.QuadPart;
}

bool loaderDecode(const std::string& path)
{
    // The file is opened inside the timed call, as in the direct decoders, so both sides pay for
    // it.
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    CGraphicLoader loader;
    bool ok = loader.Load(fp);
    fclose(fp);
    return ok;
}

// The direct decoders make a new picture buffer each time, as the loader makes a new section.
bool pngDirect(const std::string& path, std::vector<uint8_t>* buffer)
{
    // clear keeps the capacity; shrink_to_fit asks for the memory to be given back, so that the
    // later resize has to allocate again.
    buffer->clear();
    buffer->shrink_to_fit();
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Constructed before setjmp, so an error jump does not skip its construction and it is
    // destroyed normally on return.
    std::vector<png_bytep> rows(kHeight);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(fp);
        return false;
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    // Asks for blue first, the byte order of a DIB, so the direct side does the same reordering.
    // png_read_update_info has to follow before the row size is asked for, since it applies the
    // transformation to the reported layout.
    png_set_bgr(png);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    // Uses the fixed height, not the one in the file, so this function suits just the pictures
    // that main writes.
    buffer->resize(rowBytes * kHeight);
    for (int y = 0; y < kHeight; ++y)
        rows[y] = buffer->data() + rowBytes * y;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(fp);
    return true;
}

// pub comes first so that the error pointer libjpeg passes to jpegExit can be cast back to this
// struct.
struct JpegErr {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void jpegExit(j_common_ptr c)
{
    longjmp(reinterpret_cast<JpegErr*>(c->err)->jump, 1);
}

bool jpegDirect(const std::string& path, std::vector<uint8_t>* buffer)
{
    buffer->clear();
    buffer->shrink_to_fit();
    FILE* fp = fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    jpeg_decompress_struct d;
    JpegErr err;
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        fclose(fp);
        return false;
    }
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, fp);
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    // The output size and component count are final only after jpeg_start_decompress.
    size_t rowBytes = (size_t)d.output_width * d.output_components;
    buffer->resize(rowBytes * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = buffer->data() + rowBytes * d.output_scanline;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    fclose(fp);
    return true;
}

// Seconds summed over all the rounds for one format.
struct Timing {
    double loader = 0;
    double direct = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is no number, so such an argument ends up as one round.
    int rounds = argc > 1 ? atoi(argv[1]) : 5;
    if (rounds < 1)
        rounds = 1;
    std::vector<std::string> pngs, jpegs;
    for (int i = 0; i < kPicturesPerKind; ++i) {
        // Pictures 1 and 3 have alpha and become RGBA files, 0 and 2 become RGB. The JPEG versions
        // drop the alpha.
        bool alpha = i % 2 == 1;
        std::vector<uint32_t> px = photoLike(i, alpha);
        std::string png = "bench" + std::to_string(i) + ".png";
        std::string jpg = "bench" + std::to_string(i) + ".jpg";
        if (!fxWriteFile(png, fxMakePNG(kWidth, kHeight, px, alpha ? FX_PNG_RGBA : FX_PNG_RGB)) ||
            !fxWriteFile(jpg, fxMakeJPEG(kWidth, kHeight, px, 3, 85))) {
            fprintf(stderr, "cannot write the pictures\n");
            return 1;
        }
        pngs.push_back(png);
        jpegs.push_back(jpg);
    }
    std::vector<uint8_t> buffer;
    // One warm-up pass each, so file caches and allocators are even.
    for (const std::string& p : pngs) {
        loaderDecode(p);
        pngDirect(p, &buffer);
    }
    for (const std::string& p : jpegs) {
        loaderDecode(p);
        jpegDirect(p, &buffer);
    }
    Timing png, jpeg;
    for (int r = 0; r < rounds; ++r) {
        // Alternate the order so neither side always runs second.
        for (int side = 0; side < 2; ++side) {
            // Round 0 runs the loader and then the libraries, round 1 the other way about; within
            // a round each side has one turn.
            bool loaderFirst = (r + side) % 2 == 0;
            double t0 = now();
            for (const std::string& p : pngs)
                loaderFirst ? loaderDecode(p) : pngDirect(p, &buffer);
            double t1 = now();
            for (const std::string& p : jpegs)
                loaderFirst ? loaderDecode(p) : jpegDirect(p, &buffer);
            double t2 = now();
            (loaderFirst ? png.loader : png.direct) += t1 - t0;
            (loaderFirst ? jpeg.loader : jpeg.direct) += t2 - t1;
        }
    }
    // Pictures decoded per format and per side: the default 5 rounds of 4 pictures make 20.
    int count = rounds * kPicturesPerKind;
    printf("pictures: %d PNG and %d JPEG of %dx%d, %d rounds\n", kPicturesPerKind, kPicturesPerKind,
           kWidth, kHeight, rounds);
    printf("PNG : loader %.2f ms, libpng  %.2f ms per picture, ratio %.3f\n", png.loader * 1000 / count,
           png.direct * 1000 / count, png.loader / png.direct);
    printf("JPEG: loader %.2f ms, libjpeg %.2f ms per picture, ratio %.3f\n", jpeg.loader * 1000 / count,
           jpeg.direct * 1000 / count, jpeg.loader / jpeg.direct);
    // A ratio of the summed times, so the slower format weighs more. With 30 against 20 for PNG
    // and 10 against 10 for JPEG it is 40 / 30 = 1.33, not the mean 1.25. The exit code does not
    // depend on it.
    double ratio = (png.loader + jpeg.loader) / (png.direct + jpeg.direct);
    printf("ratio (loader / libraries): %.3f (goal: at most 1.2)\n", ratio);
    return 0;
}

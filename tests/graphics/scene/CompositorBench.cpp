// Composes one full 800x600 frame of five layers with the game's 2D compositor and the same
// operations with pixman on the same buffers, and prints the ratio of the two times.
//   native:  bench_scene_compositor [-o TIMES] [frames]   (-o writes pixman's frame time)
//   Windows: bench_scene_compositor.exe [-c TIMES] [frames] (the game's build alone, timed in the
//            process; -c reads the native run's pixman time and prints the ratio to it)
//   layer 1: an opaque background; layer 2: three translucent 400x600 characters;
//   layer 3: a translucent message window; layer 4: text; layer 5: empty.
// Each frame recomposes every layer's surface from its sprites and puts all five onto the page.
// A second frame is one step of the cross-fade between two whole pages (copy, constant blend).
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <chrono>

#include <vector>

#ifdef ML_BENCH_PIXMAN
#include <pixman.h>
#endif

#include "graphics/Blit.h"
#include "graphics/Compositor.h"

namespace {

const int kW = 800, kH = 600;

struct Image {
    Image(int w, int h) : pixels((size_t)w * h, 0)
    {
        buf.bits = (uint8_t*)pixels.data();
        buf.pitch = w * 4;
        buf.width = w;
        buf.height = h;
#ifdef ML_BENCH_PIXMAN
        pix = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pixels.data(), w * 4);
        opaque = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, pixels.data(), w * 4);
#endif
    }
#ifdef ML_BENCH_PIXMAN
    ~Image()
    {
        pixman_image_unref(pix);
        pixman_image_unref(opaque);
    }
#endif
    uint32_t& At(int x, int y) { return pixels[(size_t)y * buf.width + x]; }
    std::vector<uint32_t> pixels;
    PixelBuffer buf;
#ifdef ML_BENCH_PIXMAN
    pixman_image_t* pix;
    pixman_image_t* opaque;   // the same pixels seen without alpha, as an opaque picture is
#endif
};

struct Sprite {
    Image* image;
    int x, y;
    bool alpha;   // a picture without an alpha channel is copied by the game
};

uint32_t g_seed = 99;
uint32_t Rand() { g_seed = g_seed * 1664525u + 1013904223u; return g_seed >> 8; }

void MakeBackground(Image* img)
{
    for (int y = 0; y < img->buf.height; ++y)
        for (int x = 0; x < img->buf.width; ++x)
            img->At(x, y) = 0xFF000000u | ((x * 255 / kW) << 16) | ((y * 255 / kH) << 8) | ((x ^ y) & 0xFF);
}

// A body: transparent around an ellipse, opaque inside, with a soft edge of 12 pixels.
void MakeCharacter(Image* img, uint32_t colour)
{
    int w = img->buf.width, h = img->buf.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = (x - w / 2.0) / (w * 0.4), dy = (y - h * 0.55) / (h * 0.45);
            double d = (1.0 - sqrt(dx * dx + dy * dy)) * w * 0.4;   // pixels inside the edge
            int a = d <= 0 ? 0 : d >= 12 ? 255 : (int)(d * 255 / 12);
            img->At(x, y) = ((uint32_t)a << 24) | (colour ^ (uint32_t)((x * 3 + y) & 0x1F));
        }
}

void MakeWindow(Image* img)
{
    int w = img->buf.width, h = img->buf.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool frame = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            img->At(x, y) = frame ? 0xFFE0E0F0u : 0xB0202040u;
        }
}

// Glyph-like strokes on the message lines.
void MakeText(Image* img)
{
    for (int line = 0; line < 4; ++line)
        for (int y = 470 + line * 30; y < 494 + line * 30; ++y)
            for (int x = 80; x < 720; ++x)
                if (Rand() % 100 < 18)
                    img->At(x, y) = (Rand() % 3 ? 0xFFFFFFFFu : 0x80303030u);
}

struct Scene {
    Image bg{kW, kH}, window{kW, 160}, textLayer{kW, kH};
    Image chars[3] = {Image(400, 600), Image(400, 600), Image(400, 600)};
    Image layers[5] = {Image(kW, kH), Image(kW, kH), Image(kW, kH), Image(kW, kH), Image(kW, kH)};
    Image page{kW, kH};
    Image fadeBefore{kW, kH}, fadeAfter{kW, kH};
    std::vector<Sprite> sprites[5];

    Scene()
    {
        MakeBackground(&bg);
        MakeCharacter(&chars[0], 0x00C08060);
        MakeCharacter(&chars[1], 0x006080C0);
        MakeCharacter(&chars[2], 0x0080C060);
        MakeWindow(&window);
        MakeText(&textLayer);
        sprites[0].push_back({&bg, 0, 0, false});
        for (int i = 0; i < 3; ++i)
            sprites[1].push_back({&chars[i], i * 200, 0, true});
        sprites[2].push_back({&window, 0, 440, true});
        layers[3].pixels = textLayer.pixels;   // the text boxes write straight into layer 4
        MakeBackground(&fadeBefore);
        for (size_t i = 0; i < fadeAfter.pixels.size(); ++i)
            fadeAfter.pixels[i] = fadeBefore.pixels[fadeBefore.pixels.size() - 1 - i];
    }
};

const uint32_t kFadeStep = 0x60;   // one step of the fade, the new page's weight

// The game's cross-fade step: the old page copied, the new one blended over it by constant weights.
void FadeGame(Scene& s)
{
    pix_Copy(s.page.buf, s.fadeBefore.buf, 0, 0, nullptr);
    pix_BlendConst(s.page.buf, s.fadeAfter.buf, 0, 0, nullptr, (255 - kFadeStep) * 0x01010101u,
                   kFadeStep * 0x01010101u);
}

// The game's way: each layer's surface cleared and recomposed from its sprites inside the area
// to redraw, then every layer blended onto the page where the frame's dirty area meets it.
// The steps of ComposeGame one kind at a time (step: 0 the layers' clears, 1 the copies of opaque
// pictures, 2 the clears again with the sprites' alpha composition onto the cleared layers, 3 the
// layers onto the page).
void ComposeStep(Scene& s, int step)
{
    static const RECT whole = rect_Make(0, 0, kW, kH);
    for (int l = 0; l < 5; ++l) {
        if ((step == 0 || step == 2) && !s.sprites[l].empty())
            pix_Fill(s.layers[l].buf, whole, 0);
        for (const Sprite& sp : s.sprites[l]) {
            if ((step == 1 && !sp.alpha) || (step == 2 && sp.alpha)) {
                RECT cell = rect_Make(0, 0, sp.image->buf.width, sp.image->buf.height);
                comp_DrawImage(s.layers[l].buf, sp.image->buf, cell, sp.x, sp.y, cell.right, cell.bottom, &whole, 1,
                               sp.alpha);
            }
        }
        if (step == 3)
            comp_LayerOntoPage(s.page.buf, s.layers[l].buf, &whole, 1, &whole, 1, true);
    }
}

void ComposeGame(Scene& s)
{
    static const RECT whole = rect_Make(0, 0, kW, kH);
    std::vector<RECT> pieces;
    comp_Split(&whole, 1, &pieces);
    for (int l = 0; l < 5; ++l) {
        if (!s.sprites[l].empty()) {
            for (const RECT& r : pieces)
                pix_Fill(s.layers[l].buf, r, 0);
            for (const Sprite& sp : s.sprites[l]) {
                RECT cell = rect_Make(0, 0, sp.image->buf.width, sp.image->buf.height);
                comp_DrawImage(s.layers[l].buf, sp.image->buf, cell, sp.x, sp.y, cell.right, cell.bottom,
                               pieces.data(), (int)pieces.size(), sp.alpha);
            }
        }
        comp_LayerOntoPage(s.page.buf, s.layers[l].buf, pieces.data(), (int)pieces.size(), pieces.data(),
                           (int)pieces.size(), true);
    }
}

#ifdef ML_BENCH_PIXMAN
void ComposePixman(Scene& s)
{
    for (int l = 0; l < 5; ++l) {
        if (!s.sprites[l].empty()) {
            pixman_image_composite32(PIXMAN_OP_CLEAR, s.layers[l].pix, nullptr, s.layers[l].pix, 0, 0, 0, 0,
                                     0, 0, kW, kH);
            for (const Sprite& sp : s.sprites[l])
                pixman_image_composite32(PIXMAN_OP_OVER, sp.alpha ? sp.image->pix : sp.image->opaque, nullptr, s.layers[l].pix, 0, 0, 0, 0,
                                         sp.x, sp.y, sp.image->buf.width, sp.image->buf.height);
        }
        pixman_image_composite32(PIXMAN_OP_OVER, s.layers[l].pix, nullptr, s.page.pix, 0, 0, 0, 0, 0, 0, kW, kH);
    }
}

// The same step as pixman does it: a copy, then the new page through a constant mask.
void FadePixman(Scene& s, pixman_image_t* mask)
{
    pixman_image_composite32(PIXMAN_OP_SRC, s.fadeBefore.opaque, nullptr, s.page.pix, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_composite32(PIXMAN_OP_OVER, s.fadeAfter.opaque, mask, s.page.pix, 0, 0, 0, 0, 0, 0, kW, kH);
}

#endif

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Per-frame time of one round.
template <class F>
double TimeRound(F compose, int frames)
{
    double t0 = Now();
    for (int i = 0; i < frames; ++i)
        compose();
    return (Now() - t0) / frames;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* timesOut = nullptr;
    const char* timesIn = nullptr;
    int frames = 20;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && !strcmp(argv[i], "-o")) timesOut = argv[++i];
        else if (i + 1 < argc && !strcmp(argv[i], "-c")) timesIn = argv[++i];
        else frames = atoi(argv[i]);
    }
    if (frames < 1) frames = 1;
    Scene game;
    ComposeGame(game);   // warm up
    // Every blend path the processor has, for the record; the figures below are the chosen one's.
    const int chosen = pix_UsePath(PIX_PATH_MMX);
    for (int path : {PIX_PATH_SCALAR, PIX_PATH_MMX, PIX_PATH_SSE2}) {
        if (!pix_HasPath(path))
            continue;
        pix_UsePath(path);
        double t = 1e30, fade = 1e30;
        for (int round = 0; round < 5; ++round) {
            double g = TimeRound([&] { ComposeGame(game); }, frames);
            double f = TimeRound([&] { FadeGame(game); }, frames);
            if (g < t) t = g;
            if (f < fade) fade = f;
        }
        printf("blend path %s: game %.3f ms, cross-fade step %.3f ms\n", pix_PathName(), t * 1e3, fade * 1e3);
    }
    pix_UsePath(chosen);
    printf("blend path chosen: %s; by step:", pix_PathName());
    static const char* const steps[4] = {"clears", "copies", "clears and sprite blends", "layer blends"};
    for (int step = 0; step < 4; ++step) {
        double t = 1e30;
        for (int round = 0; round < 5; ++round) {
            double g = TimeRound([&] { ComposeStep(game, step); }, frames);
            if (g < t) t = g;
        }
        printf(" %s %.3f ms%s", steps[step], t * 1e3, step < 3 ? "," : "\n");
    }
    double tGame = 1e30, tPixman = 1e30, tFade = 1e30, tFadePixman = 1e30;
#ifdef ML_BENCH_PIXMAN
    Scene ref;
    ComposePixman(ref);
    pixman_color_t step = {0, 0, 0, (uint16_t)(kFadeStep * 257)};
    pixman_image_t* fadeMask = pixman_image_create_solid_fill(&step);
    // The two alternate round by round and each keeps its best round, so that a busy machine
    // disturbs both alike.
    for (int round = 0; round < 15; ++round) {
        double g = TimeRound([&] { ComposeGame(game); }, frames);
        double p = TimeRound([&] { ComposePixman(ref); }, frames);
        double fg = TimeRound([&] { FadeGame(game); }, frames);
        double fp = TimeRound([&] { FadePixman(ref, fadeMask); }, frames);
        if (g < tGame) tGame = g;
        if (p < tPixman) tPixman = p;
        if (fg < tFade) tFade = fg;
        if (fp < tFadePixman) tFadePixman = fp;
    }
    pixman_image_unref(fadeMask);
    if (timesOut) {
        FILE* f = fopen(timesOut, "w");
        if (!f || fprintf(f, "pixman %.4f\ngame %.4f\nfade-pixman %.4f\nfade-game %.4f\n", tPixman * 1e3, tGame * 1e3,
                          tFadePixman * 1e3, tFade * 1e3) < 0 || fclose(f) != 0) {
            fprintf(stderr, "bench_scene_compositor: cannot write %s\n", timesOut);
            return 1;
        }
    }
    const char* refName = "pixman";
#else
    (void)timesOut;
    for (int round = 0; round < 15; ++round) {
        double g = TimeRound([&] { ComposeGame(game); }, frames);
        double fg = TimeRound([&] { FadeGame(game); }, frames);
        if (g < tGame) tGame = g;
        if (fg < tFade) tFade = fg;
    }
    if (timesIn) {
        FILE* f = fopen(timesIn, "r");
        char name[32];
        double ms;
        while (f && fscanf(f, "%31s %lf", name, &ms) == 2)
            if (!strcmp(name, "pixman")) tPixman = ms / 1e3;
            else if (!strcmp(name, "fade-pixman")) tFadePixman = ms / 1e3;
        if (f) fclose(f);
        if (tPixman >= 1e30 || tFadePixman >= 1e30) {
            fprintf(stderr, "bench_scene_compositor: no pixman times in %s\n", timesIn);
            return 1;
        }
    }
    const char* refName = "native pixman";
#endif
    if (tPixman >= 1e30) {
        printf("frame 800x600, 5 layers, 5 sprites: game %.3f ms\n", tGame * 1e3);
        printf("cross-fade step 800x600: game %.3f ms\n", tFade * 1e3);
        return 0;
    }
    printf("frame 800x600, 5 layers, 5 sprites: game %.3f ms, %s %.3f ms\n", tGame * 1e3, refName, tPixman * 1e3);
    printf("ratio game/%s: %.3f (goal <= 0.8)\n", refName, tGame / tPixman);
    printf("cross-fade step 800x600: game %.3f ms, %s %.3f ms\n", tFade * 1e3, refName, tFadePixman * 1e3);
    printf("ratio game/%s: %.3f\n", refName, tFade / tFadePixman);
    return 0;
}

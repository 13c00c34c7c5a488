// The image loader, 32-bit DIB sections, picture lookup and the surface cache in the 2D mode,
// on fixtures made here (GDI only, no display device).
#include <gtest/gtest.h>

#include <windows.h>
#include <stdio.h>
#include <string>

#include "ImageFixtures.h"
#include "graphics/win/DIB32.h"
#include "graphics/win/GraphicLoader.h"
#include "graphics/win/PictureFile.h"
#include "graphics/win/SurfaceManager.h"
#include "core/ArcFile.h"
#include "core/ArcWriter.h"
#include "core/Log.h"

namespace {

// A log file that does not exist gives empty text, the same as a cleared one, so comparing with ""
// covers both.
std::string errorLog()
{
    // Written in text mode: line ends read back as "\r\n".
    Bytes b = fxReadFile(ErrorLogPath());
    std::string text;
    for (uint8_t c : b)
        if (c != '\r')
            text += (char)c;
    return text;
}

// Written once every format has refused the file. Expected logs put the lines of the single
// attempts in front of it.
const char kUnsupported[] = "CGraphicLoader::Load失敗。未対応の画像フォーマット。\n";

struct Fixture {
    const char* name;
    Bytes bytes;
    std::vector<uint32_t> pixels;   // expected 0xAARRGGBB (JPEG: the library's own decode)
    int format;
    int alpha;
};

// The odd width of 21 makes a 24-bit row 63 bytes, padded to 64, so a decoder that mistakes the
// row length for the pitch shifts the pixels. JPEG is lossy: its expected pixels come from
// decoding the same bytes with the library, not from the pattern.
std::vector<Fixture> goodFixtures()
{
    std::vector<uint32_t> opaque = fxPattern(21, 13, 1, false);
    std::vector<uint32_t> alpha = fxPattern(21, 13, 2, true);
    BmpOptions b32;
    b32.bitsPerPixel = 32;
    Bytes jpeg = fxMakeJPEG(21, 13, opaque, 3, 92);
    int w, h;
    std::vector<Fixture> f = {
        {"bmp24.bmp", fxMakeBMP(21, 13, opaque, BmpOptions()), opaque, GRAPHIC_BMP, 0},
        {"bmp32.bmp", fxMakeBMP(21, 13, alpha, b32), alpha, GRAPHIC_BMP, 1},
        {"rgb.png", fxMakePNG(21, 13, opaque, FX_PNG_RGB), opaque, GRAPHIC_PNG, 0},
        {"rgba.png", fxMakePNG(21, 13, alpha, FX_PNG_RGBA), alpha, GRAPHIC_PNG, 1},
        {"photo.jpg", jpeg, fxDecodeJPEGReference(jpeg, &w, &h), GRAPHIC_JPEG, 0},
    };
    return f;
}

// DIB pixels are stored blue first, and the rows are found through m_ppRows, so the caller need
// not know in which direction they lie in memory. A 24-bit pixel has no fourth byte and counts as
// opaque.
uint32_t dibPixel(const CDIB& dib, int bpp, int x, int y)
{
    const uint8_t* p = dib.m_ppRows[y] + x * (bpp / 8);
    uint32_t a = bpp == 32 ? p[3] : 0xFF;
    return a << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

// ASSERT_TRUE needs a void function and returns from this helper alone; the calling test records
// the failure but goes on.
void writeTo(const std::string& path, const Bytes& b)
{
    ASSERT_TRUE(fxWriteFile(path, b)) << path;
}

} // namespace

TEST(GraphicLoader, EachFormatDecodesToItsPixelsWithoutLogLines)
{
    ClearErrorLog();
    for (const Fixture& f : goodFixtures()) {
        SCOPED_TRACE(f.name);
        writeTo(f.name, f.bytes);
        FILE* fp = fopen(f.name, "rb");
        ASSERT_NE(nullptr, fp);
        CGraphicLoader loader;
        ASSERT_TRUE(loader.Load(fp));
        fclose(fp);
        EXPECT_EQ(f.format, loader.m_nFormat);
        EXPECT_EQ(f.alpha, loader.m_bAlpha);
        int w = 0, h = 0;
        loader.GetSize(&w, &h);
        ASSERT_EQ(21, w);
        ASSERT_EQ(13, h);
        // The loader is expected to keep 24 bits for opaque pictures and to use 32 only for those
        // with alpha.
        int bpp = f.alpha ? 32 : 24;
        // Wrong pixels are counted, so a broken decoder gives one failure per picture instead of
        // up to 21 * 13 = 273.
        int bad = 0;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 21; ++x)
                bad += dibPixel(loader.m_dib, bpp, x, y) != (f.pixels[y * 21 + x] | (f.alpha ? 0 : 0xFF000000u));
        EXPECT_EQ(0, bad);
    }
    // A JPEG is tried as PNG first: the signature mismatch is no error.
    EXPECT_EQ("", errorLog());
}

TEST(GraphicLoader, RefusedFilesWriteTheLinesOfTheirAttempts)
{
    std::vector<uint32_t> px = fxPattern(16, 16, 3, false);
    BmpOptions topDown, eightBit;
    topDown.topDown = true;
    eightBit.bitsPerPixel = 8;
    Bytes jpeg = fxMakeJPEG(16, 16, px, 3);
    const std::string pngGrey =
        "CGraphicLoader::LoadPNG失敗。未対応フォーマット。(bit_depth=8, color_type=00000000…RGB:00000002/RGBA:00000006)\n";
    const std::string png16 =
        "CGraphicLoader::LoadPNG失敗。未対応フォーマット。(bit_depth=16, color_type=00000002…RGB:00000002/RGBA:00000006)\n";
    // The log of each case lists the complaints in the order of the attempts. Files that do not
    // carry the PNG signature get the closing line alone, while tiny.bin is too short for the 8
    // signature bytes and so adds a PNG line. The half JPEG has to be refused, not completed with
    // filler.
    struct Case { const char* name; Bytes bytes; std::string log; } cases[] = {
        {"text.txt", Bytes(100, 'x'), kUnsupported},
        {"grey.png", fxMakePNG(16, 16, px, FX_PNG_GREY), pngGrey + kUnsupported},
        {"palette.png", fxMakePNG(16, 16, px, FX_PNG_PALETTE),
         "CGraphicLoader::LoadPNG失敗。未対応フォーマット。(bit_depth=8, color_type=00000003…RGB:00000002/RGBA:00000006)\n" +
             std::string(kUnsupported)},
        {"deep.png", fxMakePNG(16, 16, px, FX_PNG_RGB, 16), png16 + kUnsupported},
        {"topdown.bmp", fxMakeBMP(16, 16, px, topDown), kUnsupported},
        {"eight.bmp", fxMakeBMP(16, 16, px, eightBit), kUnsupported},
        {"grey.jpg", fxMakeJPEG(16, 16, px, 1), kUnsupported},
        {"cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), kUnsupported},
        {"tiny.bin", Bytes(3, 'P'), "CGraphicLoader::LoadPNG失敗。8バイトの読み込み失敗\n" + std::string(kUnsupported)},
        // Sizes that lie: a 41-byte PNG whose text chunk claims 1.5 GB, a 1 KB progressive JPEG
        // declaring 8192 x 8192 (384 MB of coefficients). Refused without building what they claim.
        {"liar.png", fxPngTextClaim(fxMakePNG(16, 12, px, FX_PNG_RGB), 1500000000u),
         "CGraphicLoader::LoadPNG失敗。データが壊れている。\n" + std::string(kUnsupported)},
        {"huge.jpg", fxJpegDeclaringSide(fxMakeJPEG(16, 16, px, 3, 90, true), 8192), kUnsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading from offset 40 shows that the loader works from the current position, as it must
        // for pictures inside an archive.
        Bytes file(40, 0x33);   // the picture starts inside the file
        file.insert(file.end(), c.bytes.begin(), c.bytes.end());
        writeTo(c.name, file);
        // Cleared for each case, because the whole log is compared below.
        ClearErrorLog();
        FILE* fp = fopen(c.name, "rb");
        fseek(fp, 40, SEEK_SET);
        CGraphicLoader loader;
        EXPECT_FALSE(loader.Load(fp));
        EXPECT_EQ(40, ftell(fp)) << "the stream is back where it was";
        fclose(fp);
        // A refused file leaves no format and no bitmap behind, whichever attempt got furthest.
        EXPECT_EQ(GRAPHIC_NONE, loader.m_nFormat);
        EXPECT_EQ(nullptr, loader.m_dib.m_pBits);
        EXPECT_EQ(c.log, errorLog());
    }
}

// The probe reads size and alpha without a loader object. It is more lenient than Load, which
// refuses the grey JPEG that passes here, so a successful probe is no promise that the picture can
// be loaded.
TEST(GraphicLoader, ProbeLeavesTheStreamWhereItStood)
{
    std::vector<uint32_t> px = fxPattern(30, 10, 4, true);
    struct Case { const char* name; Bytes bytes; bool ok; int alpha; } cases[] = {
        {"p.png", fxMakePNG(30, 10, px, FX_PNG_RGBA), true, 1},
        {"p.jpg", fxMakeJPEG(30, 10, px, 1), true, 0},   // grey passes the probe
        {"p.bmp", fxMakeBMP(30, 10, px, BmpOptions()), true, 0},
        {"p.txt", Bytes(64, 'q'), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An odd offset, so the headers are not aligned in the file, and the position must be
        // restored on success and on refusal.
        Bytes file(123, 0);
        file.insert(file.end(), c.bytes.begin(), c.bytes.end());
        writeTo(c.name, file);
        FILE* fp = fopen(c.name, "rb");
        fseek(fp, 123, SEEK_SET);
        // -1 is no valid alpha answer, so a probe that forgot to set it would be noticed.
        int w = 0, h = 0, a = -1;
        EXPECT_EQ(c.ok, CGraphicLoader::ProbeImage(fp, &w, &h, &a));
        EXPECT_EQ(123, ftell(fp));
        fclose(fp);
        if (c.ok) {
            EXPECT_EQ(30, w);
            EXPECT_EQ(10, h);
            EXPECT_EQ(c.alpha, a);
        }
    }
}

TEST(DIB32, CreateFillLockAndAlpha)
{
    CDIB32 dib;
    // Starting at -1 makes the zeros below prove that GetSize writes its results even without a
    // surface.
    int w = -1, h = -1;
    EXPECT_FALSE(dib.Create(0, 10));
    EXPECT_FALSE(dib.Create(10, -1));
    dib.GetSize(&w, &h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    EXPECT_FALSE(dib.Fill(0, nullptr));
    EXPECT_FALSE(dib.SetAlpha(255));

    ASSERT_TRUE(dib.Create(100, 100));
    // 100 pixels of 4 bytes; the lock test below uses this pitch for its address.
    EXPECT_EQ(400, dib.m_nPitch);
    EXPECT_TRUE(dib.Fill(0x11223344u, nullptr));
    // Fill clips the rectangle to the surface and writes the result back to the caller: {90, -5,
    // 120, 3} becomes {90, 0, 100, 3}. Right and bottom are exclusive, so row 3 and column 89 keep
    // the old colour.
    RECT partly = {90, -5, 120, 3};
    EXPECT_TRUE(dib.Fill(0xAABBCCDDu, &partly));
    EXPECT_EQ(90, partly.left);
    EXPECT_EQ(0, partly.top);
    EXPECT_EQ(100, partly.right);
    EXPECT_EQ(3, partly.bottom);
    uint32_t* row0 = reinterpret_cast<uint32_t*>(dib.m_ppRows[0]);
    uint32_t* row3 = reinterpret_cast<uint32_t*>(dib.m_ppRows[3]);
    EXPECT_EQ(0xAABBCCDDu, row0[95]);
    EXPECT_EQ(0x11223344u, row0[89]);
    EXPECT_EQ(0x11223344u, row3[95]);
    // An empty or inverted rectangle succeeds and draws nothing. The pixel checked below, (45,
    // 50), lies where a Fill that swapped left and right would have drawn.
    RECT inverted = {50, 50, 40, 60};
    EXPECT_TRUE(dib.Fill(0, &inverted));
    RECT outside = {200, 200, 300, 300};
    EXPECT_TRUE(dib.Fill(0, &outside));
    EXPECT_EQ(0x11223344u, reinterpret_cast<uint32_t*>(dib.m_ppRows[50])[45]);

    RECT r = {10, 20, 30, 40};
    void* p = nullptr;
    int pitch = 0;
    ASSERT_TRUE(dib.Lock(&r, &p, &pitch));
    // Row 20 of 400 bytes plus 10 pixels of 4 bytes: 8040 bytes from the start of the bits.
    EXPECT_EQ(dib.m_pBits + 20 * 400 + 40, p);
    EXPECT_EQ(400, pitch);
    EXPECT_FALSE(dib.Lock(nullptr, &p, &pitch)) << "locks do not nest";
    EXPECT_TRUE(dib.Unlock());
    // Unlike Fill, Lock does not clip: one pixel past the edge is enough for a refusal.
    RECT past = {90, 0, 101, 10};
    EXPECT_FALSE(dib.Lock(&past, &p, &pitch));
    RECT below = {0, 90, 10, 101};
    EXPECT_FALSE(dib.Lock(&below, &p, &pitch));

    EXPECT_TRUE(dib.SetAlpha(0x80));
    // 0x11 becomes 0x91, not 0x80: SetAlpha combines its value with the alpha already there
    // instead of replacing it.
    EXPECT_EQ(0x91223344u, row3[95]);

    // A failed Create leaves the surface empty even when the size alone is wrong; the name stays.
    dib.m_name = "kept";
    dib.m_bAlpha = 1;
    // The lock is still held when Create fails, so the last Lock of this test succeeds only if the
    // lock state was reset.
    ASSERT_TRUE(dib.Lock(nullptr, &p, &pitch));
    EXPECT_FALSE(dib.Create(0, 100));
    EXPECT_EQ(nullptr, dib.m_pBits);
    EXPECT_EQ(nullptr, dib.m_hDC);
    EXPECT_EQ(0, dib.m_bAlpha);
    EXPECT_EQ("kept", dib.m_name);
    ASSERT_TRUE(dib.Create(4, 4));
    EXPECT_TRUE(dib.Lock(nullptr, &p, &pitch)) << "a new section starts unlocked";
}

// Builds the same set of files for each test: loose pictures under data, one in the current
// directory, and an archive. BOTH.BMP is blue as a loose file and red in the archive, so its
// colour tells which source was used.
class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result is ignored, since the directory may be left from an earlier test.
        CreateDirectoryA("data", nullptr);
        CreateDirectoryA("data\\sub", nullptr);
        red = std::vector<uint32_t>(8 * 8, 0xFFFF0000u);
        blue = std::vector<uint32_t>(8 * 8, 0xFF0000FFu);
        rgba = fxPattern(8, 8, 5, true);
        writeTo("data\\BOTH.BMP", fxMakeBMP(8, 8, blue, BmpOptions()));
        writeTo("data\\sub\\deep.png", fxMakePNG(8, 8, rgba, FX_PNG_RGBA));
        writeTo("data\\junk.bin", Bytes(77, 'j'));
        writeTo("plain.bmp", fxMakeBMP(8, 8, red, BmpOptions()));
        CArcWriter w;
        Bytes redBmp = fxMakeBMP(8, 8, red, BmpOptions());
        // The padding entry comes first, so the pictures do not start at the beginning of the
        // archive's data.
        Bytes pad(1000, 0);
        ASSERT_TRUE(w.Add("PAD.DAT", pad.data(), pad.size()));
        ASSERT_TRUE(w.Add("BOTH.BMP", redBmp.data(), redBmp.size()));
        Bytes png = fxMakePNG(8, 8, rgba, FX_PNG_RGBA);
        ASSERT_TRUE(w.Add("PIC.PNG", png.data(), png.size()));
        // The archive has to be written out before it can be opened for reading.
        ASSERT_TRUE(w.Write("GRP.ARC"));
        ASSERT_TRUE(archive.Open("GRP.ARC"));
        // The tests compare the whole log, so it is emptied after the setup has finished.
        ClearErrorLog();
    }

    CArcFile archive;
    std::vector<uint32_t> red, blue, rgba;
};

TEST_F(PictureFiles, OverridePathRules)
{
    // Two dots are refused as a whole path component, not inside a name such as a..b.png. Drive
    // letters and a leading backslash are refused as well. In the Japanese case the second byte of
    // some characters equals a backslash, so a scan by single bytes would split the name in the
    // wrong places.
    struct Case { const char* name; PictureNameResult want; const char* path; } cases[] = {
        {"BG01.png", PICNAME_OK, ".\\data\\BG01.png"},
        {"bg\\BG01.png", PICNAME_OK, ".\\data\\bg\\BG01.png"},
        {"ソフト\\表.png", PICNAME_OK, ".\\data\\ソフト\\表.png"},   // second bytes 0x5C
        {"..\\secret.png", PICNAME_UNSAFE, ""},
        {"bg\\..\\..\\x.png", PICNAME_UNSAFE, ""},
        {"C:\\x.png", PICNAME_UNSAFE, ""},
        {"\\x.png", PICNAME_UNSAFE, ""},
        {"a..b.png", PICNAME_OK, ".\\data\\a..b.png"},
    };
    for (const Case& c : cases) {
        char out[PICTURE_PATH_SIZE];
        EXPECT_EQ(c.want, picOverridePath(c.name, out, sizeof(out))) << c.name;
        // A refused name makes no promise about the buffer, so the path is compared for accepted
        // names alone.
        if (c.want == PICNAME_OK) {
            EXPECT_STREQ(c.path, out);
        }
    }
    std::string longName(260, 'a');
    char out[PICTURE_PATH_SIZE];
    EXPECT_EQ(PICNAME_TOO_LONG, picOverridePath(longName.c_str(), out, sizeof(out)));
}

TEST_F(PictureFiles, LooseFileThenArchiveThenName)
{
    CDIB32 dib;
    // The name exists both under data and in the archive; blue shows that the loose file was
    // taken.
    ASSERT_TRUE(dib.Load(&archive, "BOTH.BMP"));
    EXPECT_EQ(0xFF0000FFu, *reinterpret_cast<uint32_t*>(dib.m_pBits)) << "the loose file wins";
    EXPECT_EQ(0, dib.m_bAlpha);
    EXPECT_STREQ("BOTH.BMP", dib.GetName());

    ASSERT_TRUE(dib.Load(&archive, "PIC.PNG"));
    EXPECT_EQ(1, dib.m_bAlpha);
    int bad = 0;
    // The picture has varying alpha, so comparing whole words also catches a copy that loses the
    // fourth byte.
    for (int i = 0; i < 64; ++i)
        bad += reinterpret_cast<uint32_t*>(dib.m_pBits)[i] != rgba[i];
    EXPECT_EQ(0, bad) << "the GDI copy keeps a 32-bit picture's alpha";

    ASSERT_TRUE(dib.Load(&archive, "PIC"));   // an archive lookup by prefix
    // Without an archive the lookup still reaches the data directory, subdirectories included.
    ASSERT_TRUE(dib.Load(nullptr, "sub\\deep.png"));
    // This name is neither under data nor in the archive, so the last step takes it as a path of
    // its own. The file has 24 bits, so its alpha must be filled in as 0xFF; index 63 is the last
    // of the 8 x 8 pixels.
    ASSERT_TRUE(dib.Load(&archive, "plain.bmp"));
    EXPECT_EQ(0xFFFF0000u, reinterpret_cast<uint32_t*>(dib.m_pBits)[63]) << "opaque after loading";
    EXPECT_EQ("", errorLog());

    dib.Release();
    EXPECT_STREQ("plain.bmp", dib.GetName()) << "Release keeps the name";
    EXPECT_FALSE(dib.Load(&archive, "nowhere.png"));
    EXPECT_STREQ("plain.bmp", dib.GetName()) << "a failed load leaves the name";
    EXPECT_EQ(nullptr, dib.m_pBits);
    EXPECT_EQ("", errorLog()) << "a name that exists nowhere is silent";
}

TEST_F(PictureFiles, BadFilesAndNamesAreLogged)
{
    CDIB32 dib;
    EXPECT_FALSE(dib.Load(&archive, "junk.bin"));
    // Two lines are due: the loader's refusal, then the line of CDIB32 with the path it had tried.
    // The file exists, so this is not the silent case of a missing name.
    EXPECT_EQ(std::string(kUnsupported) + "CDIB32::Load失敗。画像がロード出来ない。.\\data\\junk.bin\n", errorLog());
    ClearErrorLog();
    EXPECT_FALSE(dib.Load(&archive, "..\\plain.bmp"));
    EXPECT_EQ("CDIB32::Load失敗。不正なファイル名。..\\plain.bmp\n", errorLog());
    EXPECT_FALSE(dib.Load(&archive, nullptr));
}

// Follows the reference counts through loads, hits and releases. The two pictures have different
// names and must get separate surfaces, while spelling a name in another case finds the same
// entry.
TEST_F(PictureFiles, CacheCountsReferencesByNameWithoutCase)
{
    CSurfaceManager cache(SURFACE_CACHE_DIB32);
    // The first Get loads the picture and holds one reference; the next one finds it and raises
    // the count to 2.
    CSurface* a = cache.Get(&archive, "PIC.PNG", nullptr);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, cache.Get(&archive, "pic.png", nullptr));
    EXPECT_EQ(2, cache.RefCount("Pic.Png"));
    CSurface* b = cache.Get(&archive, "BOTH.BMP", nullptr);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(2, cache.Count());

    EXPECT_EQ(nullptr, cache.Get(&archive, "missing.png", nullptr));
    EXPECT_EQ(2, cache.Count()) << "a failed load is not kept";

    cache.Release("pic.png");
    EXPECT_EQ(1, cache.RefCount("PIC.PNG"));
    // The last reference removes the entry, so Count falls from 2 to 1 while BOTH.BMP stays.
    cache.Release("PIC.PNG");
    EXPECT_EQ(0, cache.RefCount("PIC.PNG"));
    EXPECT_EQ(1, cache.Count());
    cache.Release("PIC.PNG");   // unknown now: nothing happens
    cache.Release("never");
    EXPECT_EQ(1, cache.Count());

    // This second Get gives BOTH.BMP two references, yet Clear drops it all the same, so surface
    // pointers obtained before Clear must not be used after it.
    EXPECT_EQ(b, cache.Get(&archive, "both.bmp", nullptr));
    cache.Clear();
    EXPECT_EQ(0, cache.Count());
    EXPECT_NE(nullptr, cache.Get(&archive, "BOTH.BMP", nullptr)) << "loads again after Clear";

    // With a mode value of 2 the cache hands out no surface, even for a picture that loaded above,
    // and keeps no entry for the attempt.
    CSurfaceManager none(2);
    EXPECT_EQ(nullptr, none.Get(&archive, "PIC.PNG", nullptr));
    EXPECT_EQ(0, none.Count());
}

// The bitmap font: code map, sheet loading (loose files and archive entries), failures, drawing.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "AllocWatch.h"
#include "graphics/PngRead.h"
#include "core/ArcFile.h"
#include "core/ArcWriter.h"
#include "ui/BitmapFont.h"
#include "ui/text/SheetFixture.h"

#ifdef _WIN32
#include <direct.h>
// Checks CBitmapFont from the character code to the drawn pixel, using small generated sheets
// instead of real font images. CellPixel sets the pixels, Sheet builds a PNG from them, and the
// tests write it to the Data directory or into an archive before Load reads it. MapCode then gives
// the sheet and glyph for a code, and DrawGlyphPixels blends that cell into a buffer made by the
// test. The tests write to the same file names under the current directory, so each one must write
// the sheets it needs before loading.
#define MakeDir(p) _mkdir(p)
#else
#define MakeDir(p) mkdir(p, 0777)
#endif

namespace {

// The position in this array is the sheet number that MapCode returns.
const char* const kNames[3] = {"SJIS_0B.png", "SJIS_1B.png", "SJIS_2B.png"};
const int kCell = 2;

// Every glyph cell holds 0, 128 / 64, 255 with the sheet number in the last pixel's index.
uint8_t CellPixel(int x, int y, int sheet)
{
    static const uint8_t pattern[2][2] = {{0, 128}, {64, 255}};
    uint8_t v = pattern[y % 2][x % 2];
    // The marker is 250, 251 or 252 for sheets 0 to 2, so a drawn cell tells which sheet it came
    // from. It doesn't tell which glyph, because all cells of a sheet look alike.
    return v == 255 ? (uint8_t)(250 + sheet) : v;
}

std::vector<uint8_t> Sheet(int sheet, int rowsShort = 0) { return MakeSheet(sheet, kCell, CellPixel, rowsShort); }

void WriteFile(const std::string& path, const std::vector<uint8_t>& data)
{
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(WriteBytes(path, data)) << path;
}

void WriteLooseSheets()
{
    // The result is ignored because the directory may be there from an earlier test. Load is given
    // the bare names and finds the loose files in here.
    MakeDir("Data");
    for (int i = 0; i < 3; ++i)
        WriteFile(std::string("Data/") + kNames[i], Sheet(i));
}

bool FontIsEmpty(const CBitmapFont& f)
{
    for (const GlyphSheet& s : f.m_sheets) {
        if (s.width || s.height || s.rows || s.pixels)
            return false;
    }
    return f.m_nCellWidth == 0 && f.m_nCellHeight == 0;
}

}  // namespace

TEST(BitmapFont, CodeMap)
{
    // Glyph numbers close up over codes that have no glyph: 0x81FC would be 187 by plain counting
    // of its row, but is 146, and 0x824F follows with 147. Sheet 3 is BFONT_NO_SHEET, with glyph
    // 0. Several of those codes sit right at an edge, such as 0x9873 after the last glyph of sheet
    // 1.
    struct Case {
        uint16_t code;
        int sheet, glyph;
    } cases[] = {
        {0x8140, 0, 0},    {0x8141, 0, 1},   {0x81FC, 0, 146},  {0x824F, 0, 147}, {0x82A0, 0, 210},
        {0x8341, 0, 293},  {0x84BE, 0, 523}, {0x889F, 1, 0},    {0x8940, 1, 94},  {0x9872, 1, 2964},
        {0x989F, 2, 0},    {0x9940, 2, 94},  {0xEEEF, 2, 3750}, {0xEEFC, 2, 3763},
        {0x9873, 3, 0},    {0xEEED, 3, 0},   {0xEEEE, 3, 0},    {0x8540, 3, 0},   {0xEB40, 3, 0},
        {0xEF40, 3, 0},    {0x81AD, 3, 0},   {0x8240, 3, 0},    {0x0041, 3, 0},   {0x887E, 3, 0},
    };
    for (const Case& c : cases) {
        int sheet = -1, glyph = -1;
        CBitmapFont::MapCode((uint8_t)(c.code >> 8), (uint8_t)c.code, &sheet, &glyph);
        EXPECT_EQ(c.sheet, sheet) << std::hex << c.code;
        EXPECT_EQ(c.glyph, glyph) << std::hex << c.code;
    }
}

TEST(BitmapFont, EveryGlyphOfEverySheetHasExactlyOneCode)
{
    std::vector<int> seen[3];
    for (int s = 0; s < 3; ++s)
        seen[s].assign((size_t)CBitmapFont::GlyphCount(s), 0);
    // Goes through all 65536 byte pairs and counts the hits for each glyph. A count of 0 would be
    // a cell no code reaches, and 2 would be two codes sharing a cell.
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            int sheet, glyph;
            CBitmapFont::MapCode((uint8_t)lead, (uint8_t)trail, &sheet, &glyph);
            if (sheet == BFONT_NO_SHEET)
                continue;
            ASSERT_LT(sheet, 3);
            ASSERT_GE(glyph, 0);
            ASSERT_LT(glyph, CBitmapFont::GlyphCount(sheet)) << lead << " " << trail;
            ++seen[sheet][(size_t)glyph];
        }
    }
    EXPECT_EQ(524, CBitmapFont::GlyphCount(0));
    EXPECT_EQ(2965, CBitmapFont::GlyphCount(1));
    EXPECT_EQ(3764, CBitmapFont::GlyphCount(2));
    for (int s = 0; s < 3; ++s) {
        for (size_t g = 0; g < seen[s].size(); ++g)
            ASSERT_EQ(1, seen[s][g]) << "sheet " << s << " glyph " << g;
    }
}

TEST(BitmapFont, LoadsLooseSheetsAndDrawsCells)
{
    WriteLooseSheets();
    CBitmapFont font;
    ASSERT_TRUE(font.Load(nullptr, kNames[0], kNames[1], kNames[2], kCell, kCell));
    EXPECT_EQ(kCell, font.m_nCellWidth);
    // Sheets are 16 cells wide, so 524 glyphs take 33 rows and the 3764 of sheet 2 take 236, the
    // last row partly filled in both.
    EXPECT_EQ(32, font.m_sheets[0].width);
    EXPECT_EQ(33 * kCell, font.m_sheets[0].height);
    EXPECT_EQ(236 * kCell, font.m_sheets[2].height);

    std::vector<uint32_t> pixels(8 * 8, 0x11223344u);
    PixelBuffer dst = {(uint8_t*)pixels.data(), 8 * 4, 8, 8};
    // "あ" (cell column 2, row 13 of sheet 0) at (1, 1).
    font.DrawGlyphPixels(dst, 1, 1, 0x82A0, 200, 100, 50, 10, 20, 30);
    // The expected values for the edge and marker pixels come from the blend function itself, so
    // these checks are about the right cell landing in the right place, not about the blend's
    // arithmetic.
    uint32_t edge = 0x11223344u;
    blt_BlendGlyphPixel(&edge, 64, 200, 100, 50, 10, 20, 30);
    EXPECT_EQ(0x11223344u, pixels[1 * 8 + 1]);   // index 0: untouched
    EXPECT_EQ(0xFF000000u, pixels[1 * 8 + 2]);   // index 128: opaque black
    EXPECT_EQ(edge, pixels[2 * 8 + 1]);          // index 64: the edge colour at 128 / 255
    uint32_t last = 0x11223344u;
    blt_BlendGlyphPixel(&last, 250, 200, 100, 50, 10, 20, 30);
    EXPECT_EQ(last, pixels[2 * 8 + 2]);
    EXPECT_EQ(0x11223344u, pixels[0]);
    EXPECT_EQ(0x11223344u, pixels[3 * 8 + 3]);

    // Sheet 2's glyphs come from sheet 2 (its marker index is 252).
    std::vector<uint32_t> more(4, 0);
    PixelBuffer small = {(uint8_t*)more.data(), 2 * 4, 2, 2};
    font.DrawGlyphPixels(small, 0, 0, 0xEEEF, 255, 255, 255, 0, 0, 0);
    uint32_t marker = 0;
    blt_BlendGlyphPixel(&marker, 252, 255, 255, 255, 0, 0, 0);
    EXPECT_EQ(marker, more[3]);

    // No glyph: nothing drawn. Cells reaching off the buffer are cut, not written outside.
    std::vector<uint32_t> none(4, 7);
    PixelBuffer n = {(uint8_t*)none.data(), 2 * 4, 2, 2};
    font.DrawGlyphPixels(n, 0, 0, 0x8540, 255, 255, 255, 0, 0, 0);
    font.DrawGlyphPixels(n, 1, 1, 0x0041, 255, 255, 255, 0, 0, 0);
    EXPECT_EQ(std::vector<uint32_t>(4, 7), none);
    // Only the cell's first pixel falls inside the buffer, and its index 0 draws nothing, so
    // none[3] keeps its 7.
    font.DrawGlyphPixels(n, 1, 1, 0x8140, 255, 255, 255, 0, 0, 0);
    // Here only the cell's last pixel falls inside, at (0, 0), and its marker index 250 is drawn
    // opaque.
    font.DrawGlyphPixels(n, -1, -1, 0x8140, 255, 255, 255, 0, 0, 0);
    EXPECT_EQ(0xFFu, none[0] >> 24);   // the body pixel of the cell at (-1, -1)
    EXPECT_EQ(7u, none[3]);
    font.Release();
    EXPECT_TRUE(FontIsEmpty(font));
}

TEST(BitmapFont, LoadsFromTheArchiveFirst)
{
    // Loose sheets that are no PNG: the archive's entries must be the ones read.
    MakeDir("Data");
    for (int i = 0; i < 3; ++i)
        WriteFile(std::string("Data/") + kNames[i], {'n', 'o'});
    CArcWriter writer;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> png = Sheet(i);
        ASSERT_TRUE(writer.Add(kNames[i], png.data(), png.size()));
    }
    ASSERT_TRUE(writer.Add("OTHER.PNG", "x", 1));
    ASSERT_TRUE(writer.Write("font.arc"));
    CArcFile archive;
    ASSERT_TRUE(archive.Open("font.arc"));
    CBitmapFont font;
    // The cell size of 29 doesn't fit these sheets, which were made for 2, and Load accepts it all
    // the same.
    EXPECT_TRUE(font.Load(&archive, kNames[0], kNames[1], kNames[2], 29, 29));
    EXPECT_EQ(29, font.m_nCellWidth);
    // An entry the archive lacks falls back to the loose file (here no PNG).
    EXPECT_FALSE(font.Load(&archive, kNames[0], kNames[1], "MISSING.png", 29, 29));
    EXPECT_TRUE(FontIsEmpty(font));
}

TEST(BitmapFont, FailuresLeaveTheFontEmpty)
{
    WriteLooseSheets();
    CBitmapFont font;
    EXPECT_FALSE(font.Load(nullptr, kNames[0], kNames[1], kNames[2], 0, 29));
    EXPECT_FALSE(font.Load(nullptr, kNames[0], kNames[1], kNames[2], 29, -1));
    EXPECT_FALSE(font.Load(nullptr, kNames[0], nullptr, kNames[2], 29, 29));
    EXPECT_FALSE(font.Load(nullptr, kNames[0], kNames[1], "NONE.png", 29, 29));
    EXPECT_TRUE(FontIsEmpty(font));

    std::vector<uint8_t> good = Sheet(1);
    std::vector<uint8_t> grey = MakePng(32, 32, PNG_COLOR_TYPE_GRAY, CellPixel, 1);
    std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> badCrc = good;
    // The first 33 bytes of a PNG are the signature and the IHDR chunk. The next chunk has its
    // length at 33 to 36 and its type at 37 to 40, so this changes the type's last letter.
    badCrc[40] ^= 0xFF;
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"empty file", {}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"grey, not palette", grey},
        {"cut in half", cut},
        {"damaged header", badCrc},
    };
    for (const Case& c : cases) {
        WriteFile("Data/BAD.png", c.data);
        // A good load before each bad one, so that the font has something to lose. The bad sheet
        // is the middle one, and neither of its good neighbours may remain.
        ASSERT_TRUE(font.Load(nullptr, kNames[0], kNames[1], kNames[2], 29, 29));
        EXPECT_FALSE(font.Load(nullptr, kNames[0], "BAD.png", kNames[2], 29, 29)) << c.what;
        EXPECT_TRUE(FontIsEmpty(font)) << c.what;
    }
}

TEST(BitmapFont, ShortSheetReadsNothingBeyondItsRows)
{
    MakeDir("Data");
    WriteFile("Data/SHORT.png", Sheet(2, 200));
    WriteLooseSheets();
    CBitmapFont font;
    ASSERT_TRUE(font.Load(nullptr, kNames[0], kNames[1], "SHORT.png", kCell, kCell));
    std::vector<uint32_t> pixels(4, 5);
    PixelBuffer dst = {(uint8_t*)pixels.data(), 2 * 4, 2, 2};
    font.DrawGlyphPixels(dst, 0, 0, 0xEEEF, 255, 255, 255, 0, 0, 0);   // row 234 of 36
    EXPECT_EQ(std::vector<uint32_t>(4, 5), pixels);
}

TEST(BitmapFont, SheetChunkLengthsAreNotTrusted)
{
    // A sheet's header, then a text chunk header claiming 1.5 GB and nothing after it.
    std::vector<uint8_t> good = Sheet(0);
    // Keeps the 8-byte signature and the 25-byte IHDR chunk. The claimed length that follows is
    // big-endian, 0x59682F00, which is 1500000000.
    std::vector<uint8_t> liar(good.begin(), good.begin() + 8 + 25);
    const uint8_t claim[] = {0x59, 0x68, 0x2F, 0x00, 't', 'E', 'X', 't'};
    liar.insert(liar.end(), claim, claim + sizeof claim);
    WriteLooseSheets();
    WriteFile("Data/LIAR.png", liar);
    CAllocWatch watch;
    CBitmapFont font;
    EXPECT_FALSE(font.Load(nullptr, kNames[0], "LIAR.png", kNames[2], kCell, kCell));
    EXPECT_TRUE(FontIsEmpty(font));
    // Load would also fail if it first reserved the claimed size and then ran out of data, so the
    // largest allocation is checked as well, where the platform lets it be watched.
    if (CAllocWatch::Available()) {
        EXPECT_LT(watch.LargestBytes(), (size_t)IMG_PNG_MAX_CHUNK);
    }
}

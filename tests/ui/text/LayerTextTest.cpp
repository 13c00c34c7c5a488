// Text boxes on a real text layer of the 2D emulation mode: glyph pixels, area clearing and the
// layer's dirty lists.
#include <gtest/gtest.h>

#include <direct.h>

#include "graphics/win/DIB32.h"
#include "graphics/win/DIBLayer.h"
#include "core/Settings.h"
#include "ui/BitmapFont.h"
#include "ui/TextBox.h"
#include "ui/text/SheetFixture.h"

namespace {

const char* const kNames[3] = {"SJIS_0B.png", "SJIS_1B.png", "SJIS_2B.png"};

// Every glyph pixel is the full body index.
uint8_t Body(int, int, int) { return 255; }

// One single rectangle must cover r. Larger, merged rectangles pass, but r covered only by two
// neighbours together does not.
bool Holds(const CDirtyRectList& list, const RECT& r)
{
    for (int i = 0; i < list.count; ++i) {
        const RECT& e = list.rects[i];
        if (e.left <= r.left && e.top <= r.top && e.right >= r.right && e.bottom >= r.bottom)
            return true;
    }
    return false;
}

// All four edges must match, so a rectangle that was merged into a larger one no longer counts.
bool HoldsExactly(const CDirtyRectList& list, const RECT& r)
{
    for (int i = 0; i < list.count; ++i) {
        const RECT& e = list.rects[i];
        if (e.left == r.left && e.top == r.top && e.right == r.right && e.bottom == r.bottom)
            return true;
    }
    return false;
}

// Reads the four bytes as one integer, 0xAARRGGBB on a little-endian machine. Neither coordinate
// is checked, so callers must stay inside the surface.
uint32_t Pixel(CDIB32* dib, int x, int y) { return ((uint32_t*)dib->m_ppRows[y])[x]; }

class LayerText : public ::testing::Test {
protected:
    // The sheets must be on disk before Load. A failed ASSERT in here makes gtest skip the test
    // body, so the tests can use dib unchecked.
    void SetUp() override
    {
        DrawMode = 1;
        _mkdir("Data");
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(WriteBytes(std::string("Data/") + kNames[i], MakeSheet(i, 29, Body)));
        ASSERT_TRUE(font.Load(nullptr, kNames[0], kNames[1], kNames[2], 29, 29));
        ASSERT_EQ(1, layer.Create(4, 800, 600, 1));
        dib = static_cast<CDIB32*>(layer.GetSurface());
        ASSERT_NE(nullptr, dib);
        ASSERT_TRUE(box.SetFontLayer(&font, &layer));
        ASSERT_TRUE(box.SetArea(80, 493, 720, 594, 24, 24));
    }

    // font and layer are declared before box and so are destroyed after it, since box is given
    // pointers to both.
    CBitmapFont font;
    CDIBLayer layer;
    CDIB32* dib = nullptr;
    CTextBox box;
};

}  // namespace

TEST_F(LayerText, TypedCharacterDrawsItsCellAndMarksIt)
{
    box.SetTextColor(0x00336699);   // red 99, green 66, blue 33
    ASSERT_TRUE(box.SetText("あ"));
    EXPECT_EQ(TEXTBOX_TYPED, box.Step());
    // Index 255: the text colour scaled by 127 / 128, opaque; BGRA in memory.
    uint32_t want = 0xFF000000u | (uint32_t)(0x99 * 127 / 128) << 16 | (uint32_t)(0x66 * 127 / 128) << 8 |
                    (uint32_t)(0x33 * 127 / 128);
    // want is 0xFF976532, as the integer division cuts 153 * 127 / 128 to 151, 102 to 101 and 51
    // to 50.
    EXPECT_EQ(want, Pixel(dib, 85, 493));
    // (113, 521) is the last pixel of the 29 x 29 cell. Columns 84 and 114 lie just outside it and
    // must stay 0.
    EXPECT_EQ(want, Pixel(dib, 85 + 28, 493 + 28));
    EXPECT_EQ(0u, Pixel(dib, 84, 493));
    EXPECT_EQ(0u, Pixel(dib, 85 + 29, 493));
    RECT cell = rect_Make(85, 493, 85 + 29, 493 + 29);
    EXPECT_TRUE(Holds(layer.m_covered, cell));
    EXPECT_TRUE(Holds(layer.m_toRedraw, cell));
}

TEST_F(LayerText, ClearAreaEmptiesItAndFlushMarksIt)
{
    ASSERT_TRUE(box.SetText("あいう"));
    EXPECT_EQ(TEXTBOX_END, box.Flush());
    RECT area = rect_Make(80, 493, 720, 594);
    EXPECT_TRUE(HoldsExactly(layer.m_toRedraw, area));
    // Cells are 29 wide but start 24 apart, so neighbours overlap by 5 pixels; the third one
    // starts at 85 + 48 = 133.
    EXPECT_NE(0u, Pixel(dib, 85 + 48, 493));
    box.ClearArea();
    EXPECT_EQ(0u, Pixel(dib, 85 + 48, 493));
    EXPECT_TRUE(Holds(layer.m_covered, area));
    EXPECT_FALSE(HoldsExactly(layer.m_toRedraw, area));
    // Pixels beside the area are left alone.
    ((uint32_t*)dib->m_ppRows[492])[100] = 0x12345678u;
    // Row 492 is directly above the area's top, 493, and column 100 lies within its width, so a
    // clear starting one row early would show.
    box.ClearArea();
    EXPECT_EQ(0x12345678u, Pixel(dib, 100, 492));
}

TEST_F(LayerText, CellsOffTheSurfaceAreNotDrawn)
{
    CTextBox edge;
    ASSERT_TRUE(edge.SetFontLayer(&font, &layer));
    ASSERT_TRUE(edge.SetArea(760, 580, 900, 700, 24, 24));   // reaches past 800 x 600
    ASSERT_TRUE(edge.SetText("あいうえお"));
    // Ten steps for five characters also cover stepping on after the text has run out.
    for (int i = 0; i < 10; ++i)
        edge.Step();
    // A cell in the first row would need rows 580 to 608. Cells that do not fit are left out
    // whole; drawing just their visible part could reach this corner.
    EXPECT_EQ(0u, Pixel(dib, 799, 599));
}

TEST(BitmapFontDraw, DrawGlyphNeedsALockableSurface)
{
    CBitmapFont font;
    CDIB32 empty;
    // A CDIB32 without Create has no pixels to lock.
    EXPECT_FALSE(font.DrawGlyph(&empty, 0, 0, 0x82A0, 255, 255, 255, 0, 0, 0));
    EXPECT_FALSE(font.DrawGlyph(nullptr, 0, 0, 0x82A0, 255, 255, 255, 0, 0, 0));
    CDIB32 dib;
    ASSERT_TRUE(dib.Create(32, 32));
    // An empty font draws nothing but the lock works.
    EXPECT_TRUE(font.DrawGlyph(&dib, 0, 0, 0x82A0, 255, 255, 255, 0, 0, 0));
}

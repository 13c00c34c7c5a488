// The glyphsheet tool draws sheets that the font loads, in its layout and pixel meaning.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "ui/BitmapFont.h"

#ifndef ML_GLYPHSHEET
#error "ML_GLYPHSHEET names the tool"
#endif

namespace {

// Counts body (128-255) and edge (1-127) indices in the glyph's cell.
void CountCell(const CBitmapFont& font, uint16_t code, int* body, int* edge)
{
    int sheet, glyph;
    CBitmapFont::MapCode((uint8_t)(code >> 8), (uint8_t)code, &sheet, &glyph);
    ASSERT_LT(sheet, 3);
    const GlyphSheet& s = font.m_sheets[sheet];
    int sx = (glyph % 16) * font.m_nCellWidth, sy = (glyph / 16) * font.m_nCellHeight;
    *body = *edge = 0;
    for (int y = 0; y < font.m_nCellHeight; ++y) {
        for (int x = 0; x < font.m_nCellWidth; ++x) {
            uint8_t v = s.rows[sy + y][sx + x];
            if (v >= 128)
                ++*body;
            else if (v > 0)
                ++*edge;
        }
    }
}

}  // namespace

TEST(GlyphSheet, ToolDrawsLoadableSheets)
{
    mkdir("Data", 0777);
    std::string cmd = std::string("\"") + ML_GLYPHSHEET + "\" Data";
    ASSERT_EQ(0, system(cmd.c_str()));
    CBitmapFont font;
    ASSERT_TRUE(font.Load(nullptr, "SJIS_0B.png", "SJIS_1B.png", "SJIS_2B.png", 29, 29));
    EXPECT_EQ(16 * 29, font.m_sheets[0].width);
    EXPECT_EQ(33 * 29, font.m_sheets[0].height);
    EXPECT_EQ(186 * 29, font.m_sheets[1].height);
    EXPECT_EQ(236 * 29, font.m_sheets[2].height);
    int body, edge;
    CountCell(font, 0x8140, &body, &edge);   // the ideographic space is empty
    EXPECT_EQ(0, body + edge);
    for (uint16_t code : {0x82A0, 0x8341, 0x889F, 0x989F, 0x9872}) {   // あ ア 亜 and both halves of 98
        CountCell(font, code, &body, &edge);
        EXPECT_GT(body, 20) << std::hex << code;
        EXPECT_GT(edge, body / 2) << std::hex << code;
    }
}

/*
 * Lays a text out into lines and types it cell by cell onto a canvas. A box needs its font first,
 * then its area, then its text, since each step uses sizes set by the one before. SetText rebuilds
 * the lines; Step and Flush both go through TypeNext, which moves a shared cursor of line index,
 * byte offset and pixel position. Stops come back as result codes, and setting the pause flag is
 * left to the caller.
 */
#include "ui/TextBox.h"

#include "ui/BitmapFont.h"
#include "ui/LineBreak.h"

namespace {

// Red sits in the low byte: 0x00112233 gives 0x33, 0x22, 0x11, and the top byte is dropped.
void ToBytes(uint32_t color, uint8_t rgb[3])
{
    rgb[0] = (uint8_t)(color & 0xFF);
    rgb[1] = (uint8_t)((color >> 8) & 0xFF);
    rgb[2] = (uint8_t)((color >> 16) & 0xFF);
}

uint32_t ToWord(const uint8_t rgb[3]) { return (uint32_t)rgb[0] | (uint32_t)rgb[1] << 8 | (uint32_t)rgb[2] << 16; }

}  // namespace

CTextBox::CTextBox() : m_pFont(nullptr), m_pLayer(nullptr), m_pCanvas(nullptr)
{
    Reset();
}

CTextBox::~CTextBox() {}

bool CTextBox::SetFontCanvas(CBitmapFont* font, CLayer* layer, CTextCanvas* canvas)
{
    m_pFont = font;
    m_pLayer = layer;
    m_pCanvas = canvas;
    m_nCellWidth = font ? font->m_nCellWidth : 0;
    m_nCellHeight = font ? font->m_nCellHeight : 0;
    return true;
}

bool CTextBox::SetArea(int left, int top, int right, int bottom, int pitchX, int pitchY)
{
    if (!m_pFont || pitchX <= 0 || pitchY <= 0)
        return false;
    // A cell wider than its pitch sticks out past the last column, so that excess is reserved
    // first. With cell 26, pitch 24 and width 640 the span is 638: 26 columns, and the 14 pixels
    // left over are halved to start 7 pixels in.
    int overX = m_nCellWidth > pitchX ? m_nCellWidth - pitchX : 0;
    int overY = m_nCellHeight > pitchY ? m_nCellHeight - pitchY : 0;
    int spanX = right - left - overX;
    int spanY = bottom - top - overY;
    m_nColumns = spanX > 0 ? spanX / pitchX : 0;
    m_nRows = spanY > 0 ? spanY / pitchY : 0;
    if (m_nColumns < 2 || m_nRows < 1)
        return false;
    m_nLineChars = m_nColumns - 1;
    m_nOriginX = left + (spanX % pitchX) / 2;
    m_nOriginY = top + (spanY % pitchY) / 2;
    m_nPitchX = pitchX;
    m_nPitchY = pitchY;
    m_rcArea = rect_Make(left, top, right, bottom);
    return true;
}

bool CTextBox::SetText(const char* text)
{
    if (!text || !*text)
        return false;
    if (m_strText.empty()) {
        m_strText = text;
        m_strLogText = text;
        ResetCursor();
    } else {
        m_strText += text;
        m_strLogText += text;
    }
    // The whole text is laid out again, but the cursor keeps its line and offset, so typing
    // resumes there.
    Layout();
    return true;
}

void CTextBox::Layout()
{
    txt_Layout(txt_Normalize(m_strText.c_str()), m_nColumns, &m_lines);
}

void CTextBox::ResetCursor()
{
    m_nCursorX = m_nOriginX;
    m_nCursorY = m_nOriginY;
    m_nLineIndex = 0;
    m_nLineOffset = 0;
    m_nStepCounter = 0;
}

int CTextBox::Step()
{
    if (m_bPaused)
        return TEXTBOX_PAUSED;
    if (m_strText.empty())
        return TEXTBOX_END;
    // With a wait of 3, two calls only count and the third types; 0 or 1 types on every call.
    if (++m_nStepCounter < m_nTypingWait)
        return TEXTBOX_TYPED;
    m_nStepCounter = 0;
    return TypeNext();
}

int CTextBox::TypeNext()
{
    // Line ends within a page cost no step of their own: the loop runs on until a character is
    // drawn or a stop is returned.
    while (true) {
        if (m_nLineIndex < 0 || (size_t)m_nLineIndex >= m_lines.size())
            return TEXTBOX_END;
        const std::string& line = m_lines[(size_t)m_nLineIndex];
        if ((size_t)m_nLineOffset >= line.size()) {
            int r = NewLine();
            if (r)
                return r;
            continue;
        }
        const char* p = line.c_str() + m_nLineOffset;
        int e = txt_EscapeLength(p);
        if (e > 0) {
            int r = DoEscape(p, e);
            if (r)
                return r;
            continue;
        }
        PutChar(p);
        m_nCursorX += m_nPitchX;
        // Whatever is no escape counts as a two-byte character, so the lines must hold nothing
        // narrower.
        m_nLineOffset += 2;
        return TEXTBOX_TYPED;
    }
}

int CTextBox::NewLine()
{
    // On the last line nothing moves, so text appended later continues from this offset.
    if ((size_t)m_nLineIndex + 1 >= m_lines.size())
        return TEXTBOX_END;
    m_nCursorY += m_nPitchY;
    ++m_nLineIndex;
    m_nLineOffset = 0;
    m_nCursorX = m_nOriginX;
    if (m_nRows > 0 && m_nLineIndex % m_nRows == 0) {
        m_nCursorY = m_nOriginY;
        m_nStepCounter = 0;
        return TEXTBOX_PAGE_FULL;
    }
    return TEXTBOX_TYPED;
}

int CTextBox::DoEscape(const char* escape, int length)
{
    // A run may hold several escapes: act on the first one only; the next loop turn meets the rest.
    if (escape[1] == 'l') {
        m_strText.clear();
        ClearArea();
        m_nLineOffset += 2;
        return TEXTBOX_TYPED;
    }
    if (escape[1] == 'p') {
        // Stepping over the escape first keeps the next call from stopping at it again.
        m_nLineOffset += 2;
        return TEXTBOX_PAUSED;
    }
    int32_t n = 0;
    txt_ParseWait(escape, &n);
    int one = 0;
    while (one < length && escape[one] != '>')
        ++one;
    m_nTypingWait = n;
    m_nLineOffset += one + 1;
    return TEXTBOX_TYPED;
}

void CTextBox::PutChar(const char* ch)
{
    if (!m_pFont || !m_pCanvas)
        return;
    uint16_t code = (uint16_t)((uint8_t)ch[0] << 8 | (uint8_t)ch[1]);
    m_pCanvas->PutGlyph(this, m_nCursorX, m_nCursorY, code);
}

int CTextBox::Flush()
{
    // The typing wait only delays steps; a flush draws everything up to the next stop at once.
    int r;
    do {
        if (m_bPaused) {
            r = TEXTBOX_PAUSED;
        } else if (m_strText.empty()) {
            r = TEXTBOX_END;
        } else {
            m_nStepCounter = 0;
            r = TypeNext();
        }
    } while (r == TEXTBOX_TYPED);
    if (m_pFont && m_pCanvas)
        m_pCanvas->MarkArea(this);
    return r;
}

bool CTextBox::Before(int line, int offset) const
{
    return m_nLineIndex < line || (m_nLineIndex == line && m_nLineOffset < offset);
}

void CTextBox::ReplayPage(const CTextBox& source)
{
    if (source.m_nRows <= 0 || source.m_lines.empty())
        return;
    int line = source.m_nLineIndex;
    int offset = source.m_nLineOffset;
    int first = line - line % source.m_nRows;
    // A full page waits with the cursor already on the next page's first line.
    if (source.m_bPaused && offset == 0 && first == line && line > 0)
        first -= source.m_nRows;
    m_lines = source.m_lines;
    m_strText = source.m_strText;
    ResetCursor();
    // Set after ResetCursor, which zeroes it; a page's first line matches the reset top row.
    m_nLineIndex = first;
    m_bPaused = 0;
    // Pauses inside the page do not end the replay: TypeNext ignores m_bPaused, and only the end
    // or a full page breaks out.
    while (Before(line, offset)) {
        int r = TypeNext();
        if (r == TEXTBOX_END || r == TEXTBOX_PAGE_FULL)
            break;
    }
    if (m_pFont && m_pCanvas)
        m_pCanvas->MarkArea(this);
}

void CTextBox::ClearText()
{
    // An empty m_strText makes Step report the end and the next SetText start afresh, though
    // m_lines stays.
    m_strText.clear();
    ClearArea();
}

void CTextBox::ClearLogText() { m_strLogText.clear(); }

void CTextBox::ClearArea()
{
    if (m_pFont && m_pCanvas)
        m_pCanvas->ClearArea(this);
}

void CTextBox::SetTextColor(uint32_t color) { ToBytes(color, m_textColor); }

void CTextBox::SetEdgeColor(uint32_t color) { ToBytes(color, m_edgeColor); }

uint32_t CTextBox::GetTextColor() const { return ToWord(m_textColor); }

uint32_t CTextBox::GetEdgeColor() const { return ToWord(m_edgeColor); }

// Also detaches the font and canvas, so they and then the area must be set again before use.
void CTextBox::Reset()
{
    m_strText.clear();
    m_strLogText.clear();
    m_lines.clear();
    m_bPaused = 0;
    m_pFont = nullptr;
    m_pLayer = nullptr;
    m_pCanvas = nullptr;
    m_nOriginX = m_nOriginY = 0;
    m_nPitchX = m_nPitchY = 0;
    m_nCellWidth = m_nCellHeight = 0;
    m_nColumns = m_nRows = 0;
    m_nLineChars = 0;
    m_nCursorX = m_nCursorY = 0;
    m_nLineIndex = 0;
    m_nLineOffset = 0;
    m_nTypingWait = 0;
    m_nStepCounter = 0;
    SetTextColor(TEXTBOX_WHITE);
    SetEdgeColor(TEXTBOX_BLACK);
    m_rcArea = rect_Make(0, 0, 0, 0);
}

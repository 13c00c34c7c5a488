// A text box: a rectangle of character cells on the text layer in which a Shift-JIS text is laid
// out (ui/LineBreak.h) and typed one character per step with the bitmap font. It reports pauses
// ("\p"), full pages and the end of the text to its caller, and keeps what it was given since the
// last ClearLogText for the message log.
//
// Step results: 0 a character was typed (or the box is still waiting), 1 paused, 2 the text has
// ended (or there is none), 3 the page is full (the caller clears the area before stepping on).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "graphics/PixelRect.h"

class CBitmapFont;
class CLayer;
class CTextBox;

// Where a box draws. The game's canvas draws on the layer's surface and marks the screen's and
// the layer's dirty lists; tests record the calls. Called only for a box that has a font.
class CTextCanvas {
public:
    virtual ~CTextCanvas() {}
    // Draws the glyph of code (lead byte high) with its top-left at (x, y) and marks the cell.
    virtual void PutGlyph(CTextBox* box, int x, int y, uint16_t code) = 0;
    // Fills the box's area with 0 (transparent black) and marks it.
    virtual void ClearArea(CTextBox* box) = 0;
    // Marks the box's whole area for redrawing (after a flush).
    virtual void MarkArea(CTextBox* box) = 0;
};

enum {
    TEXTBOX_TYPED = 0,
    TEXTBOX_PAUSED = 1,
    TEXTBOX_END = 2,
    TEXTBOX_PAGE_FULL = 3,
};

enum : uint32_t {
    TEXTBOX_WHITE = 0x00FFFFFF,   // colour words: red in the low byte
    TEXTBOX_BLACK = 0x00000000,
};

class CTextBox {
public:
    CTextBox();
    ~CTextBox();

    // Attaches the font and the layer and draws through the game's layer canvas (Windows only).
    bool SetFontLayer(CBitmapFont* font, CLayer* layer);
    // The same with another canvas (tests, tools); the layer may be null.
    bool SetFontCanvas(CBitmapFont* font, CLayer* layer, CTextCanvas* canvas);
    // False without a font or when the area holds fewer than 2 columns or no row.
    bool SetArea(int left, int top, int right, int bottom, int pitchX, int pitchY);
    // False for a null or empty text. Replaces an empty box's text (cursor to the first cell) or
    // appends to a box that still holds text (typing goes on where it stands).
    bool SetText(const char* text);
    void ResetCursor();
    int Step();
    // Steps until something other than 0 comes back, then marks the whole area.
    int Flush();
    void ClearText();
    void ClearLogText();
    void ClearArea();
    void SetTextColor(uint32_t color);
    void SetEdgeColor(uint32_t color);
    uint32_t GetTextColor() const;
    uint32_t GetEdgeColor() const;
    void Reset();
    // Types what the source box shows of its current page again, at once: from the page's first
    // line up to the source's cursor (the whole page while it waits at a full page). The source
    // keeps its typing state; this box needs the same area.
    void ReplayPage(const CTextBox& source);

    // Read and written by the message commands and the system windows.
    std::string m_strText;      // what is to be typed; empty when nothing is
    std::string m_strLogText;   // what was given since ClearLogText
    uint8_t m_bPaused;          // while set, Step returns 1

    CBitmapFont* m_pFont;
    CLayer* m_pLayer;
    CTextCanvas* m_pCanvas;
    std::vector<std::string> m_lines;   // the normalised text, laid out
    int32_t m_nOriginX, m_nOriginY;     // top-left pixel of the first cell
    int32_t m_nPitchX, m_nPitchY;
    int32_t m_nCellWidth, m_nCellHeight;
    int32_t m_nColumns, m_nRows;
    int32_t m_nLineChars;               // columns - 1: characters of an ordinary line
    int32_t m_nCursorX, m_nCursorY;     // top-left pixel of the next cell
    int32_t m_nLineIndex;
    int32_t m_nLineOffset;              // byte offset of the next element in the current line
    int32_t m_nTypingWait;              // steps per character, set by "\w<n>"
    int32_t m_nStepCounter;
    uint8_t m_textColor[3];             // red, green, blue
    uint8_t m_edgeColor[3];
    RECT m_rcArea;

private:
    void Layout();
    // Types up to one character of the current line; see the step results.
    int TypeNext();
    int NewLine();
    int DoEscape(const char* escape, int length);
    void PutChar(const char* ch);
    bool Before(int line, int offset) const;
};

// The boxes of the message window and the save and load windows, and the eight choices.
enum { CHOICE_TEXTBOX_COUNT = 8 };
extern CTextBox msgTextBox;
extern CTextBox nameTextBox;
extern CTextBox folderTextBox;
extern CTextBox choiceTextBox[CHOICE_TEXTBOX_COUNT];

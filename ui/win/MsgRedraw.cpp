#include "ui/win/Popup.h"

#include "graphics/win/Screen.h"
#include "core/GameState.h"
#include "ui/BitmapFont.h"
#include "ui/TextBox.h"

namespace {

void FlushWhole(CTextBox* box)
{
    box->ResetCursor();
    box->Flush();
}

} // namespace

void MsgWindowRedraw()
{
    int shown = gameState.choices;
    if (shown < 0)
        shown = 0;
    if (shown > CHOICE_TEXTBOX_COUNT)
        shown = CHOICE_TEXTBOX_COUNT;
    for (int i = 0; i < shown; ++i)
        FlushWhole(&choiceTextBox[i]);
    if (!nameTextBox.m_strText.empty())
        FlushWhole(&nameTextBox);
    // The message as it stands on its page, typed at once by a box of its own: the message box
    // keeps its typing state. Not from the log text, which every pause empties.
    CTextBox whole;
    if (!whole.SetFontCanvas(msgTextBox.m_pFont, msgTextBox.m_pLayer, msgTextBox.m_pCanvas)
        || !whole.SetArea(80, 493, 720, 594, 24, 24))
        return;
    whole.SetTextColor(msgTextBox.GetTextColor());
    whole.SetEdgeColor(msgTextBox.GetEdgeColor());
    whole.ReplayPage(msgTextBox);
}

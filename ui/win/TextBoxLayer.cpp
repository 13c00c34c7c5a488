// The text boxes' canvas in the game: glyphs go onto the layer's surface, and every changed
// rectangle into the screen's dirty list and the layer's own lists.
#include "ui/TextBox.h"

#include "graphics/win/Layer.h"
#include "graphics/win/Surface.h"
#include "graphics/win/Texture.h"
#include "core/Settings.h"
#include "ui/BitmapFont.h"

CTextBox msgTextBox;
CTextBox nameTextBox;
CTextBox folderTextBox;
CTextBox choiceTextBox[CHOICE_TEXTBOX_COUNT];

namespace {

// In the 3D mode the text layer's texture is told which rectangle the next lock changes.
void PrepareLock(CSurface* surface, const RECT& rect)
{
    if (DrawMode != 0)
        return;
    if (CTexture* texture = dynamic_cast<CTexture*>(surface))
        texture->SetLockFlags(D3DLOCK_ONE_SHOT_DIRTY, &rect);
}

bool Inside(CSurface* surface, const RECT& r)
{
    int w = 0, h = 0;
    surface->GetSize(&w, &h);
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && !rect_IsEmpty(r);
}

class CLayerTextCanvas : public CTextCanvas {
public:
    void PutGlyph(CTextBox* box, int x, int y, uint16_t code) override
    {
        CLayer* layer = box->m_pLayer;
        CSurface* surface = layer ? layer->GetSurface() : nullptr;
        if (!surface)
            return;
        RECT cell = rect_Make(x, y, x + box->m_nCellWidth, y + box->m_nCellHeight);
        // The font draws whole cells; one that would reach off the surface is not drawn.
        if (!Inside(surface, cell))
            return;
        PrepareLock(surface, cell);
        box->m_pFont->DrawGlyph(surface, x, y, code, box->m_textColor[0], box->m_textColor[1],
                                box->m_textColor[2], box->m_edgeColor[0], box->m_edgeColor[1],
                                box->m_edgeColor[2]);
        if (CDirtyRectList* screen = layer_ScreenDirty())
            screen->Add(&cell);
        layer->m_covered.Add(&cell);
        layer->m_toRedraw.Add(&cell);
    }

    void ClearArea(CTextBox* box) override
    {
        CLayer* layer = box->m_pLayer;
        CSurface* surface = layer ? layer->GetSurface() : nullptr;
        RECT area = box->m_rcArea;
        if (!surface || rect_IsEmpty(area))
            return;
        PrepareLock(surface, area);
        RECT fill = area;
        surface->Fill(0, &fill);
        if (CDirtyRectList* screen = layer_ScreenDirty())
            screen->Add(&area);
        layer->m_covered.Add(&area);
        // The screen already has the area: the layer need not hand it over again.
        layer->m_toRedraw.Remove(&area);
    }

    void MarkArea(CTextBox* box) override
    {
        CLayer* layer = box->m_pLayer;
        RECT area = box->m_rcArea;
        if (!layer || rect_IsEmpty(area))
            return;
        if (CDirtyRectList* screen = layer_ScreenDirty())
            screen->Add(&area);
        layer->m_covered.Add(&area);
        layer->m_toRedraw.Add(&area);
    }
};

CLayerTextCanvas layerCanvas;

}  // namespace

bool CTextBox::SetFontLayer(CBitmapFont* font, CLayer* layer)
{
    return SetFontCanvas(font, layer, &layerCanvas);
}

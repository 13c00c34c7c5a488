/*
 * Builds, links and tears down the screen and its five layers, and supplies the base behaviour of
 * CScreen. InitLayerStructure chooses the 2D or 3D classes, creates the screen before the layers,
 * and makes layer1 the head of the chain, which is where Update starts. The base class has no
 * pages, so its Present, Disp and page selection report failure until a derived screen replaces
 * them.
 */
#include "graphics/win/Screen.h"

#include <new>

#include "graphics/win/DIBLayer.h"
#include "graphics/win/Layer.h"
#include "graphics/win/Screen2D.h"
#include "graphics/win/Screen3D.h"
#include "graphics/win/SlotBuffers.h"
#include "graphics/win/TextureLayer.h"
#include "core/Settings.h"

CScreen* mainScreen = nullptr;
CLayer* layer1 = nullptr;
CLayer* layer2 = nullptr;
CLayer* layer3 = nullptr;
CLayer* layer4 = nullptr;
CLayer* layer5 = nullptr;

namespace {

const int kScreenWidth = 800, kScreenHeight = 600, kPageCount = 3, kLayerCount = 5;

// Holds the addresses of the globals, not their values, so that the loops below can fill, link and
// reset the pointers themselves.
CLayer** const kLayers[kLayerCount] = {&layer1, &layer2, &layer3, &layer4, &layer5};

}  // namespace

CScreen::CScreen() : m_nCurrentPage(-1), m_nPageCount(0), m_pFirstLayer(nullptr) {}
CScreen::~CScreen() {}
bool CScreen::Create(int, int, int) { return true; }

void CScreen::Destroy()
{
    // The layers are only forgotten here; CleanupLayerStructure deletes them.
    m_nCurrentPage = -1;
    m_nPageCount = 0;
    m_pFirstLayer = nullptr;
    m_dirty.Clear();
}

bool CScreen::SetLayer(CLayer* layer)
{
    if (!layer)
        return false;
    m_pFirstLayer = layer;
    return true;
}

bool CScreen::Update()
{
    if (!m_pFirstLayer)
        return false;
    return m_pFirstLayer->Update(&m_dirty) != 0;
}

bool CScreen::Present(RECT*) { return false; }
bool CScreen::Disp() { return false; }
CSurface* CScreen::GetPage(int) { return nullptr; }
CSurface* CScreen::GetCurrentPage() { return GetPage(m_nCurrentPage); }
bool CScreen::SelectPage(int) { return false; }
void CScreen::Clear(int, uint32_t) {}
CDirtyRectList* CScreen::GetDirtyList() { return &m_dirty; }

bool screen_FrameHasBackground()
{
    RECT frame = rect_Make(0, 0, kScreenWidth, kScreenHeight);
    return bgbuf_HitTest(&frame) != 0;
}

bool CreateLayerStructure2D()
{
    // The nothrow form gives null when memory runs out, so the failure comes back as false and not
    // as an exception.
    mainScreen = new (std::nothrow) CScreen2D;
    if (!mainScreen)
        return false;
    for (int i = 0; i < kLayerCount; ++i)
        if (!(*kLayers[i] = new (std::nothrow) CDIBLayer))
            return false;
    return true;
}

bool CreateLayerStructure3D()
{
    mainScreen = new (std::nothrow) CScreen3D;
    if (!mainScreen)
        return false;
    for (int i = 0; i < kLayerCount; ++i)
        if (!(*kLayers[i] = new (std::nothrow) CTextureLayer))
            return false;
    return true;
}

bool InitLayerStructure()
{
    // DrawMode 1 selects the 2D classes, and every other value the 3D ones.
    if (!(DrawMode == 1 ? CreateLayerStructure2D() : CreateLayerStructure3D()))
        return false;
    if (!mainScreen->Create(kScreenWidth, kScreenHeight, kPageCount))
        return false;
    // Layers are numbered from 1, so layer1 is created with 1 and layer5 with 5.
    for (int i = 0; i < kLayerCount; ++i)
        if (!(*kLayers[i])->Create(i + 1, kScreenWidth, kScreenHeight, 1))
            return false;
    mainScreen->SetLayer(layer1);
    // The chain ends in null on both sides: layer1 has no previous layer and layer5 no next one.
    for (int i = 0; i < kLayerCount; ++i) {
        (*kLayers[i])->SetPrev(i > 0 ? *kLayers[i - 1] : nullptr);
        (*kLayers[i])->SetNext(i + 1 < kLayerCount ? *kLayers[i + 1] : nullptr);
    }
    return true;
}

void CleanupLayerStructure()
{
    // Works on a half-built structure as well, since deleting null does nothing, and the reset
    // pointers make a second call harmless.
    for (int i = kLayerCount - 1; i >= 0; --i) {
        delete *kLayers[i];
        *kLayers[i] = nullptr;
    }
    if (mainScreen) {
        mainScreen->Destroy();
        delete mainScreen;
        mainScreen = nullptr;
    }
}

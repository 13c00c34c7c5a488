// The screen: a small set of pages (full-frame images), one current, a dirty list collecting the
// areas to redraw, and the first layer of the layer chain. Once a frame Update lets the layers
// hand their changed areas to the dirty list and Disp composes the chain into the current page.
#pragma once

#include <windows.h>

#include "graphics/DirtyRectList.h"

class CLayer;
class CSurface;

class CScreen {
public:
    CScreen();
    virtual ~CScreen();

    virtual bool Create(int width, int height, int count);
    virtual void Destroy();
    virtual bool SetLayer(CLayer* layer);
    virtual bool Update();
    virtual bool Present(RECT* rect);
    virtual bool Disp();
    virtual CSurface* GetPage(int index);
    // GetPage(m_nCurrentPage) in either mode.
    virtual CSurface* GetCurrentPage();
    virtual bool SelectPage(int index);
    virtual void Clear(int page, uint32_t value);
    virtual CDirtyRectList* GetDirtyList();

    int32_t m_nCurrentPage;   // the number of the current page, as GetPage takes it; -1 before Create
    int32_t m_nPageCount;
    CLayer* m_pFirstLayer;
    CDirtyRectList m_dirty;
};

extern CScreen* mainScreen;
extern CLayer* layer1;   // backgrounds
extern CLayer* layer2;   // characters and particles
extern CLayer* layer3;   // message window, choices, message-log window
extern CLayer* layer4;   // text
extern CLayer* layer5;   // system and user-interface windows

// The screen and its five layers for the DrawMode setting, linked 1 -> 5. False on failure (what
// was made stays in the globals for CleanupLayerStructure).
bool InitLayerStructure();
bool CreateLayerStructure2D();
bool CreateLayerStructure3D();
void CleanupLayerStructure();

// The clear mode's "no loaded background meets the frame" test.
bool screen_FrameHasBackground();

// A picture placed on a layer at an integer position, with child sprites that follow it through
// every operation (a character's eyes and mouth are children of its body). The layer draws its
// sprites; in the 3D mode a sprite draws its image whole to the device every frame, in the 2D
// emulation mode it composes itself into the layer's surface only inside the rectangles given.
// Neither the layer nor a parent owns a sprite: its creator deletes it.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <vector>

class CArcFile;
class CDirtyRectList;
class CHitMap;
class CSurface;

enum {
    SPRITE_OPAQUE = 0x1,
    SPRITE_ALPHA = 0x4,      // drawn with per-pixel alpha
    SPRITE_ANIMATED = 0x8,
    SPRITE_HITTEST = 0x10,   // has a button id and a hit mask
};

class CSprite {
public:
    CSprite();
    virtual ~CSprite();

    virtual int Update(CDirtyRectList* dirty, CHitMap* hitMap, CSurface* layerSurface);
    virtual int Draw(CSurface* target, const RECT* rects, int count);
    virtual int InvalidateOnAdd(CDirtyRectList* dirty);
    virtual int InvalidateOnRemove(CDirtyRectList* dirty);

    // The image from the surface cache; 0 when it cannot be had.
    int Load(CArcFile* archive, const char* name);
    void SetPosition(int x, int y) { m_nX = x; m_nY = y; }
    void AddChild(CSprite* child) { m_children.push_back(child); }
    RECT GetRect() const;

    int32_t m_nTextureMode;
    int32_t m_dwFlags;
    int32_t m_nX, m_nY;
    int32_t m_nW, m_nH;
    CSurface* m_pImage;
    std::vector<CSprite*> m_children;

protected:
    // Draws the cell of the image (2D: inside the rectangles; 3D: whole), then the children.
    int DrawCell(CSurface* target, const RECT& cell, const RECT* rects, int count);
    int UpdateChildren(CDirtyRectList* dirty, CHitMap* hitMap, CSurface* layerSurface);
    // Adds the sprite's rectangle to the list; in the 2D mode an alpha sprite's area of the layer
    // surface is cleared too, so the new picture is not blended over the old one.
    void InvalidateArea(CDirtyRectList* dirty, CSurface* layerSurface);
    bool LoadImage(CArcFile* archive, const char* name);
};

int ClipToSprite(RECT* out, const RECT* rect, const CSprite* sprite);

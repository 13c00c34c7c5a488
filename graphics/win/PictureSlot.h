// What a background slot and a character slot share: the picture that goes into a layer (one
// sprite, which may carry children), its position and the base position that scrolls and quakes
// move it around, the option word the script keeps in the save file, and the name it was loaded
// under. The slot owns its picture; the layer only holds it between Attach and Detach.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

#include "graphics/SceneRecords.h"

class CLayer;
class CSprite;

class CPictureSlot {
public:
    CPictureSlot();
    virtual ~CPictureSlot() {}

    // The sprite the slot adds to its layer; null while empty.
    virtual CSprite* GetPicture() const = 0;
    // 0 when already attached, empty, or refused by the layer.
    int Attach(CLayer* layer, CSprite* before);
    int Detach();
    void SetBasePosition(int x, int y) { m_nBaseX = x; m_nBaseY = y; }
    void SaveBasePosition() { m_nBaseX = m_nX; m_nBaseY = m_nY; }
    // The picture's rectangle, (0, 0, 0, 0) while empty.
    void GetRect(RECT* rect) const;
    const char* GetName() const { return m_name.c_str(); }

    int32_t m_bLoaded;
    int32_t m_bAttached;
    int32_t m_nOption;
    int32_t m_nX, m_nY;
    int32_t m_nBaseX, m_nBaseY;
    CLayer* m_pLayer;
    std::string m_name;

protected:
    // A name to load under must fit the save record.
    static bool NameFitsRecord(const char* name);
    // Detaches and forgets the name; the caller frees its pictures.
    void ClearSlot();
    // Zeroes the record and writes the slot's name, positions, attached flag and option.
    void FillRecord(BgRecord* record) const;
    // Runs move, which places the picture. In the 2D mode an attached picture is taken out of its
    // layer and put back at the same place around it, so that the old and the new area are
    // composed again; in the 3D mode only the positions change.
    void MovePicture(void (*move)(void*), void* arg);
};

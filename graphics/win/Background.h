// One background slot: a picture on layer 1 with its position, the base position that scrolls
// and quakes move it around, and an option word the script keeps in the save file.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

#include "graphics/SceneRecords.h"

class CArcFile;
class CLayer;
class CSprite;

class CBackground {
public:
    CBackground();
    ~CBackground();

    int Load(CArcFile* archive, const char* name);
    void Unload();
    int Attach(CLayer* layer, CSprite* before);
    int Detach();
    // Stores the position; a loaded picture follows (an empty slot touches no picture).
    void SetPosition(int x, int y);
    void SetBasePosition(int x, int y) { m_nBaseX = x; m_nBaseY = y; }
    void SaveBasePosition() { m_nBaseX = m_nX; m_nBaseY = m_nY; }
    void GetRect(RECT* rect) const;
    int GetRecord(BgRecord* record) const;
    const char* GetName() const { return m_name.c_str(); }
    CSprite* GetPicture() const { return m_pPicture; }

    int32_t m_bLoaded;
    int32_t m_bAttached;
    int32_t m_nOption;
    int32_t m_nX, m_nY;
    int32_t m_nBaseX, m_nBaseY;
    CLayer* m_pLayer;
    std::string m_name;
    CSprite* m_pPicture;
};

// Copies a name into a record field: NUL-terminated, the rest zero; false when it does not fit.
bool slot_CopyName(char* field, const std::string& name);
// In the 2D mode a picture's place in its layer is taken out and put back around a move, so that
// the old and the new area are composed again; in the 3D mode only the positions change.
void slot_MovePicture(CLayer* layer, bool attached, CSprite* picture, void (*move)(void*), void* arg);

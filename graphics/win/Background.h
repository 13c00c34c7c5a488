// One background slot: a picture on layer 1 with its position, the base position that scrolls
// and quakes move it around, and an option word the script keeps in the save file.
#pragma once

#include "graphics/win/PictureSlot.h"

class CArcFile;

class CBackground : public CPictureSlot {
public:
    CBackground();
    ~CBackground() override;

    int Load(CArcFile* archive, const char* name);
    void Unload();
    // Stores the position; a loaded picture follows (an empty slot touches no picture).
    void SetPosition(int x, int y);
    int GetRecord(BgRecord* record) const;
    CSprite* GetPicture() const override { return m_pPicture; }

    CSprite* m_pPicture;
};

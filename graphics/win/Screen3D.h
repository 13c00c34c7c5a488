// The screen of the 3D mode: page 0 is the device's back buffer, pages 1 and 2 are render-target
// textures ("virtual VRAM"), each with a system-memory copy that survives the loss of the device.
// The whole chain is composed every frame between BeginScene and EndScene. Device calls run
// guarded: a fault inside one is logged and counts as a failed call.
#pragma once

#include <d3d8.h>

#include <vector>

#include "graphics/win/Screen.h"

class CTexture;

class CScreen3D : public CScreen {
public:
    CScreen3D();
    ~CScreen3D() override;

    bool Create(int width, int height, int count) override;
    void Destroy() override;
    bool Present(RECT* rect) override;
    bool Disp() override;
    CSurface* GetPage(int index) override;
    bool SelectPage(int index) override;
    void Clear(int page, uint32_t value) override;

    bool CreateVVram();
    bool CreateRestoreSurface();
    void DeleteVVram();
    void DeleteRestoreSurface();
    void BackupVVram();
    void RestoreVVram();

    std::vector<CTexture*> m_pvec_vvram;
    std::vector<IDirect3DSurface8*> m_pvec_vvsurface;
    std::vector<IDirect3DSurface8*> m_pvec_restore;
    int32_t m_nWidth;
    int32_t m_nHeight;
};

// Writes an A8R8G8B8 value into a locked surface of the given format (16- and 32-bit formats);
// false for a format it does not know, which is left untouched.
bool screen3d_FillLocked(void* bits, int pitch, int width, int height, D3DFORMAT format, uint32_t argb);

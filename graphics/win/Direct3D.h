// The display device of the 3D mode: a Direct3D 8 HAL device with one back buffer, D24S8 depth and
// stencil and the copy swap effect. Every 3D draw of the game goes through m_pDevice.
#pragma once

#include "graphics/win/DisplayDevice.h"
#include "graphics/win/DIB.h"
#include <d3d8.h>

enum {
    D3D_SDK_VERSION_8 = 220,
    SNAPSHOT_BLACK_MS = 1000,   // a snapshot this soon after creation is black
};

class CDirect3D : public CDisplayDevice {
public:
    CDirect3D();
    ~CDirect3D() override;

    bool Init(HWND window, HINSTANCE instance, HMENU menu) override;
    void Cleanup() override;
    bool InitWindowed() override;
    bool InitFullscreen() override;
    bool SwitchScreenMode() override;
    bool Present() override;
    int MessageBox(const char* text, const char* caption, UINT type) override;
    INT_PTR DialogBox(int templateId, DLGPROC proc, LPARAM param = 0) override;
    void Clear(uint32_t colorRef) override;   // a GDI COLORREF, cleared as opaque ARGB
    bool OnActivateApp(WPARAM activated, LPARAM threadId) override;
    int OnPaint(WPARAM wParam, LPARAM lParam) override;
    void OnMove(WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(WPARAM wParam, LPARAM lParam) override;

    void CreateBackBufferSurface();
    void ReleaseBackBufferSurface();
    bool SetRenderTarget(IDirect3DSurface8* surface);
    void TakeSnapshot();

    IDirect3D8* m_pD3D;
    IDirect3DDevice8* m_pDevice;
    D3DPRESENT_PARAMETERS m_d3dpp;
    D3DDISPLAYMODE m_displayMode;     // the desktop mode of the default adapter
    CDIB m_dibSnapshot;               // shown behind boxes in full screen
    int32_t m_bSnapshotShown;
    D3DSURFACE_DESC m_backBufferDesc; // its format is the format of the 3D screen's pages
    IDirect3DSurface8* m_pBackBuffer;
    IDirect3DSurface8* m_pStencilBuffer;
    uint32_t m_dwCreateTime;          // GetTickCount of construction and of the last create/reset

    // Extra behaviour flags for the device's creation (test builds ask for a lockable back buffer).
    DWORD m_dwPresentFlags;

private:
    void FillPresentParameters(bool windowed);
    bool CreateDevice();
    // The device of either screen mode with its back-buffer surface; false when not initialised,
    // already running or refused.
    bool StartDevice(bool windowed);
    void PresentFrame(bool belowMenu);
    bool PrepareBox(bool ignoreMovie);
    void EndBox();
};

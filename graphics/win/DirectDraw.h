// The display device of the 2D emulation mode: DirectDraw 7 with a primary surface and one
// off-screen plain surface of the frame's size, into which the 2D screen draws through a device
// context; Present copies it to the primary.
#pragma once

#include "graphics/win/DisplayDevice.h"
#include <ddraw.h>

class CDirectDraw : public CDisplayDevice {
public:
    CDirectDraw();
    ~CDirectDraw() override;

    bool Init(HWND window, HINSTANCE instance, HMENU menu) override;
    void Cleanup() override;
    bool InitWindowed() override;
    bool InitFullscreen() override;
    bool SwitchScreenMode() override;
    bool Present() override;   // true in every case
    int MessageBox(const char* text, const char* caption, UINT type) override;
    INT_PTR DialogBox(int templateId, DLGPROC proc, LPARAM param = 0) override;
    void Clear(uint32_t colour) override;   // raw pixel value of a colour-fill blit
    bool OnActivateApp(WPARAM activated, LPARAM threadId) override;
    int OnPaint(WPARAM wParam, LPARAM lParam) override;
    void OnMove(WPARAM wParam, LPARAM lParam) override;
    void OnMouseMove(WPARAM wParam, LPARAM lParam) override;

    // m_bReady = 0; releases the clipper, the off-screen surface and the primary; keeps
    // the IDirectDraw7 object (the movie player rebuilds the surfaces afterwards).
    void ReleaseSurfaces();
    bool SetCooperativeLevel(HWND window, DWORD flags);

    IDirectDraw7* m_pDirectDraw;
    IDirectDrawSurface7* m_pPrimary;
    IDirectDrawSurface7* m_pOffscreen;   // the frame, in the display's own pixel format
    IDirectDrawClipper* m_pClipper;      // bound to the main window

private:
    bool CreatePrimary();
    bool CreateOffscreen();
    bool CreateClipper();
    void BlitFrame();
    // Attaches the clipper for a box in full screen; false (logged) when it cannot.
    bool AttachBoxClipper(bool attach);
    bool UsePlainBox(bool ignoreMovie) const;
};

// Both display devices under Wine in Xvfb: created in the window mode, cleared, presented and read
// back (the screen through GDI, the 3D back buffer by locking it); tiled textures loaded, drawn and
// read back; the screen-mode switch as far as the X server allows; message boxes through the device.
#include <gtest/gtest.h>

#include <windows.h>
#include <stdlib.h>
#include <string>

#include "ImageFixtures.h"
#include "graphics/win/Direct3D.h"
#include "graphics/win/DirectDraw.h"
#include "graphics/win/DisplaySetup.h"
#include "graphics/win/SurfaceManager.h"
#include "graphics/win/Texture.h"
#include "core/ArcFile.h"
#include "core/ArcWriter.h"
#include "core/Log.h"
#include "core/win/MsgBox.h"
#include "core/Settings.h"

namespace {

const char kClass[] = "MarrowlightDeviceTest";
// answerBox finds a box by this caption, so a test has to pass it to every box it wants answered.
const char kBoxCaption[] = "DeviceTestBox";
// The device that gets the window's paint messages. It stays null until a test sets it, so that
// messages sent while the window and the surfaces are being made go to DefWindowProcA.
CDisplayDevice* paintDevice = nullptr;

LRESULT CALLBACK testWndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT && paintDevice) {
        paintDevice->OnPaint(wp, lp);
        // Windows keeps producing WM_PAINT while the update region is not empty, and pump() would
        // then never run dry. The region is emptied here whatever OnPaint does about it.
        ValidateRect(wnd, nullptr);
        return 0;
    }
    // A non-zero result tells Windows that the background is dealt with, so nothing is drawn
    // between two frames of a ready device.
    if (msg == WM_ERASEBKGND && paintDevice && paintDevice->m_bReady)
        return 1;
    return DefWindowProcA(wnd, msg, wp, lp);
}

// Dispatches what is queued at the moment and returns without blocking once the queue is empty.
// The tests have no message loop of their own, so posted messages and pending paints are handled
// only when this runs.
void pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// The log with its carriage returns taken out, so that "a\r\n" in the file compares equal to "a\n"
// in a test.
std::string errorLog()
{
    Bytes b = fxReadFile(ErrorLogPath());
    std::string text;
    for (uint8_t c : b)
        if (c != '\r')
            text += (char)c;
    return text;
}

// The main window of the game in miniature: 800 x 600 client area under a menu bar.
class DeviceWindow : public ::testing::Test {
protected:
    // Makes a new window for each test. If the ASSERT fails, the test body is skipped but TearDown
    // still runs, which is why TearDown checks wnd.
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = testWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
        menu = CreateMenu();
        AppendMenuA(menu, MF_STRING, 40001, "Mode");
        style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
        RECT r = {0, 0, 800, 600};
        // Grows the rectangle from the wanted client area to the whole window; TRUE counts the
        // menu bar in. Left and top become negative, so the window's size is the difference of the
        // edges and not right and bottom alone.
        AdjustWindowRect(&r, style, TRUE);
        wnd = CreateWindowA(kClass, "device test", style, 40, 30, r.right - r.left, r.bottom - r.top,
                            nullptr, menu, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, wnd);
        ShowWindow(wnd, SW_SHOW);
        UpdateWindow(wnd);
        pump();
        // Comes last, so that a test which reads the log sees only what was written after the
        // set-up.
        ClearErrorLog();
    }

    // The order matters. paintDevice is cleared first, because messages dispatched from here on
    // would otherwise reach a deleted device. The device goes while its window still exists, and
    // the class can be unregistered only when no window of it is left.
    void TearDown() override
    {
        paintDevice = nullptr;
        delete device;
        device = nullptr;
        if (wnd)
            DestroyWindow(wnd);
        pump();
        UnregisterClassA(kClass, GetModuleHandleA(nullptr));
    }

    // Makes a device of the wanted type with the frame size set, ready for Init. It is stored in
    // the fixture at once, so TearDown deletes it even when an ASSERT leaves the test early. Call
    // it once per test: a second call would overwrite the pointer to the first device.
    template <class T>
    T* Start(bool lockable = false)
    {
        T* d = new T;
        device = d;
        d->SetSize(800, 600, 32);
        if constexpr (sizeof(T) == sizeof(CDirect3D)) {
            if (lockable)
                reinterpret_cast<CDirect3D*>(d)->m_dwPresentFlags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        }
        return d;
    }

    // The colour GDI reads back at a point of the client area, as 0xRRGGBB.
    uint32_t ScreenPixel(int x, int y)
    {
        // Paints still waiting in the queue have to run first, or the pixel would show the state
        // before them. GdiFlush then sends off the drawing calls GDI has batched for this thread.
        pump();
        GdiFlush();
        POINT p = {x, y};
        ClientToScreen(wnd, &p);
        // The DC of the whole screen, so that the pixel is what is really displayed at that place.
        // This is why the point is turned into screen coordinates first.
        HDC dc = GetDC(nullptr);
        COLORREF c = GetPixel(dc, p.x, p.y);
        ReleaseDC(nullptr, dc);
        // A COLORREF keeps red in its lowest byte, so the bytes are turned round: blue is read as
        // 0xFF0000 and returned as 0x0000FF. A failed GetPixel gives CLR_INVALID, which comes out
        // as 0xFFFFFF.
        return (uint32_t)(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
    }

    // Presents reach the X server a little later (the driver works on a thread of its own):
    // the pixel seen once it has settled on the expected colour, or after two seconds.
    uint32_t SettledPixel(int x, int y, uint32_t expected)
    {
        uint32_t seen = ScreenPixel(x, y);
        // Returns as soon as the colour matches. On a timeout the caller gets the last colour
        // seen, so a failing EXPECT_EQ prints what was on the screen.
        for (int i = 0; i < 100 && seen != expected; ++i) {
            Sleep(20);
            seen = ScreenPixel(x, y);
        }
        return seen;
    }

    // Presents again until the pixel shows the expected colour (a present may be overtaken by an
    // expose of the window while the X server is busy); the last pixel seen.
    uint32_t PresentedPixel(int x, int y, uint32_t expected)
    {
        uint32_t seen = 0;
        // Each round may wait the two seconds of SettledPixel, so a wrong colour is reported after
        // about 20 seconds. The result of Present is not looked at here; the tests check it with
        // calls of their own.
        for (int i = 0; i < 10; ++i) {
            device->Present();
            seen = SettledPixel(x, y, expected);
            if (seen == expected)
                break;
        }
        return seen;
    }

    HWND wnd = nullptr;
    HMENU menu = nullptr;
    // The style the window was created with, kept so that tests can compare it with the style
    // found after a change of the screen mode.
    DWORD style = 0;
    // Owned by the fixture and deleted in TearDown. A test that deletes it earlier has to store a
    // new device or null here.
    CDisplayDevice* device = nullptr;
};

// Answers the next message box with the given id from a helper thread; returns the box's text.
struct BoxAnswer {
    // The id of the button to press, such as IDYES. The box returns it to its caller.
    int answer;
    // Written by the helper thread; read it only after finishAnswer has waited for that thread.
    char text[256];
    HANDLE thread;
};

// Runs on the helper thread, because MessageBox blocks the test's own thread. It looks for the box
// every 10 ms, up to 500 times, so for about five seconds. The exit code is 1 when a box was found
// and answered, 0 when none appeared.
DWORD WINAPI answerBox(void* p)
{
    BoxAnswer* a = static_cast<BoxAnswer*>(p);
    for (int i = 0; i < 500; ++i) {
        // "#32770" is the window class Windows gives to dialogs, message boxes included.
        HWND box = FindWindowA("#32770", kBoxCaption);
        if (box) {
            // The text has to be read before the answer is posted, since the box closes on the
            // answer.
            GetDlgItemTextA(box, 0xFFFF, a->text, sizeof(a->text));
            // The same message a click on the button would send. It is posted, so the thread does
            // not wait for the box to handle it.
            PostMessageA(box, WM_COMMAND, (WPARAM)a->answer, 0);
            return 1;
        }
        Sleep(10);
    }
    return 0;
}

// Must be called before the box is opened. The struct is shared with the thread and has to live
// until finishAnswer returns. The text is emptied so that one left from an earlier use cannot pass
// for the new one.
void startAnswer(BoxAnswer* a, int answer)
{
    a->answer = answer;
    a->text[0] = '\0';
    a->thread = CreateThread(nullptr, 0, answerBox, a, 0, nullptr);
}

// Waits for the helper and returns its exit code. The limit of 10 seconds is longer than the
// thread's own search of about five. The handle is closed here, so each startAnswer needs one
// finishAnswer.
DWORD finishAnswer(BoxAnswer* a)
{
    WaitForSingleObject(a->thread, 10000);
    DWORD code = 0;
    GetExitCodeThread(a->thread, &code);
    CloseHandle(a->thread);
    return code;
}

// Paints the whole 800 x 600 frame through GDI, without presenting it. The ASSERT leaves only this
// helper: if GetDC fails, the test is marked as failed but goes on.
void fillOffscreen(CDirectDraw* dd, COLORREF colour)
{
    HDC dc = nullptr;
    ASSERT_EQ(DD_OK, dd->m_pOffscreen->GetDC(&dc));
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {0, 0, 800, 600};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // DirectDraw keeps the surface locked while its DC is out, so the DC has to be given back
    // before the frame can be blitted.
    dd->m_pOffscreen->ReleaseDC(dc);
}

// Needs a device started with lockable set, since Direct3D 8 locks a back buffer only if it was
// created with that flag. The top byte is masked off because it holds no colour. The failure value
// has that byte set, so it can never equal a masked pixel.
uint32_t backBufferPixel(CDirect3D* d3d, int x, int y)
{
    D3DLOCKED_RECT lr;
    // Only one pixel is locked. pBits then points at that very pixel, so no offset for x and y is
    // added below.
    RECT r = {x, y, x + 1, y + 1};
    if (d3d->m_pBackBuffer->LockRect(&lr, &r, D3DLOCK_READONLY) != D3D_OK)
        return 0xDEADBEEF;
    uint32_t v = *static_cast<uint32_t*>(lr.pBits) & 0xFFFFFF;
    d3d->m_pBackBuffer->UnlockRect();
    return v;
}

// Compares the three colour bytes one by one and ignores the top byte. With a tolerance of 1,
// 0x102030 and 0x112030 are close; 0x102030 and 0x122030 are not, as one byte differs by 2.
bool closeTo(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        // The casts to int make the difference signed; as unsigned values 0x10 - 0x11 would wrap
        // round to a huge number.
        int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        if (abs(d) > tolerance)
            return false;
    }
    return true;
}

// Sets up the device so that a tile drawn in white lands on the back buffer texel for texel, which
// the pixel comparisons rely on. Call it before drawing.
void setTileDrawStates(IDirect3DDevice8* dev)
{
    dev->SetVertexShader(TILE_FVF);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Without blending the texel replaces what is on the back buffer, whatever its alpha.
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Texture times vertex colour. The tests draw with 0xFFFFFFFF, which leaves the texel as it
    // is.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Point sampling takes a single texel; linear filtering would mix in its neighbours and, at
    // the edge of the image, the padding.
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    // Keeps a coordinate on the edge of a tile from wrapping round to the opposite side.
    dev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
}

} // namespace

TEST(MenuBar, StateMachine)
{
    // The bar height passed below is 20, so y 19 still shows the bar and y 20 does not. A bar that
    // is shown is hidden by a move at y 0 too: Windows keeps the menu bar outside the client area,
    // so y 0 already lies below it. In the window mode, or without a menu, nothing is to be done.
    struct Case { bool windowed, hasMenu, shown; int y; MenuBarAction want; } cases[] = {
        {true, true, false, 0, MENUBAR_NONE},   {false, false, false, 0, MENUBAR_NONE},
        {false, true, false, 5, MENUBAR_SHOW},  {false, true, false, 19, MENUBAR_SHOW},
        {false, true, false, 20, MENUBAR_NONE}, {false, true, true, 300, MENUBAR_HIDE},
        {false, true, true, 0, MENUBAR_HIDE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, menuBarOnMouseMove(c.windowed, c.hasMenu, c.shown, c.y, 20)) << c.y;
}

TEST_F(DeviceWindow, DirectDrawWindowModePresentsTheFrame)
{
    CDirectDraw* dd = Start<CDirectDraw>();
    EXPECT_TRUE(dd->Present()) << "Present before creation does nothing and succeeds";
    // There is no result to check; the call only has to get through without any surfaces.
    dd->Clear(0);
    ASSERT_TRUE(dd->Init(wnd, GetModuleHandleA(nullptr), menu));
    // A second Init is refused, and the device from the first stays usable, as InitWindowed shows
    // next.
    EXPECT_FALSE(dd->Init(wnd, GetModuleHandleA(nullptr), menu));
    ASSERT_TRUE(dd->InitWindowed());
    // Set only now that the surfaces exist; from here on WM_PAINT goes to the device.
    paintDevice = dd;
    EXPECT_EQ(1, dd->m_bReady);
    // m_rcDest is in screen coordinates: it begins at the client area's origin on the screen and
    // has the size of the frame.
    EXPECT_EQ(800, dd->m_rcDest.right - dd->m_rcDest.left);
    POINT origin = {0, 0};
    ClientToScreen(wnd, &origin);
    EXPECT_EQ(origin.x, dd->m_rcDest.left);
    EXPECT_EQ(origin.y, dd->m_rcDest.top);

    fillOffscreen(dd, RGB(0, 200, 0));
    EXPECT_TRUE(dd->Present());
    EXPECT_EQ(0x00C800u, PresentedPixel(10, 10, 0x00C800u));
    // The last pixel of the client area. Together with (10, 10) it shows that the frame covers all
    // of it.
    EXPECT_EQ(0x00C800u, PresentedPixel(799, 599, 0x00C800u));
    dd->Clear(0);
    EXPECT_TRUE(dd->Present());
    EXPECT_EQ(0u, PresentedPixel(400, 300, 0));

    // Presenting stops while the browser is open; WM_PAINT then leaves the window alone.
    fillOffscreen(dd, RGB(0, 0, 255));
    dd->m_bBrowser = 1;
    dd->Present();
    // The screen is black from the Clear above, and a wrongly presented blue frame would need a
    // moment to appear. SettledPixel would be no use here: it would find the expected black at
    // once and return before the blue could arrive.
    Sleep(200);
    EXPECT_EQ(0u, ScreenPixel(400, 300));
    dd->m_bBrowser = 0;
    InvalidateRect(wnd, nullptr, FALSE);
    // Sends WM_PAINT straight to the window procedure. The check uses SettledPixel because
    // PresentedPixel would present the frame itself and hide a paint that did nothing.
    UpdateWindow(wnd);
    EXPECT_EQ(0x0000FFu, SettledPixel(400, 300, 0x0000FFu)) << "WM_PAINT blits the frame";

    // A window moved while no device listened is presented at its new place all the same.
    dd->ReleaseSurfaces();
    SetWindowPos(wnd, nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // With the flag set, InitWindowed would centre the window and undo the move.
    dd->m_bCenterWindow = 0;
    ASSERT_TRUE(dd->InitWindowed());
    origin = {0, 0};
    ClientToScreen(wnd, &origin);
    EXPECT_EQ(origin.x, dd->m_rcDest.left);
    EXPECT_EQ(origin.y, dd->m_rcDest.top);
    RECT wr;
    GetWindowRect(wnd, &wr);
    EXPECT_EQ(100, wr.left) << "not centred with the flag clear";
}

TEST_F(DeviceWindow, DirectDrawRecoversOnActivation)
{
    CDirectDraw* dd = Start<CDirectDraw>();
    ASSERT_TRUE(dd->Init(wnd, GetModuleHandleA(nullptr), menu));
    EXPECT_TRUE(dd->OnActivateApp(TRUE, 0)) << "nothing to recover before the surfaces exist";
    ASSERT_TRUE(dd->InitWindowed());
    fillOffscreen(dd, RGB(0, 200, 0));
    EXPECT_TRUE(dd->OnActivateApp(FALSE, 0));
    EXPECT_EQ(0x00C800u, PresentedPixel(300, 200, 0x00C800u)) << "deactivation changes nothing";
    // Same depth: lost surfaces are restored and the frame is cleared to black.
    EXPECT_TRUE(dd->OnActivateApp(TRUE, 0));
    EXPECT_EQ(0u, PresentedPixel(300, 200, 0));
    // Another depth: the surfaces are made again at the desktop's depth, in the same mode.
    dd->m_nBitsPerPixel = 16;
    // The desktop has not changed; the 16 written into the device only makes the two depths
    // differ. The 32 expected next is the depth of the X server's screen, so the test needs one of
    // that depth.
    EXPECT_TRUE(dd->OnActivateApp(TRUE, 0));
    EXPECT_EQ(32, dd->m_nBitsPerPixel);
    EXPECT_EQ(1, dd->m_bReady);
    EXPECT_EQ(1, dd->m_bWindowed);
    EXPECT_NE(nullptr, dd->m_pOffscreen);
    // Drawing and presenting once more shows that the new surfaces work, not just that they exist.
    fillOffscreen(dd, RGB(255, 255, 0));
    EXPECT_EQ(0xFFFF00u, PresentedPixel(300, 200, 0xFFFF00u));
}

TEST_F(DeviceWindow, DirectDrawBoxesReturnTheAnswer)
{
    CDirectDraw* dd = Start<CDirectDraw>();
    ASSERT_TRUE(dd->Init(wnd, GetModuleHandleA(nullptr), menu));
    BoxAnswer a;
    startAnswer(&a, IDNO);
    EXPECT_EQ(IDNO, dd->MessageBox("before the surfaces", kBoxCaption, MB_YESNO));
    // 1 means that the helper found this box and pressed its button.
    EXPECT_EQ(1u, finishAnswer(&a));
    ASSERT_TRUE(dd->InitWindowed());
    startAnswer(&a, IDYES);
    EXPECT_EQ(IDYES, dd->MessageBox("終了しますか？", kBoxCaption, MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(1u, finishAnswer(&a));
    EXPECT_STREQ("終了しますか？", a.text);
}

TEST_F(DeviceWindow, DirectDrawScreenModeSwitchComesBackOnFailure)
{
    CDirectDraw* dd = Start<CDirectDraw>();
    ASSERT_TRUE(dd->Init(wnd, GetModuleHandleA(nullptr), menu));
    ASSERT_TRUE(dd->InitWindowed());
    // Windows adds WS_CLIPSIBLINGS to such a window by itself, so the bit is left out of the
    // comparison.
    EXPECT_EQ(style, dd->m_dwWindowStyle & ~WS_CLIPSIBLINGS);
    // Which branch runs depends on the X server. Both outcomes are accepted, as long as the device
    // is ready afterwards.
    bool switched = dd->SwitchScreenMode();
    EXPECT_EQ(1, dd->m_bReady) << "a working device either way";
    if (!switched) {
        // The X server refused the display mode: the window mode is back, style and menu included.
        EXPECT_EQ(1, dd->m_bWindowed);
        EXPECT_EQ(dd->m_dwWindowStyle, (uint32_t)GetWindowLongA(wnd, GWL_STYLE));
        EXPECT_EQ(menu, GetMenu(wnd));
        printf("[ note     ] full-screen DirectDraw refused here; the device went back to the window\n");
        return;
    }
    EXPECT_EQ(0, dd->m_bWindowed);
    // Only the bits of FULLSCREEN_STYLE are compared, since Windows may set others of its own.
    EXPECT_EQ(FULLSCREEN_STYLE, (DWORD)GetWindowLongA(wnd, GWL_STYLE) & FULLSCREEN_STYLE);
    EXPECT_EQ(nullptr, GetMenu(wnd));
    // The picture now starts at the corner of the screen and no longer at the client area of a
    // window.
    EXPECT_EQ(0, dd->m_rcDest.left);
    EXPECT_EQ(800, dd->m_rcDest.right);
    // A box in full screen: the clipper is attached only while it is open; failing to attach it
    // (no clipper) still shows the box and returns the answer.
    BoxAnswer a;
    startAnswer(&a, IDYES);
    EXPECT_EQ(IDYES, dd->MessageBox("full screen", kBoxCaption, MB_YESNO));
    finishAnswer(&a);
    IDirectDrawClipper* clipper = dd->m_pClipper;
    dd->m_pClipper = nullptr;
    startAnswer(&a, IDNO);
    EXPECT_EQ(IDNO, dd->MessageBox("no clipper", kBoxCaption, MB_YESNO));
    finishAnswer(&a);
    // The pointer was only put aside to make the attaching fail. The device needs it back before
    // it goes on.
    dd->m_pClipper = clipper;
    // The menu bar over the picture.
    dd->OnMouseMove(0, MAKELPARAM(10, 2));
    EXPECT_EQ(1, dd->m_bMenuShown);
    // While the bar is shown Present draws nothing but still returns true, and the picture is
    // brought up through OnPaint instead.
    EXPECT_EQ(0, dd->m_bPresentEnabled);
    EXPECT_EQ(menu, GetMenu(wnd));
    RECT wr;
    GetWindowRect(wnd, &wr);
    EXPECT_EQ(600 + dd->m_nMenuHeight, wr.bottom - wr.top) << "the window grows by the bar";
    EXPECT_TRUE(dd->Present());
    EXPECT_EQ(0, dd->OnPaint(0, 0)) << "paints the frame below the bar";
    dd->OnMouseMove(0, MAKELPARAM(10, 300));
    EXPECT_EQ(0, dd->m_bMenuShown);
    EXPECT_EQ(1, dd->m_bPresentEnabled);
    ASSERT_TRUE(dd->SwitchScreenMode());
    EXPECT_EQ(1, dd->m_bWindowed);
    EXPECT_EQ(menu, GetMenu(wnd));
}

TEST_F(DeviceWindow, Direct3DWindowModeClearsPresentsAndReadsBack)
{
    CDirect3D* d3d = Start<CDirect3D>(true);
    // Unlike the DirectDraw device, which returns true at this stage.
    EXPECT_FALSE(d3d->Present()) << "false while not ready";
    if (!d3d->Init(wnd, GetModuleHandleA(nullptr), menu))
        GTEST_SKIP() << "no Direct3D 8 here";
    ASSERT_TRUE(d3d->InitWindowed());
    paintDevice = d3d;
    ASSERT_NE(nullptr, d3d->m_pDevice);
    ASSERT_NE(nullptr, d3d->m_pBackBuffer);
    ASSERT_NE(nullptr, d3d->m_pStencilBuffer);
    EXPECT_EQ(800u, d3d->m_backBufferDesc.Width);
    // With this swap effect the back buffer keeps its contents after a present, so it can be read
    // again later.
    EXPECT_EQ(D3DSWAPEFFECT_COPY, d3d->m_d3dpp.SwapEffect);
    EXPECT_EQ(D3DFMT_D24S8, d3d->m_d3dpp.AutoDepthStencilFormat);

    d3d->Clear(0x000000FF);   // a COLORREF: red
    // Clear takes a COLORREF, while the back buffer has red in its high byte, so the bytes have to
    // be swapped on the way: 0x0000FF goes in and 0xFF0000 comes out.
    EXPECT_EQ(0xFF0000u, backBufferPixel(d3d, 5, 5));
    EXPECT_TRUE(d3d->Present());
    EXPECT_EQ(0xFF0000u, PresentedPixel(400, 300, 0xFF0000u));
    d3d->Clear(RGB(0, 0, 255));
    EXPECT_EQ(0x0000FFu, backBufferPixel(d3d, 799, 599));

    BoxAnswer a;
    startAnswer(&a, IDNO);
    EXPECT_EQ(IDNO, d3d->MessageBox("3D", kBoxCaption, MB_YESNO));
    EXPECT_EQ(1u, finishAnswer(&a));
    EXPECT_EQ(0, d3d->m_bSnapshotShown);

    EXPECT_TRUE(d3d->OnActivateApp(TRUE, 0));
    EXPECT_NE(nullptr, d3d->m_pBackBuffer) << "re-taken after activation";
    // The blue of the last Clear was never presented by the test, so finding it here shows that
    // the back buffer came through the activation with its contents.
    EXPECT_EQ(0x0000FFu, backBufferPixel(d3d, 10, 10));
}

TEST_F(DeviceWindow, Direct3DScreenModeSwitchComesBackOnFailure)
{
    CDirect3D* d3d = Start<CDirect3D>();
    if (!d3d->Init(wnd, GetModuleHandleA(nullptr), menu))
        GTEST_SKIP() << "no Direct3D 8 here";
    ASSERT_TRUE(d3d->InitWindowed());
    bool switched = d3d->SwitchScreenMode();
    EXPECT_EQ(1, d3d->m_bReady);
    EXPECT_NE(nullptr, d3d->m_pBackBuffer);
    if (!switched) {
        EXPECT_EQ(1, d3d->m_bWindowed);
        EXPECT_EQ(d3d->m_dwWindowStyle, (uint32_t)GetWindowLongA(wnd, GWL_STYLE));
        printf("[ note     ] full-screen Direct3D refused here; the device went back to the window\n");
        return;
    }
    EXPECT_EQ(0, d3d->m_bWindowed);
    EXPECT_EQ(D3DFMT_X8R8G8B8, d3d->m_d3dpp.BackBufferFormat);
    EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, d3d->m_d3dpp.FullScreen_PresentationInterval);
    EXPECT_EQ(nullptr, GetMenu(wnd));
    // Within a second of the reset the snapshot behind a box is black.
    BoxAnswer a;
    startAnswer(&a, IDYES);
    EXPECT_EQ(IDYES, d3d->MessageBox("snapshot", kBoxCaption, MB_YESNO));
    finishAnswer(&a);
    EXPECT_EQ(nullptr, d3d->m_dibSnapshot.m_pBits) << "released after the box";
    d3d->OnMouseMove(0, MAKELPARAM(0, 1));
    EXPECT_EQ(1, d3d->m_bMenuShown);
    EXPECT_TRUE(d3d->Present()) << "not presented while the bar is shown";
    EXPECT_EQ(0, d3d->OnPaint(0, 0)) << "presents below the bar";
    d3d->OnMouseMove(0, MAKELPARAM(0, 400));
    EXPECT_EQ(0, d3d->m_bMenuShown);
    ASSERT_TRUE(d3d->SwitchScreenMode());
    EXPECT_EQ(1, d3d->m_bWindowed);
    EXPECT_EQ(menu, GetMenu(wnd));
}

// The platform's Direct3D with hardware vertex processing refused: the device must come from
// the second try with software vertex processing and the same parameters.
class NoHardwareVertexD3D : public IDirect3D8 {
public:
    // Takes no reference of its own on the real object; AddRef and Release are passed on to it.
    // The wrapper therefore never deletes itself and can live on the stack of the test.
    explicit NoHardwareVertexD3D(IDirect3D8* real) : m_real(real) {}
    STDMETHOD(QueryInterface)(REFIID riid, void** out) override { return m_real->QueryInterface(riid, out); }
    STDMETHOD_(ULONG, AddRef)() override { return m_real->AddRef(); }
    STDMETHOD_(ULONG, Release)() override { return m_real->Release(); }
    STDMETHOD(RegisterSoftwareDevice)(void* f) override { return m_real->RegisterSoftwareDevice(f); }
    STDMETHOD_(UINT, GetAdapterCount)() override { return m_real->GetAdapterCount(); }
    STDMETHOD(GetAdapterIdentifier)(UINT a, DWORD f, D3DADAPTER_IDENTIFIER8* i) override { return m_real->GetAdapterIdentifier(a, f, i); }
    STDMETHOD_(UINT, GetAdapterModeCount)(UINT a) override { return m_real->GetAdapterModeCount(a); }
    STDMETHOD(EnumAdapterModes)(UINT a, UINT m, D3DDISPLAYMODE* d) override { return m_real->EnumAdapterModes(a, m, d); }
    STDMETHOD(GetAdapterDisplayMode)(UINT a, D3DDISPLAYMODE* d) override { return m_real->GetAdapterDisplayMode(a, d); }
    STDMETHOD(CheckDeviceType)(UINT a, D3DDEVTYPE t, D3DFORMAT d, D3DFORMAT b, WINBOOL w) override { return m_real->CheckDeviceType(a, t, d, b, w); }
    STDMETHOD(CheckDeviceFormat)(UINT a, D3DDEVTYPE t, D3DFORMAT af, DWORD u, D3DRESOURCETYPE r, D3DFORMAT c) override { return m_real->CheckDeviceFormat(a, t, af, u, r, c); }
    STDMETHOD(CheckDeviceMultiSampleType)(UINT a, D3DDEVTYPE t, D3DFORMAT f, WINBOOL w, D3DMULTISAMPLE_TYPE m) override { return m_real->CheckDeviceMultiSampleType(a, t, f, w, m); }
    STDMETHOD(CheckDepthStencilMatch)(UINT a, D3DDEVTYPE t, D3DFORMAT af, D3DFORMAT r, D3DFORMAT d) override { return m_real->CheckDepthStencilMatch(a, t, af, r, d); }
    STDMETHOD(GetDeviceCaps)(UINT a, D3DDEVTYPE t, D3DCAPS8* c) override { return m_real->GetDeviceCaps(a, t, c); }
    STDMETHOD_(HMONITOR, GetAdapterMonitor)(UINT a) override { return m_real->GetAdapterMonitor(a); }
    STDMETHOD(CreateDevice)(UINT a, D3DDEVTYPE t, HWND w, DWORD flags, D3DPRESENT_PARAMETERS* pp,
                            IDirect3DDevice8** out) override
    {
        // Noted before the refusal, so that refused tries are counted as well.
        m_calls.push_back(flags);
        // Copied before the real call, because CreateDevice may write corrected values into the
        // caller's structure. Only the parameters of the latest try are kept.
        m_lastParameters = *pp;
        if (flags & D3DCREATE_HARDWARE_VERTEXPROCESSING)
            return D3DERR_NOTAVAILABLE;
        return m_real->CreateDevice(a, t, w, flags, pp, out);
    }

    IDirect3D8* m_real;
    std::vector<DWORD> m_calls;
    // Has no meaningful contents until CreateDevice has been called once.
    D3DPRESENT_PARAMETERS m_lastParameters;
};

TEST_F(DeviceWindow, Direct3DFallsBackToSoftwareVertexProcessing)
{
    CDirect3D* d3d = Start<CDirect3D>();
    if (!d3d->Init(wnd, GetModuleHandleA(nullptr), menu))
        GTEST_SKIP() << "no Direct3D 8 here";
    // The wrapper has to be put in between the two steps: Init has made the Direct3D object by
    // now, and InitWindowed makes the device through it.
    NoHardwareVertexD3D fake(d3d->m_pD3D);
    d3d->m_pD3D = &fake;
    ASSERT_TRUE(d3d->InitWindowed());
    ASSERT_EQ(2u, fake.m_calls.size());
    EXPECT_EQ((DWORD)D3DCREATE_HARDWARE_VERTEXPROCESSING, fake.m_calls[0]);
    EXPECT_EQ((DWORD)D3DCREATE_SOFTWARE_VERTEXPROCESSING, fake.m_calls[1]);
    EXPECT_EQ(TRUE, fake.m_lastParameters.Windowed);
    EXPECT_EQ(d3d->m_displayMode.Format, fake.m_lastParameters.BackBufferFormat);
    EXPECT_EQ(1u, fake.m_lastParameters.BackBufferCount);
    EXPECT_NE(nullptr, d3d->m_pDevice);
    // Has to happen while the wrapper still exists. TearDown deletes the device only after this
    // function has ended, and m_pD3D would then point at a dead object.
    d3d->Cleanup();   // releases through the wrapper, which hands it on
}

class TextureDevice : public DeviceWindow {
protected:
    // A skip here also skips the test body, so the tests of this fixture can rely on a ready
    // device. TearDown runs all the same.
    void SetUp() override
    {
        DeviceWindow::SetUp();
        d3d = Start<CDirect3D>(true);
        if (!d3d->Init(wnd, GetModuleHandleA(nullptr), menu) || !d3d->InitWindowed())
            GTEST_SKIP() << "no Direct3D 8 here";
        // Borrowed from d3d without a reference; it is valid only as long as that device is.
        dev = d3d->m_pDevice;
        // The tests write their images into this directory, while Load is given the bare name. The
        // call fails when the directory is already there, which does no harm.
        CreateDirectoryA("data", nullptr);
    }

    CDirect3D* d3d = nullptr;
    IDirect3DDevice8* dev = nullptr;
};

TEST_F(TextureDevice, LoadedImagesAreTiledAndDrawnPixelExact)
{
    std::vector<uint32_t> px = fxPattern(300, 200, 11, false);
    ASSERT_TRUE(fxWriteFile("data\\big.png", fxMakePNG(300, 200, px, FX_PNG_RGB)));
    CTexture tex;
    ASSERT_TRUE(tex.Load(nullptr, dev, "big.png"));
    int w = 0, h = 0;
    tex.GetSize(&w, &h);
    EXPECT_EQ(300, w);
    EXPECT_EQ(200, h);
    EXPECT_EQ(5, tex.TileCount());
    EXPECT_EQ(1, tex.m_bMultiTile);
    EXPECT_FALSE(tex.Fill(0, nullptr)) << "a multi-tile texture cannot be filled";
    EXPECT_STREQ("big.png", tex.GetName());

    setTileDrawStates(dev);
    d3d->Clear(0);
    dev->BeginScene();
    tex.Draw(dev, 50, 40, nullptr, 0xFFFFFFFF);
    // 40 x 30 pixels, so drawn at (500, 400) it covers columns 500 to 539 and rows 400 to 429. The
    // checks at 540 and 430 below look at the first pixels outside.
    RECT part = {260, 70, 300, 100};   // inside the strip's tiles only
    tex.Draw(dev, 500, 400, &part, 0xFFFFFFFF);
    dev->EndScene();
    int bad = 0;
    for (int y = 0; y < 200; y += 3) {
        for (int x = 0; x < 300; x += 3) {
            // Every third pixel in both directions is enough here, as each read locks the back
            // buffer. bad goes up only on a mismatch, and only the first three places are printed.
            // The tolerance of 1 leaves room for rounding in the drawing.
            if (!closeTo(backBufferPixel(d3d, 50 + x, 40 + y), px[y * 300 + x] & 0xFFFFFF, 1) && bad++ < 3)
                ADD_FAILURE() << "at (" << x << "," << y << ")";
        }
    }
    EXPECT_EQ(0, bad);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            bad += !closeTo(backBufferPixel(d3d, 500 + x, 400 + y), px[(70 + y) * 300 + 260 + x] & 0xFFFFFF, 1);
    EXPECT_EQ(0, bad);
    EXPECT_EQ(0u, backBufferPixel(d3d, 540, 400)) << "nothing right of the source rectangle";
    EXPECT_EQ(0u, backBufferPixel(d3d, 500, 430)) << "nothing below it";
    // The image starts at 50 and is 300 wide, so 350 is the first column to its right.
    EXPECT_EQ(0u, backBufferPixel(d3d, 350, 40)) << "the padding is not drawn";
    EXPECT_TRUE(closeTo(PresentedPixel(50, 40, px[0] & 0xFFFFFF), px[0] & 0xFFFFFF, 1));
}

TEST_F(TextureDevice, PaddingIsTransparentBlackAndGreyJpegDecodes)
{
    std::vector<uint32_t> px = fxPattern(100, 40, 12, true);
    ASSERT_TRUE(fxWriteFile("data\\small.png", fxMakePNG(100, 40, px, FX_PNG_RGBA)));
    CTexture tex;
    ASSERT_TRUE(tex.Load(nullptr, dev, "small.png"));
    ASSERT_EQ(2, tex.TileCount());
    EXPECT_EQ(1, tex.m_bAlpha);
    IDirect3DTexture8* second = tex.FirstTile()->pNext->pTexture;
    D3DLOCKED_RECT lr;
    ASSERT_EQ(D3D_OK, second->LockRect(0, &lr, nullptr, D3DLOCK_READONLY));
    // Pitch is in bytes and may be larger than the width of a row, so the step to row 5 is made on
    // a byte pointer.
    const uint32_t* row5 = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(lr.pBits) + 5 * lr.Pitch);
    EXPECT_EQ(px[5 * 100 + 64 + 10], row5[10]) << "the image's own pixel, alpha kept";
    // The second tile starts at column 64 of the image, so its column 36 is column 100, the first
    // one past the image's last column, 99.
    EXPECT_EQ(0u, row5[36]) << "column 100: padding";
    const uint32_t* row45 = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(lr.pBits) + 45 * lr.Pitch);
    EXPECT_EQ(0u, row45[0]) << "row 45: padding";
    second->UnlockRect(0);

    std::vector<uint32_t> greyPx = fxPattern(64, 64, 13, false);
    Bytes grey = fxMakeJPEG(64, 64, greyPx, 1, 95);
    ASSERT_TRUE(fxWriteFile("data\\grey.jpg", grey));
    int rw, rh;
    // JPEG loses detail, so the texture is compared with another decoding of the same bytes and
    // not with the pattern that went in.
    std::vector<uint32_t> reference = fxDecodeJPEGReference(grey, &rw, &rh);
    CTexture g;
    ASSERT_TRUE(g.Load(nullptr, dev, "grey.jpg")) << "the probe accepts it, so the decoder must too";
    EXPECT_EQ(0, g.m_bMultiTile);
    void* bits = nullptr;
    int pitch = 0;
    ASSERT_TRUE(g.Lock(nullptr, &bits, &pitch));
    // 80 bytes are 20 pixels of four bytes, so this is the pixel at column 20, row 10.
    EXPECT_EQ(reference[10 * 64 + 20], *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + 10 * pitch + 80));
    EXPECT_TRUE(g.Unlock());
}

TEST_F(TextureDevice, LoadFailuresLeaveItEmpty)
{
    std::vector<uint32_t> px = fxPattern(80, 80, 14, false);
    Bytes jpeg = fxMakeJPEG(80, 80, px, 3);
    // Half of the file: the size can still be read from the header, but the pixel data breaks off.
    ASSERT_TRUE(fxWriteFile("data\\cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)));
    ASSERT_TRUE(fxWriteFile("data\\junk.txt", Bytes(90, 'z')));
    ASSERT_TRUE(fxWriteFile("data\\ok.png", fxMakePNG(80, 80, px, FX_PNG_RGB)));
    CTexture tex;
    // The texture starts out filled, so that the checks at the end show a failed load emptying it.
    ASSERT_TRUE(tex.Load(nullptr, dev, "ok.png"));
    ClearErrorLog();
    EXPECT_FALSE(tex.Load(nullptr, dev, "nowhere.png"));
    EXPECT_EQ("", errorLog()) << "a name that exists nowhere is silent";
    EXPECT_FALSE(tex.Load(nullptr, dev, "junk.txt"));
    EXPECT_EQ("画像のサイズ・αの有無が取得できませんでした。junk.txt\n", errorLog());
    ASSERT_TRUE(tex.Load(nullptr, dev, "ok.png"));
    EXPECT_FALSE(tex.Load(nullptr, dev, "cut.jpg")) << "the header reads, the pixels do not";
    EXPECT_EQ(0, tex.TileCount());
    // Starts at -1 to show that GetSize really writes the zeros.
    int w = -1, h = -1;
    tex.GetSize(&w, &h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    EXPECT_STREQ("", tex.GetName());
}

TEST_F(TextureDevice, OneTileTexturesFillAndLockWithOneShotDirtyRectangle)
{
    CTexture tex;
    ASSERT_TRUE(tex.Create(dev, 64, 32, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    EXPECT_EQ(1, tex.TileCount());
    EXPECT_EQ(0, tex.m_bMultiTile);
    EXPECT_TRUE(tex.Fill(0x11111111u, nullptr));
    // Right and bottom are exclusive, and the bottom is cut to the texture's 32 rows. Row 31 at
    // column 4 is therefore filled, while row 19 and column 10 keep the first colour.
    RECT low = {4, 20, 10, 100};   // reaches past the bottom
    EXPECT_TRUE(tex.Fill(0xFF00FF00u, &low));
    RECT dirty = {1, 2, 3, 4};
    tex.SetLockFlags(D3DLOCK_ONE_SHOT_DIRTY, &dirty);
    void* bits = nullptr;
    int pitch = 0;
    ASSERT_TRUE(tex.Lock(nullptr, &bits, &pitch));
    EXPECT_EQ(0u, tex.m_dwLockFlags) << "the flag is one-shot";
    EXPECT_TRUE(IsRectEmpty(&tex.m_rcDirty));
    // The refused call must also leave bits and pitch alone, since the reads below still use the
    // values of the first lock.
    EXPECT_FALSE(tex.Lock(nullptr, &bits, &pitch)) << "locks do not nest";
    const uint8_t* b = static_cast<const uint8_t*>(bits);
    EXPECT_EQ(0xFF00FF00u, *reinterpret_cast<const uint32_t*>(b + 31 * pitch + 4 * 4));
    EXPECT_EQ(0x11111111u, *reinterpret_cast<const uint32_t*>(b + 19 * pitch + 4 * 4));
    EXPECT_EQ(0x11111111u, *reinterpret_cast<const uint32_t*>(b + 31 * pitch + 10 * 4));
    EXPECT_TRUE(tex.Unlock());
    EXPECT_TRUE(tex.Unlock()) << "unlocking an unlocked texture is fine";
    IDirect3DSurface8* s = tex.GetSurface();
    ASSERT_NE(nullptr, s);
    // GetSurface hands out a reference, which the caller has to release.
    s->Release();
    // Left locked on purpose: Create has to cope with a lock that is still open on the old tile.
    ASSERT_TRUE(tex.Lock(nullptr, &bits, &pitch));
    ASSERT_TRUE(tex.Create(dev, 32, 32, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)) << "over a locked one";
    EXPECT_TRUE(tex.Lock(nullptr, &bits, &pitch)) << "the old lock did not outlive its tile";
    EXPECT_TRUE(tex.Unlock());
    CTexture deep;
    ASSERT_TRUE(deep.Create(dev, 64, 64, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED));
    EXPECT_FALSE(deep.Fill(0, nullptr)) << "a 32-bit value does not fit a 16-bit pixel";
    tex.Cleanup();
    // False now, where the unlocked texture above gave true: after Cleanup there is no tile at
    // all.
    EXPECT_FALSE(tex.Unlock());
    EXPECT_EQ(nullptr, tex.GetSurface());
    EXPECT_FALSE(tex.Create(dev, 0, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
}

TEST_F(TextureDevice, CacheInThe3DModeMakesTextures)
{
    std::vector<uint32_t> px = fxPattern(64, 64, 15, false);
    ASSERT_TRUE(fxWriteFile("data\\c.bmp", fxMakeBMP(64, 64, px, BmpOptions())));
    CSurfaceManager cache(SURFACE_CACHE_TEXTURE);
    CSurface* a = cache.Get(nullptr, "c.bmp", dev);
    ASSERT_NE(nullptr, a);
    // Names are matched without regard to case, so this is the same entry and not a second load.
    EXPECT_EQ(a, cache.Get(nullptr, "C.BMP", dev));
    EXPECT_NE(nullptr, dynamic_cast<CTexture*>(a));
    EXPECT_EQ(a, cache.Get(nullptr, "c.bmp", nullptr)) << "a cached name needs no device";
    // One for each of the three successful Get calls above. Clear then empties the cache although
    // these references were never given back, so the pointer a must not be used after it.
    EXPECT_EQ(3, cache.RefCount("c.bmp"));
    cache.Clear();
    EXPECT_EQ(0, cache.Count());
}

// The start-up step: the device from DrawMode and ScreenMode, with the 2D fallback.
class DisplaySetupTest : public DeviceWindow {
protected:
    void SetUp() override
    {
        DeviceWindow::SetUp();
        msgboxClearAnswers();
        settings.ScreenMode = 0;
        settings.DrawMode = 0;
        settings.Particle = 0;
    }
    // Answers a test did not use up must not be left for the next one.
    void TearDown() override
    {
        msgboxClearAnswers();
        DeviceWindow::TearDown();
    }
    // InitDisplay gets this by pointer and may change it: DrawMode becomes 1 when the user accepts
    // the 2D mode.
    SysConfigValues settings;
};

TEST_F(DisplaySetupTest, WindowModeMakesTheDeviceOfTheDrawMode)
{
    device = InitDisplay(&settings, wnd, menu, kBoxCaption);
    if (!device)
        GTEST_SKIP() << "no Direct3D 8 here";
    EXPECT_NE(nullptr, dynamic_cast<CDirect3D*>(device));
    EXPECT_EQ(1, device->m_bReady);
    EXPECT_EQ(0, msgboxShownCount());
    CSurfaceManager* cache = InitSurfaceManager(&settings, kBoxCaption, device);
    ASSERT_NE(nullptr, cache);
    EXPECT_EQ(SURFACE_CACHE_TEXTURE, cache->m_nMode);
    // The textures of the cache belong to the device, so the cache is deleted first. The device
    // has to go as well before the next InitDisplay takes over the same window.
    delete cache;
    delete device;

    settings.DrawMode = 1;
    device = InitDisplay(&settings, wnd, menu, kBoxCaption);
    ASSERT_NE(nullptr, device);
    EXPECT_NE(nullptr, dynamic_cast<CDirectDraw*>(device));
    cache = InitSurfaceManager(&settings, kBoxCaption, device);
    EXPECT_EQ(SURFACE_CACHE_DIB32, cache->m_nMode);
    delete cache;
}

TEST_F(DisplaySetupTest, OtherDrawModesMakeNothingAndAskNothing)
{
    settings.DrawMode = 2;
    EXPECT_EQ(nullptr, InitDisplay(&settings, wnd, menu, kBoxCaption));
    EXPECT_EQ(0, msgboxShownCount());
}

TEST_F(DisplaySetupTest, FailedFullScreenStartGivesTheWindowItsStyleBack)
{
    settings.ScreenMode = 1;
    // The answers are given in the order they are queued: the first box gets Yes, the second OK.
    msgboxQueueAnswer(IDYES);   // go on in the 2D emulation mode
    msgboxQueueAnswer(IDOK);    // and its failure, if full screen is refused there too
    device = InitDisplay(&settings, wnd, menu, kBoxCaption);
    // DrawMode still 0 with a device made means that the 3D mode started without asking.
    if (device && settings.DrawMode == 0) {
        printf("[ note     ] full-screen Direct3D accepted here; the fallback is not reached\n");
        return;
    }
    EXPECT_EQ(1, settings.DrawMode) << "Yes switched to the 2D emulation mode";
    if (device) {
        EXPECT_NE(nullptr, dynamic_cast<CDirectDraw*>(device));
        EXPECT_EQ(style, device->m_dwWindowStyle & ~WS_CLIPSIBLINGS)
            << "the 2D device took the window-mode style, not the pop-up one";
        return;
    }
    // The question whether to go on in 2D, and then the message that this failed too.
    EXPECT_EQ(2, msgboxShownCount());
    EXPECT_STREQ("2Dエミュレーションモードでの初期化に失敗しました。", msgboxLastText());
    EXPECT_EQ(style, (DWORD)GetWindowLongA(wnd, GWL_STYLE) & ~WS_CLIPSIBLINGS);
    EXPECT_EQ(menu, GetMenu(wnd)) << "the menu is back with the window style";

    msgboxClearAnswers();
    // The Yes above has changed it to 1; without this the second run would not try the 3D mode and
    // would not ask.
    settings.DrawMode = 0;
    msgboxQueueAnswer(IDNO);
    EXPECT_EQ(nullptr, InitDisplay(&settings, wnd, menu, kBoxCaption));
    EXPECT_EQ(0, settings.DrawMode) << "No keeps the 3D mode and ends the set-up";
    EXPECT_EQ(1, msgboxShownCount());
}

TEST_F(DeviceWindow, Direct3DSnapshotIsBlackForTheFirstSecond)
{
    CDirect3D* d3d = Start<CDirect3D>();
    if (!d3d->Init(wnd, GetModuleHandleA(nullptr), menu))
        GTEST_SKIP() << "no Direct3D 8 here";
    ASSERT_TRUE(d3d->InitWindowed());
    paintDevice = d3d;
    d3d->Clear(RGB(255, 0, 0));
    d3d->Present();
    d3d->TakeSnapshot();
    ASSERT_NE(nullptr, d3d->m_dibSnapshot.m_hDC);
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(d3d->m_dibSnapshot.m_hDC, 400, 300)) << "too soon after creation";
    // A little longer than the black period, so that the second snapshot falls clearly after it.
    Sleep(SNAPSHOT_BLACK_MS + 100);
    // The window must show the frame before it can be copied.
    ASSERT_EQ(0xFF0000u, PresentedPixel(400, 300, 0xFF0000u));
    d3d->TakeSnapshot();
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(d3d->m_dibSnapshot.m_hDC, 400, 300)) << "the window's picture";
    // MessageBox releases its snapshot by itself; one taken by calling TakeSnapshot has to be
    // released by hand.
    d3d->m_dibSnapshot.Release();
}

TEST_F(TextureDevice, ArchiveEntriesDecodeFromMemory)
{
    std::vector<uint32_t> px = fxPattern(70, 70, 16, true);
    Bytes pad(333, 0x77);
    Bytes png = fxMakePNG(70, 70, px, FX_PNG_RGBA);
    CArcWriter writer;
    // A first entry of 333 bytes, so that the image does not start at the beginning of the
    // archive's data and a wrong offset would show.
    ASSERT_TRUE(writer.Add("PAD.BIN", pad.data(), pad.size()));
    ASSERT_TRUE(writer.Add("ENTRY.PNG", png.data(), png.size()));
    ASSERT_TRUE(writer.Write("GRP.ARC"));
    CArcFile archive;
    ASSERT_TRUE(archive.Open("GRP.ARC"));
    CTexture tex;
    // This name is not written to the data directory, so the image comes from the archive.
    ASSERT_TRUE(tex.Load(&archive, dev, "ENTRY.PNG"));
    EXPECT_EQ(1, tex.TileCount()) << "70 x 70 pads to one 128 x 128 tile";
    IDirect3DTexture8* first = tex.FirstTile()->pTexture;
    D3DLOCKED_RECT lr;
    ASSERT_EQ(D3D_OK, first->LockRect(0, &lr, nullptr, D3DLOCK_READONLY));
    int bad = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Inside the 70 x 70 image the pixel with its alpha, outside it zero. Each pixel of
            // the tile is compared exactly, with no tolerance, because the texture is read
            // directly and nothing is drawn.
            uint32_t want = x < 70 && y < 70 ? px[y * 70 + x] : 0;
            bad += reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] != want;
        }
    }
    first->UnlockRect(0);
    EXPECT_EQ(0, bad);
    EXPECT_STREQ("ENTRY.PNG", tex.GetName());
}

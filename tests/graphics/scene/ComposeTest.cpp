// The composed scene under Wine: a background, two overlapping translucent characters with eyes,
// a button, text and (3D only) particles, built from files through the real slots and layers in
// the 2D emulation mode and in the 3D mode, read back and compared: the 2D page with the scalar
// reference of every blend, the two modes with each other. Both pictures are written beside the
// test as scene_2d.png and scene_3d.png.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/win/AnimSprite.h"
#include "graphics/win/ButtonSprite.h"
#include "graphics/win/DIB32.h"
#include "graphics/win/Direct3D.h"
#include "graphics/win/DirectDraw.h"
#include "graphics/win/Layer.h"
#include "graphics/win/ParticleScene.h"
#include "graphics/win/Screen.h"
#include "graphics/win/Screen3D.h"
#include "graphics/win/SlotBuffers.h"
#include "graphics/win/SurfaceManager.h"
#include "graphics/win/TextDIB.h"
#include "graphics/ImageFixtures.h"
#include "graphics/scene/BlendRef.h"
#include "graphics/scene/MaskWriter.h"
#include "graphics/scene/SceneScreen.h"
#include "core/GameState.h"
#include "core/Settings.h"

namespace {

const int kW = 800, kH = 600;
const char kClass[] = "SceneComposeTest";

// Pictures as 0xAARRGGBB words, kept for the reference.
struct Picture {
    int w, h;
    std::vector<uint32_t> argb;
    uint32_t At(int x, int y) const { return argb[(size_t)y * w + x]; }
};

Picture Background()
{
    Picture p{kW, kH, std::vector<uint32_t>((size_t)kW * kH)};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            p.argb[(size_t)y * kW + x] = 0xFF000000u | ((x * 255 / kW) << 16) | ((y * 255 / kH) << 8) | 0x40;
    return p;
}

// A body: transparent outside a rounded box, translucent inside with an opaque core.
Picture Body(uint32_t colour)
{
    Picture p{240, 360, std::vector<uint32_t>(240 * 360)};
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            int edge = std::min(std::min(x, p.w - 1 - x), std::min(y, p.h - 1 - y));
            uint32_t a = edge < 10 ? 0 : edge < 40 ? 0x90 : 0xE0;
            p.argb[(size_t)y * p.w + x] = (a << 24) | colour;
        }
    return p;
}

// Eyes: two frames side by side, 40 x 20 each.
Picture Eyes()
{
    Picture p{80, 20, std::vector<uint32_t>(80 * 20)};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            p.argb[(size_t)y * 80 + x] = x < 40 ? 0xFF102040u : 0x80FFFFFFu;
    return p;
}

// A button image: four cells of 120 x 40, the normal cell translucent blue.
Picture Button()
{
    Picture p{120, 160, std::vector<uint32_t>(120 * 160)};
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 120; ++x)
            p.argb[(size_t)y * 120 + x] = y < 40 ? 0xA02040C0u : 0xFFC04020u;
    return p;
}

Picture Dot()
{
    return Picture{8, 8, std::vector<uint32_t>(64, 0xFFFFFF00u)};
}

void WritePicture(const std::string& name, const Picture& p)
{
    CreateDirectoryA("data", nullptr);
    std::string path = "data\\" + name;
    size_t slash = path.rfind('\\');
    CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    ASSERT_TRUE(fxWriteFile(path, fxMakePNG(p.w, p.h, p.argb, FX_PNG_RGBA)));
}

// A body with eyes that blink in two frames, placed from (20, 30) before its position.
void WriteCdd(const char* name)
{
    CddDefinition d;
    d.speaker = name;
    d.eye = "eyes.png";
    d.offsets = {20, 30, 100, 60, 0, 0};
    d.eyeFrames = {{0, 0, 40, 20, 3000}, {40, 0, 80, 20, 100}};
    WriteCharacter(name, d);
}

struct Fixtures {
    Picture bg = Background(), bodyA = Body(0x00C03020u), bodyB = Body(0x002060E0u), eyes = Eyes(),
            button = Button(), dot = Dot();
    Fixtures()
    {
        WritePicture("bg.png", bg);
        WritePicture("alice\\body.png", bodyA);
        WritePicture("alice\\eyes.png", eyes);
        WritePicture("bob\\body.png", bodyB);
        WritePicture("bob\\eyes.png", eyes);
        WritePicture("btn.png", button);
        WritePicture("dot.png", dot);
        WriteCdd("alice");
        WriteCdd("bob");
        std::vector<uint8_t> mask = mask_Build(120, 40, [](int x, int y) { return x >= 10 || y >= 10; });
        fxWriteFile("Data\\btn_i.bmp", mask);
    }
};

Fixtures* g_fixtures = nullptr;

struct Placed {
    const Picture* pic;
    int x, y;
    RECT cell;
};

// Where each picture of the scene lies, layer by layer, back to front.
struct SceneLayout {
    std::vector<Placed> layers[5];
    int alicePos[2] = {260, 140}, bobPos[2] = {420, 200};
    void Build(const Fixtures& f)
    {
        for (auto& l : layers) l.clear();
        layers[0].push_back({&f.bg, 0, 0, rect_Make(0, 0, kW, kH)});
        for (int who = 0; who < 2; ++who) {
            const int* p = who ? bobPos : alicePos;
            const Picture* body = who ? &f.bodyB : &f.bodyA;
            layers[1].push_back({body, p[0] - 20, p[1] - 30, rect_Make(0, 0, 240, 360)});
            layers[1].push_back({&f.eyes, p[0] - 20 + 100, p[1] - 30 + 60, rect_Make(0, 0, 40, 20)});
        }
        layers[2].push_back({&f.button, 600, 500, rect_Make(0, 0, 120, 40)});
    }
};

// The page the 2D mode must produce, from the scalar rules alone (text from layer 4's surface).
std::vector<uint32_t> ReferencePage(const SceneLayout& s, const CDIB32* textLayer)
{
    std::vector<uint32_t> page((size_t)kW * kH, 0);
    for (int l = 0; l < 4; ++l) {
        std::vector<uint32_t> layer = l == 3 ? ReadDibPixels(textLayer) : std::vector<uint32_t>((size_t)kW * kH, 0);
        for (const Placed& p : s.layers[l])
            for (int y = 0; y < p.cell.bottom - p.cell.top; ++y)
                for (int x = 0; x < p.cell.right - p.cell.left; ++x) {
                    int px = p.x + x, py = p.y + y;
                    if (px < 0 || py < 0 || px >= kW || py >= kH) continue;
                    uint32_t& d = layer[(size_t)py * kW + px];
                    d = ref_BlendPixel(p.pic->At(p.cell.left + x, p.cell.top + y), d);
                }
        for (size_t i = 0; i < page.size(); ++i)
            page[i] = ref_BlendAlpha(layer[i], page[i]);
    }
    return page;
}

class SceneCompose : public testing::Test {
protected:
    HWND wnd = nullptr;
    CDisplayDevice* device = nullptr;

    void Start(int mode)
    {
        if (!g_fixtures)
            g_fixtures = new Fixtures;
        DrawMode = mode;
        gameStateReset(&gameState);
        ASSERT_NO_FATAL_FAILURE(OpenSceneScreen(wnd, device, kClass, "scene", kW, kH, mode));
        device->OnMove(0, 0);   // as the window procedure does on WM_MOVE: where the client area lies
        particle_InstallScene();
    }

    void TearDown() override
    {
        particleCleanup();
        CloseSceneScreen(wnd, device, kClass);
    }

    CButtonSprite* button = nullptr;

    void BuildScene(const SceneLayout& s)
    {
        ASSERT_EQ(1, bgbuf[0]->Load(nullptr, "bg.png"));
        ASSERT_EQ(1, bgbuf[0]->Attach(layer1, nullptr));
        bgbuf[1]->SetPosition(33, 44);   // an empty slot only stores the position
        EXPECT_EQ(33, bgbuf[1]->m_nX);
        const char* names[2] = {"alice", "bob"};
        for (int i = 0; i < 2; ++i) {
            const int* p = i ? s.bobPos : s.alicePos;
            charbuf[i]->SetPosition(p[0], p[1]);
            ASSERT_EQ(1, charbuf[i]->Load(nullptr, names[i]));
            ASSERT_EQ(1, charbuf[i]->Attach(layer2, charbuf_GetNextAttachedPicture(charbuf_GetOrderIndex(i))));
        }
        button = new CButtonSprite;
        ASSERT_EQ(1, button->Load(nullptr, "btn.png", 1101));
        button->SetPosition(600, 500);
        button->SetLock(1, 0);   // the mouse is not part of this picture
        ASSERT_EQ(1, layer3->AddSprite(nullptr, button));
        ASSERT_EQ(1, textDIB.Create(kW, kH));
        textDIB.Clear();
        ASSERT_EQ(1, textDIB.SetFont(24, 0, nullptr));
        ASSERT_EQ(1, textDIB.TextOut(100, 450, "テキストの表示"));
        ASSERT_EQ(1, textDIB.CopyToLayer(layer4));
    }

    void RemoveButton()
    {
        if (button && layer3) layer3->RemoveSprite(button);
        delete button;
        button = nullptr;
    }

    void Frame()
    {
        ASSERT_TRUE(mainScreen->Update());
        ASSERT_TRUE(mainScreen->Disp());
    }
};

// The window's client area as the screen shows it.
std::vector<uint32_t> CaptureClient(HWND wnd)
{
    CDIB32 shot;
    std::vector<uint32_t> px((size_t)kW * kH, 0);
    if (!shot.Create(kW, kH))
        return px;
    POINT origin = {0, 0};
    ClientToScreen(wnd, &origin);
    HDC screen = GetDC(nullptr);
    BitBlt(shot.m_hDC, 0, 0, kW, kH, screen, origin.x, origin.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
    GdiFlush();
    return ReadDibPixels(&shot);
}

void SavePicture(const char* path, const std::vector<uint32_t>& px)
{
    std::vector<uint32_t> opaque(px);
    for (uint32_t& p : opaque) p |= 0xFF000000u;
    fxWriteFile(path, fxMakePNG(kW, kH, opaque, FX_PNG_RGB));
}

std::vector<uint32_t> g_page2D, g_page3D;
std::vector<RECT> g_particleRects;

int CountMismatches(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance,
                    const std::vector<RECT>& skip, int* firstAt)
{
    int bad = 0;
    *firstAt = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool skipped = false;
            for (const RECT& r : skip)
                skipped |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            if (skipped) continue;
            uint32_t p = a[(size_t)y * kW + x], q = b[(size_t)y * kW + x];
            for (int c = 0; c < 3; ++c) {
                int d = (int)ref_Byte(p, c) - (int)ref_Byte(q, c);
                if (d > tolerance || d < -tolerance) {
                    if (bad++ == 0) *firstAt = y * kW + x;
                    break;
                }
            }
        }
    return bad;
}

}  // namespace

TEST_F(SceneCompose, Emulation2DMatchesTheReference)
{
    Start(1);
    SceneLayout s;
    s.Build(*g_fixtures);
    BuildScene(s);
    Frame();
    CDIB32* page = static_cast<CDIB32*>(mainScreen->GetCurrentPage());
    ASSERT_NE(nullptr, page);
    CDIB32* text = static_cast<CDIB32*>(layer4->GetSurface());
    int textPixels = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            textPixels += (DibPixel(text, x, y) >> 24) == 0xFF;
    EXPECT_GT(textPixels, 50);   // the font drew something, made opaque

    std::vector<uint32_t> want = ReferencePage(s, text), got = ReadDibPixels(page);
    int at = 0;
    EXPECT_EQ(0, CountMismatches(want, got, 0, {}, &at)) << "first at " << at % kW << "," << at / kW;

    // A move makes old and new areas overlap in an L: each translucent pixel is still composed
    // once. A second frame without changes composes nothing.
    s.alicePos[0] += 37;
    s.alicePos[1] += 23;
    charbuf[0]->SetPosition(s.alicePos[0], s.alicePos[1]);
    s.Build(*g_fixtures);
    Frame();
    want = ReferencePage(s, text);
    got = ReadDibPixels(page);
    EXPECT_EQ(0, CountMismatches(want, got, 0, {}, &at)) << "after the move, first at " << at % kW << "," << at / kW;
    EXPECT_EQ(0, mainScreen->GetDirtyList()->count);
    Frame();
    EXPECT_EQ(want, ReadDibPixels(page));

    // Put back for the comparison with the 3D mode.
    s.alicePos[0] -= 37;
    s.alicePos[1] -= 23;
    charbuf[0]->SetPosition(s.alicePos[0], s.alicePos[1]);
    Frame();
    g_page2D = ReadDibPixels(page);
    SavePicture("scene_2d.png", g_page2D);

    // What reached the window: the off-screen surface presented, captured from the screen.
    std::vector<uint32_t> shown;
    for (int attempt = 0; attempt < 50; ++attempt) {
        device->Present();
        PumpMessages();
        Sleep(20);
        shown = CaptureClient(wnd);
        if (CountMismatches(g_page2D, shown, 0, {}, &at) == 0)
            break;
    }
    SavePicture("scene_2d_window.png", shown);
    EXPECT_EQ(0, CountMismatches(g_page2D, shown, 0, {}, &at)) << "first at " << at % kW << "," << at / kW;
    RemoveButton();
}

TEST_F(SceneCompose, Direct3DAgreesWithTheEmulation)
{
    Start(0);
    CDirect3D* d3d = static_cast<CDirect3D*>(device);
    if (!d3d->m_pDevice)
        GTEST_SKIP() << "no Direct3D device here";
    SceneLayout s;
    s.Build(*g_fixtures);
    BuildScene(s);

    ParticleEmitter params;
    memset(&params, 0, sizeof(params));
    params.count = 6;
    params.emit_xmin = 40;
    params.emit_xrange = 700;
    params.emit_ymin = 20;
    params.emit_yrange = 500;
    params.limit_x = params.limit_y = 100;
    strcpy(params.textureName, "dot.png");   // bias 0: the particles stay where they start
    ASSERT_EQ(1, particle_Init(&particleBack, &params));
    particle_SetFade(&particleBack, PARTICLE_SHOWN, 0);
    layer2->SetPreDrawHook(particleDrawBack);

    Frame();
    g_page3D = ReadBackBuffer(device, kW, kH);
    ASSERT_FALSE(g_page3D.empty());
    SavePicture("scene_3d.png", g_page3D);

    ParticlePoint* pts = particle_Points(&particleBack);
    ASSERT_NE(nullptr, pts);
    g_particleRects.clear();
    for (int i = 0; i < 6; ++i) {
        int x = (int)pts[i].x, y = (int)pts[i].y;
        g_particleRects.push_back(rect_Make(x - 1, y - 1, x + 9, y + 9));
        // The back emitter is drawn behind the characters: plain yellow only where none covers it.
        bool covered = false;
        for (const Placed& p : s.layers[1])
            covered |= x + 4 >= p.x && x + 4 < p.x + 240 && y + 4 >= p.y && y + 4 < p.y + 360;
        uint32_t centre = g_page3D[(size_t)(y + 4) * kW + x + 4] & 0xFFFFFF;
        if (!covered)
            EXPECT_EQ(0xFFFF00u, centre) << "particle " << i;
        else
            EXPECT_NE(g_page2D[(size_t)(y + 4) * kW + x + 4] & 0xFFFFFF, centre) << "particle " << i;
    }
    ASSERT_EQ(g_page2D.size(), g_page3D.size()) << "the 2D test runs first";
    int at = 0;
    int bad = CountMismatches(g_page2D, g_page3D, 3, g_particleRects, &at);
    EXPECT_LT(bad, kW * kH / 1000) << "first at " << at % kW << "," << at / kW;
    RemoveButton();
}

namespace {

// The first pixel of a system-memory copy as 0x00RRGGBB (16-bit formats widened), after an
// optional overwrite with zeros.
uint32_t CopyPixel(IDirect3DSurface8* s, bool zero = false)
{
    D3DSURFACE_DESC desc;
    s->GetDesc(&desc);
    D3DLOCKED_RECT lr;
    if (FAILED(s->LockRect(&lr, nullptr, 0)))
        return 0xDEADBEEF;
    uint32_t v = *(uint32_t*)lr.pBits;
    if (desc.Format == D3DFMT_R5G6B5) {
        uint32_t p = v & 0xFFFF;
        v = ((p >> 11) * 255 / 31) << 16 | (((p >> 5) & 63) * 255 / 63) << 8 | (p & 31) * 255 / 31;
    } else if (desc.Format == D3DFMT_X1R5G5B5 || desc.Format == D3DFMT_A1R5G5B5) {
        uint32_t p = v & 0xFFFF;
        v = (((p >> 10) & 31) * 255 / 31) << 16 | (((p >> 5) & 31) * 255 / 31) << 8 | (p & 31) * 255 / 31;
    }
    if (zero)
        memset(lr.pBits, 0, (size_t)lr.Pitch * desc.Height);
    s->UnlockRect();
    return v & 0xFFFFFF;
}

}  // namespace

TEST_F(SceneCompose, Direct3DPagesAndTheirCopies)
{
    Start(0);
    CDirect3D* d3d = static_cast<CDirect3D*>(device);
    if (!d3d->m_pDevice)
        GTEST_SKIP() << "no Direct3D device here";
    CScreen3D* s3 = static_cast<CScreen3D*>(mainScreen);
    EXPECT_EQ(nullptr, s3->GetPage(0));
    ASSERT_NE(nullptr, s3->GetPage(1));
    ASSERT_NE(nullptr, s3->GetPage(2));
    EXPECT_NE(s3->GetPage(1), s3->GetPage(2));
    EXPECT_EQ(nullptr, s3->GetPage(3));
    EXPECT_EQ(s3->GetPage(1), s3->GetCurrentPage());
    EXPECT_EQ(1, s3->m_nCurrentPage);   // page numbers as the 2D screen counts them
    EXPECT_FALSE(s3->CreateVVram());   // pages exist already: warned and refused
    EXPECT_EQ(2u, s3->m_pvec_vvram.size());

    ASSERT_TRUE(s3->SelectPage(2));
    EXPECT_EQ(s3->GetPage(2), s3->GetCurrentPage());
    EXPECT_EQ(2, s3->m_nCurrentPage);
    ASSERT_TRUE(s3->SelectPage(0));   // the back buffer; the current page stays
    EXPECT_EQ(s3->GetPage(2), s3->GetCurrentPage());
    EXPECT_EQ(2, s3->m_nCurrentPage);
    EXPECT_FALSE(s3->SelectPage(3));

    D3DSURFACE_DESC desc;
    s3->m_pvec_restore[0]->GetDesc(&desc);
    printf("pages in the desktop's format %d\n", (int)desc.Format);   // 22 X8R8G8B8, 23 R5G6B5
    s3->Clear(0, 0xFFFFFFFFu);   // nothing for the back buffer or past the pages
    s3->Clear(3, 0xFFFFFFFFu);
    s3->Clear(1, 0xFFFF0000u);
    s3->Clear(2, 0xFF00FF00u);
    EXPECT_EQ(0xFF0000u, CopyPixel(s3->m_pvec_restore[0]));
    EXPECT_EQ(0x00FF00u, CopyPixel(s3->m_pvec_restore[1], true));

    // Deactivation and activation: the pages come back from their copies.
    s3->BackupVVram();
    EXPECT_EQ(0x00FF00u, CopyPixel(s3->m_pvec_restore[1]));
    s3->DeleteVVram();
    EXPECT_EQ(nullptr, s3->GetPage(1));
    s3->Clear(1, 0xFF0000FFu);   // no pages: nothing happens
    ASSERT_TRUE(s3->CreateVVram());
    s3->RestoreVVram();
    CopyPixel(s3->m_pvec_restore[1], true);
    s3->BackupVVram();
    EXPECT_EQ(0x00FF00u, CopyPixel(s3->m_pvec_restore[1]));

    // Particle blend states: additive particles are weighted by their fade alpha too.
    ParticleEmitter e;
    memset(&e, 0, sizeof(e));
    IDirect3DDevice8* dev = d3d->m_pDevice;
    DWORD src = 0, dst = 0, on = 0;
    for (int blend : {0, 1}) {
        e.blend = blend;
        particle_SetBlendStates(dev, &e);
        dev->GetRenderState(D3DRS_SRCBLEND, &src);
        dev->GetRenderState(D3DRS_DESTBLEND, &dst);
        dev->GetRenderState(D3DRS_ALPHABLENDENABLE, &on);
        EXPECT_EQ((DWORD)TRUE, on);
        EXPECT_EQ((DWORD)D3DBLEND_SRCALPHA, src);
        EXPECT_EQ((DWORD)(blend ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA), dst);
    }
}

// Layers, sprites, slots and the text surface in the 2D emulation mode without a display device
// (the pages are read directly), and the 3D page clear's pixel formats.
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/win/AnimSprite.h"
#include "graphics/win/ButtonSprite.h"
#include "graphics/win/DIB32.h"
#include "graphics/win/DIBLayer.h"
#include "graphics/win/DisplayDevice.h"
#include "graphics/win/Layer.h"
#include "graphics/win/TextureLayer.h"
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

void WritePng(const std::string& name, int w, int h, uint32_t argb)
{
    CreateDirectoryA("data", nullptr);
    size_t slash = name.rfind('\\');
    if (slash != std::string::npos)
        CreateDirectoryA(("data\\" + name.substr(0, slash)).c_str(), nullptr);
    ASSERT_TRUE(fxWriteFile("data\\" + name, fxMakePNG(w, h, std::vector<uint32_t>((size_t)w * h, argb), FX_PNG_RGBA)));
}

// A body with an eye animation of 50 ms frames in the given cells.
void WriteCdd(const char* name, const char* eye, int eyeMode, const std::vector<RECT>& cells)
{
    CddDefinition d;
    d.eye = eye;
    d.offsets = {10, 20, 5, 6, 0, 0};
    d.eyeMode = eyeMode;
    for (const RECT& r : cells)
        d.eyeFrames.push_back({(int32_t)r.left, (int32_t)r.top, (int32_t)r.right, (int32_t)r.bottom, 50});
    WriteCharacter(name, d);
}

uint32_t PagePixel(int x, int y) { return DibPixel(static_cast<CDIB32*>(mainScreen->GetCurrentPage()), x, y); }

class DibScene : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenDibScreen());
        ASSERT_EQ(1, bgbuf_Create());
        ASSERT_EQ(1, charbuf_Create());
        WritePng("half.png", 8, 8, 0x80FF0000u);
        WritePng("quarter.png", 8, 8, 0x400000FFu);
        WritePng("solid.png", 16, 16, 0xFF00FF00u);
    }
    void TearDown() override
    {
        for (CSprite* s : own) {
            for (CLayer* l : {layer1, layer2, layer3, layer4, layer5})
                if (l && l->Contains(s)) l->RemoveSprite(s);
            delete s;
        }
        own.clear();
        bgbuf_Cleanup();
        charbuf_Cleanup();
        CloseDibScreen();
    }
    CSprite* Sprite(const char* name, int x, int y)
    {
        CSprite* s = new CSprite;
        EXPECT_EQ(1, s->Load(nullptr, name));
        s->SetPosition(x, y);
        own.push_back(s);
        return s;
    }
    void Frame()
    {
        ASSERT_TRUE(mainScreen->Update());
        mainScreen->Disp();
    }
    std::vector<CSprite*> own;
};

int StopHook() { return 0; }

}  // namespace

TEST_F(DibScene, OverlappingTranslucentSpritesComposeOnceAndKeepTheirOrder)
{
    gameState.clearMode = 1;
    CSprite* a = Sprite("half.png", 0, 0);
    CSprite* b = Sprite("quarter.png", 4, 4);
    ASSERT_EQ(1, layer2->AddSprite(nullptr, a));
    ASSERT_EQ(1, layer2->AddSprite(nullptr, b));   // in front; the two areas overlap in an L
    Frame();
    uint32_t l1 = ref_BlendPixel(0x80FF0000u, 0), both = ref_BlendPixel(0x400000FFu, l1);
    EXPECT_EQ(ref_BlendAlpha(l1, 0), PagePixel(1, 1));
    EXPECT_EQ(ref_BlendAlpha(both, 0), PagePixel(5, 5));
    EXPECT_EQ(ref_BlendAlpha(ref_BlendPixel(0x400000FFu, 0), 0), PagePixel(10, 10));

    // Out and back in before the sprite that followed it: the same order, the same pixels.
    CSprite* next = layer2->RemoveSprite(a);
    EXPECT_EQ(b, next);
    EXPECT_EQ(nullptr, layer2->RemoveSprite(b));   // the frontmost: nothing follows it
    ASSERT_EQ(1, layer2->AddSprite(nullptr, b));
    ASSERT_EQ(1, layer2->AddSprite(b, a));
    Frame();
    EXPECT_EQ(ref_BlendAlpha(both, 0), PagePixel(5, 5));

    // A move in the order recomposes the sprite's area from the sprites alone, in the new order.
    ASSERT_EQ(1, layer2->MoveSprite(nullptr, a));
    Frame();
    uint32_t aOverB = ref_BlendPixel(0x80FF0000u, ref_BlendPixel(0x400000FFu, 0));
    EXPECT_EQ(ref_BlendAlpha(aOverB, 0), PagePixel(5, 5));
    EXPECT_EQ(ref_BlendAlpha(l1, 0), PagePixel(1, 1));
    ASSERT_EQ(1, layer2->MoveSprite(b, a));
    Frame();
    EXPECT_EQ(ref_BlendAlpha(both, 0), PagePixel(5, 5));
    EXPECT_EQ(nullptr, layer2->RemoveSprite(b));   // the frontmost: nothing follows
    EXPECT_EQ(nullptr, layer2->RemoveSprite(b));   // no longer there
    EXPECT_EQ(0, layer2->AddSprite(b, a));          // before is not in the layer
}

TEST_F(DibScene, PreDrawHookStopsTheLaterLayersAndClearModes)
{
    CSprite* bg = Sprite("solid.png", 0, 0);
    CSprite* top = Sprite("half.png", 2, 2);
    ASSERT_EQ(1, layer1->AddSprite(nullptr, bg));
    ASSERT_EQ(1, layer2->AddSprite(nullptr, top));
    gameState.clearMode = 2;
    layer2->SetPreDrawHook(StopHook);
    Frame();
    EXPECT_EQ(0x0000FF00u, PagePixel(3, 3));       // layer 1 only: the half-red sprite is not drawn
    EXPECT_EQ(0, mainScreen->GetDirtyList()->count);
    layer2->SetPreDrawHook(nullptr);

    struct Case { int mode; bool background; uint32_t expect; };
    const Case cases[] = {{1, false, 0}, {2, false, 0x00FFFFFFu}, {0, false, 0}, {0, true, 0x12345678u},
                          {7, false, 0x12345678u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        gameState.clearMode = c.mode;
        if (c.background) {
            ASSERT_EQ(1, bgbuf[2]->Load(nullptr, "solid.png"));   // loaded, not attached, still counts
        }
        mainScreen->Clear(0, 0x12345678u);
        mainScreen->GetDirtyList()->Add(100, 100, 110, 110);
        Frame();
        EXPECT_EQ(c.expect, PagePixel(105, 105));
        EXPECT_EQ(0x12345678u, PagePixel(120, 105));   // outside the dirty area
        bgbuf[2]->Unload();
    }
    EXPECT_TRUE(mainScreen->Disp());   // nothing dirty: nothing drawn, true
}

TEST_F(DibScene, ButtonsMasksAndLocks)
{
    WritePng("btn.png", 40, 80, 0xFF808080u);
    fxWriteFile("Data\\btn_i.bmp", mask_Build(40, 20, [](int x, int) { return x < 30; }));
    WritePng("odd.png", 40, 80, 0xFF808080u);
    fxWriteFile("Data\\odd_i.bmp", mask_Build(30, 20, [](int, int) { return true; }));
    char name[64];
    CButtonSprite::MaskName("a.b.png", name, sizeof(name));
    EXPECT_STREQ("a.b_i.bmp", name);
    CButtonSprite::MaskName("plain", name, sizeof(name));
    EXPECT_STREQ("plain_i.bmp", name);

    CButtonSprite* odd = new CButtonSprite;
    own.push_back(odd);
    EXPECT_EQ(0, odd->Load(nullptr, "odd.png", 5));   // mask of another size than the cell

    CButtonSprite* b = new CButtonSprite;
    own.push_back(b);
    ASSERT_EQ(1, b->Load(nullptr, "btn.png", 1100));
    EXPECT_EQ(40, b->m_nW);
    EXPECT_EQ(20, b->m_nH);
    EXPECT_EQ(60, b->m_cells[3].top);
    b->SetPosition(790, 0);
    EXPECT_EQ(0, layer3->AddSprite(nullptr, b));        // the hit map refuses a region past 799
    b->SetPosition(100, 100);
    ASSERT_EQ(1, layer3->AddSprite(nullptr, b));
    EXPECT_EQ(1100, layer3->m_hitMap.HitTest(105, 105, 0));
    EXPECT_EQ(0, layer3->m_hitMap.HitTest(135, 105, 0));   // outside the mask
    EXPECT_EQ(0, layer3->GetHitId());                      // no mouse here

    b->SetState(1);
    layer3->EnableHitTest(0);
    EXPECT_EQ(1, b->m_nLocked);
    EXPECT_EQ(1, b->GetState());
    EXPECT_EQ(0, layer3->GetHitId());
    layer3->EnableHitTest(1);
    EXPECT_EQ(0, b->m_nLocked);
    b->SetLock(1, 3);
    b->SetLock(1, 2);     // one saved level only
    b->RestoreLock();
    EXPECT_EQ(1, b->m_nLocked);
    EXPECT_EQ(3, b->GetState());
    layer3->RemoveSprite(b);
    EXPECT_EQ(0, layer3->m_hitMap.HitTest(105, 105, 0));
}

TEST_F(DibScene, CharactersFromDefinitionFiles)
{
    WritePng("eve\\body.png", 100, 120, 0xFF202020u);
    WritePng("eve\\eye.png", 40, 10, 0xFFFFFFFFu);
    WriteCdd("eve", "eye.png", 1, {rect_Make(0, 0, 20, 10), rect_Make(20, 0, 40, 10)});
    WritePng("noframes\\body.png", 100, 120, 0xFF202020u);
    WritePng("noframes\\eye.png", 40, 10, 0xFFFFFFFFu);
    WriteCdd("noframes", "eye.png", 1, {});
    WritePng("outside\\body.png", 100, 120, 0xFF202020u);
    WritePng("outside\\eye.png", 40, 10, 0xFFFFFFFFu);
    WriteCdd("outside", "eye.png", 1, {rect_Make(30, 0, 60, 10)});
    WritePng("still\\body.png", 100, 120, 0xFF202020u);
    WritePng("still\\eye.png", 40, 10, 0xFFFFFFFFu);
    WriteCdd("still", "eye.png", 0, {rect_Make(0, 0, 20, 10), rect_Make(20, 0, 40, 10)});

    charbuf[3]->SetPosition(-5, 7);   // an empty slot only stores the position
    charbuf[3]->SetPosition(200, 300);
    EXPECT_EQ(0, charbuf[1]->Load(nullptr, "noframes"));   // an eye picture without frames
    EXPECT_EQ(0, charbuf[1]->Load(nullptr, "outside"));    // a frame cell past its picture
    EXPECT_EQ(0, charbuf[1]->m_bLoaded);
    ASSERT_EQ(1, charbuf[3]->Load(nullptr, "eve"));
    RECT r;
    charbuf[3]->GetRect(&r);
    EXPECT_EQ(190, r.left);                                // x - body offset x
    EXPECT_EQ(280, r.top);
    EXPECT_EQ(195, charbuf[3]->GetEye()->m_nX);             // body corner + eye offset
    EXPECT_EQ(EYE_STOPPED, charbuf[3]->m_nEyeState);
    EXPECT_EQ(1, charbuf[3]->m_nHoldFrameB);
    EXPECT_EQ(0, charbuf[3]->SetEyeAnim(1));                // not attached
    ASSERT_EQ(1, charbuf[3]->Attach(layer2, nullptr));
    EXPECT_EQ(1, charbuf[3]->SetEyeAnim(1));
    EXPECT_EQ(1, charbuf_IsEyeAnimPlaying());
    charbuf[3]->SetPosition(300, 300);
    charbuf[3]->GetRect(&r);
    EXPECT_EQ(290, r.left);
    EXPECT_TRUE(layer2->Contains(charbuf[3]->GetBody()));

    ASSERT_EQ(1, charbuf[5]->Load(nullptr, "still"));
    ASSERT_EQ(1, charbuf[5]->Attach(layer2, nullptr));
    EXPECT_EQ(0, charbuf[5]->SetEyeAnim(1));                // eye mode 0 does not blink by itself
    EXPECT_EQ(charbuf[5], charbuf_Find("speaker"));         // the higher of two slots
    EXPECT_EQ(charbuf[5]->GetBody(), charbuf_GetNextAttachedPicture(charbuf_GetOrderIndex(3)));
    EXPECT_EQ(nullptr, charbuf_GetNextAttachedPicture(8));

    CharRecord rec;
    memset(&rec, 0xCC, sizeof(rec));
    ASSERT_EQ(1, charbuf[3]->GetRecord(&rec));
    EXPECT_STREQ("eve", rec.base.name);
    EXPECT_EQ(0, rec.base.name[263]);
    EXPECT_EQ(300, rec.base.x);
    EXPECT_EQ(1, rec.base.attached);
    EXPECT_EQ(1, rec.base.option);
    EXPECT_EQ(1, rec.eyePlaying);
    CharRecord empty;
    memset(&empty, 0xCC, sizeof(empty));
    charbuf[0]->GetRecord(&empty);
    for (size_t i = 0; i < sizeof(empty.base.name); ++i)
        ASSERT_EQ(0, empty.base.name[i]);
}

TEST_F(DibScene, TextSurfaceOpaqueOnlyWhereWrittenAndInside)
{
    CTextDIB text;
    ASSERT_EQ(1, text.Create(kW, kH));
    ASSERT_EQ(1, text.SetFont(24, 1, nullptr));
    ASSERT_EQ(1, text.SetFont(24, 0, nullptr));   // the first font is deleted, never left selected
    EXPECT_EQ(1, text.TextOut(10, 10, ""));
    ASSERT_EQ(1, text.TextOut(-12, -12, "テキスト"));
    int opaque = 0, odd = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            uint32_t p = DibPixel(&text, x, y);
            opaque += (p >> 24) == 0xFF;
            odd += p != 0 && (p >> 24) != 0xFF;
        }
    EXPECT_GT(opaque, 10);
    EXPECT_EQ(0, odd);   // written pixels opaque, the rest transparent black
    ASSERT_EQ(1, text.CopyToLayer(layer4));
    EXPECT_EQ(0, memcmp(static_cast<CDIB32*>(layer4->GetSurface())->m_pBits, text.m_pBits, (size_t)kW * 4 * 40));
    CLayer bare;
    EXPECT_EQ(0, text.CopyToLayer(&bare));   // no surface of its own
    CTextDIB small;
    ASSERT_EQ(1, small.Create(100, 100));
    EXPECT_EQ(0, small.CopyToLayer(layer4));   // another size
}

// Both modes share one set of order rules; each case runs on a layer of either kind.
TEST(LayerOrder, MoveAndRemoveFollowOneRuleInBothModes)
{
    CDIBLayer dib;
    CTextureLayer texture;
    for (CLayer* layer : {(CLayer*)&dib, (CLayer*)&texture}) {
        SCOPED_TRACE(layer == &dib ? "2D layer" : "3D layer");
        CSprite s[4];   // a, b, c and d, which never joins the layer
        auto order = [&] {
            std::string o;
            for (CSprite* p : layer->GetSprites()) o += (char)('a' + (p - s));
            return o;
        };
        EXPECT_EQ(0, layer->MoveSprite(nullptr, &s[0])) << "not created";
        ASSERT_EQ(1, layer->Create(2, kW, kH, 1));
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(1, layer->AddSprite(nullptr, &s[i]));
        struct { int before, sprite, result; const char* order; } moves[] = {
            {-1, 0, 1, "bca"},   // null before: frontmost
            {1, 0, 1, "abc"},    // just behind before
            {0, 0, 0, "abc"},    // behind itself
            {-1, 3, 0, "abc"},   // not in the layer
            {3, 0, 0, "abc"},    // before not in the layer
            {2, 1, 1, "abc"},    // already there
            {0, 2, 1, "cab"},
        };
        for (const auto& m : moves) {
            EXPECT_EQ(m.result, layer->MoveSprite(m.before < 0 ? nullptr : &s[m.before], &s[m.sprite]));
            EXPECT_EQ(m.order, order());
        }
        EXPECT_EQ(&s[1], layer->RemoveSprite(&s[0]));   // the one that followed it
        EXPECT_EQ(nullptr, layer->RemoveSprite(&s[1]));   // frontmost
        EXPECT_EQ(nullptr, layer->RemoveSprite(&s[3]));   // not there
        EXPECT_EQ("c", order());
        layer->Release();
        EXPECT_EQ(0, layer->GetSpriteCount());
        EXPECT_EQ(nullptr, layer->GetSurface());
        EXPECT_EQ(0, layer->m_bCreated);
        CDirtyRectList dirty;
        EXPECT_EQ(0, layer->Update(&dirty)) << "released";
    }
}

TEST(Screen3DClear, WritesThePagesOwnFormat)
{
    struct Case { D3DFORMAT format; int bytes; uint32_t expect; };
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, 4, 0xFFFF0000u},
        {D3DFMT_R5G6B5, 2, 0xF800u},
        {D3DFMT_X1R5G5B5, 2, 0xFC00u},
        {D3DFMT_A1R5G5B5, 2, 0xFC00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Three rows of five pixels, pitch 12 bytes beyond the row for the 16-bit formats too.
        std::vector<uint8_t> buf(3 * 32, 0xAB);
        ASSERT_TRUE(screen3d_FillLocked(buf.data(), 32, 5, 3, c.format, 0xFFFF0000u));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                uint32_t v = 0;
                memcpy(&v, &buf[(size_t)y * 32 + x * c.bytes], c.bytes);
                EXPECT_EQ(c.expect, v);
            }
            EXPECT_EQ(0xAB, buf[(size_t)y * 32 + 5 * c.bytes]);   // nothing past the row
        }
    }
    uint8_t b[4] = {1, 2, 3, 4};
    EXPECT_FALSE(screen3d_FillLocked(b, 4, 1, 1, D3DFMT_P8, 0));
    EXPECT_EQ(1, b[0]);
}

TEST_F(DibScene, PresentComposesTheRectangleIntoTheCurrentPage)
{
    CSprite* bg = Sprite("solid.png", 0, 0);
    ASSERT_EQ(1, layer1->AddSprite(nullptr, bg));
    gameState.clearMode = 1;
    Frame();
    EXPECT_EQ(0x0000FF00u, PagePixel(12, 12));
    EXPECT_EQ(0, mainScreen->m_nCurrentPage);
    ASSERT_TRUE(mainScreen->SelectPage(2));
    EXPECT_EQ(2, mainScreen->m_nCurrentPage);   // a page number, as in the 3D screen
    EXPECT_EQ(mainScreen->GetPage(2), mainScreen->GetCurrentPage());
    mainScreen->Clear(2, 0x55555555u);
    mainScreen->GetDirtyList()->Add(0, 0, 4, 4);
    RECT r = rect_Make(8, 8, 16, 16);
    ASSERT_TRUE(mainScreen->Present(&r));
    EXPECT_EQ(0x0000FF00u, PagePixel(12, 12));   // composed inside the rectangle
    EXPECT_EQ(0u, PagePixel(2, 2));              // mode 1 cleared the whole page first
    EXPECT_EQ(0, mainScreen->GetDirtyList()->count);
    EXPECT_FALSE(mainScreen->SelectPage(3));
    EXPECT_EQ(2, mainScreen->m_nCurrentPage);
    EXPECT_EQ(nullptr, mainScreen->GetPage(3));
    EXPECT_FALSE(mainScreen->SetLayer(nullptr));
    EXPECT_TRUE(mainScreen->Update());            // the chain kept its first layer
}

// Object windows on the 2D emulation mode's layers: building from definition files, positions,
// attaching, the registry, the scroll bar and the failures that leave nothing behind.
#include <stdio.h>

#include "graphics/win/ButtonSprite.h"
#include "graphics/win/Sprite.h"
#include "ui/windows/UiFixtures.h"

namespace {

class ObjWnd : public UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        uiPicture("pic.png", 30, 20);
        uiButton("btn", 40, 16);
        uiButton("sb_a", 10, 12);
        uiButton("sb_b", 10, 12);
        uiPicture("sb_track.png", 100, 12);
        uiPicture("sb_vtrack.png", 12, 100);
        uiPicture("sb_thumb.png", 20, 8);
        uiWriteSbd("bar.sbd", 0, 201, 202);
        uiWriteSbd("vbar.sbd", 1, 211, 212);
    }
    CSprite* SpriteOf(int window, int part) { return objwndGetSprite(window, part, 0); }
};

}  // namespace

TEST_F(ObjWnd, OneRecordWindowByItsTableName)
{
    uiWriteWdd("win_popup\\win_popup.wdd", { uiPart(102, 1, 0, 550, 390) });
    EXPECT_STREQ("win_popup", objwndGetName(102));
    EXPECT_EQ(nullptr, objwndGetName(999));
    EXPECT_EQ(0, objwndLoad(nullptr, 999));
    ASSERT_EQ(102, objwndLoad(nullptr, 102));
    CObjWnd* root = objwndGet(102);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(550, root->m_nAbsX);
    EXPECT_EQ(390, root->m_nAbsY);
    int w = 0, h = 0;
    root->GetSize(&w, &h);
    EXPECT_EQ(120, w);
    EXPECT_EQ(90, h);
    objwndDestroy(102);
    EXPECT_EQ(nullptr, objwndGet(102));

    // A file whose root carries another id is no window 102 for the callers that expect one.
    uiWriteWdd("win_popup\\win_popup.wdd", { uiPart(555, 1, 0, 0, 0) });
    EXPECT_EQ(555, objwndLoad(nullptr, 102));
    objwndDestroy(555);
    EXPECT_EQ(nullptr, objwndLoadAs(nullptr, 102));
    EXPECT_TRUE(objwndMap.empty());

    // A root claiming a live window's id, or a window opened twice, leaves the live one alone.
    uiWriteWdd("win_message\\win_message.wdd", { uiPart(100, 1, 0, 0, 0) });
    CObjWnd* message = objwndLoadAs(nullptr, 100);
    ASSERT_NE(nullptr, message);
    uiWriteWdd("win_popup\\win_popup.wdd", { uiPart(100, 1, 0, 0, 0) });
    EXPECT_EQ(nullptr, objwndLoadAs(nullptr, 102));
    EXPECT_EQ(nullptr, objwndLoadAs(nullptr, 100));
    EXPECT_EQ(message, objwndGet(100));
    EXPECT_EQ(1u, objwndMap.size());
    objwndDestroy(100);
}

TEST_F(ObjWnd, TreePositionsFollowOriginsAndMoves)
{
    // root frame (origin 5,6) > frame 2 at (10,20) with origin (1,2) > button 3 at (4,4); picture 4 under the root.
    uiWriteWdd("tree.wdd", { uiPart(500, 1, 0, 100, 50, "", 5, 6), uiPart(2, 1, 500, 10, 20, "", 1, 2),
                             uiPart(3, 3, 2, 4, 4, "btn.png"), uiPart(4, 2, 500, 0, 0, "pic.png") }, 1);
    ASSERT_EQ(500, objwndCreate(nullptr, "tree.wdd"));
    CObjWnd* root = objwndGet(500);
    CSprite* button = SpriteOf(500, 3);
    CSprite* picture = SpriteOf(500, 4);
    ASSERT_TRUE(button && picture);
    EXPECT_EQ(100 + 5 + 10 + 1 + 4, button->m_nX);
    EXPECT_EQ(50 + 6 + 20 + 2 + 4, button->m_nY);
    EXPECT_EQ(105, picture->m_nX);
    EXPECT_EQ(3, static_cast<CButtonSprite*>(button)->m_nButtonId);
    EXPECT_EQ(nullptr, SpriteOf(500, 2));   // a frame has none

    ASSERT_TRUE(root->Attach(layer5, 1));
    EXPECT_EQ(2, layer5->GetSpriteCount());
    EXPECT_TRUE(root->Find(3)->IsAttached());
    root->Move(0, 0);
    EXPECT_EQ(5 + 10 + 1 + 4, button->m_nX);
    EXPECT_EQ(5, picture->m_nX);
    EXPECT_EQ(2, layer5->GetSpriteCount());
    // A child does not take the position: only its absolute one is recomputed.
    root->Find(2)->Move(300, 300);
    EXPECT_EQ(10, root->Find(2)->m_nX);
    EXPECT_EQ(5 + 10 + 1 + 4, button->m_nX);

    EXPECT_TRUE(root->RemoveChild(4));
    EXPECT_FALSE(root->RemoveChild(3));   // not a direct child
    EXPECT_EQ(1, layer5->GetSpriteCount());
    objwndDestroy(500);
    EXPECT_EQ(0, layer5->GetSpriteCount());
}

TEST_F(ObjWnd, BrokenDefinitionsBuildNothing)
{
    struct Case { const char* what; std::vector<WddRecord> parts; } cases[] = {
        { "parent later in the file", { uiPart(600, 1, 0, 0, 0), uiPart(2, 2, 3, 0, 0, "pic.png"), uiPart(3, 1, 600, 0, 0) } },
        { "unknown type", { uiPart(600, 1, 0, 0, 0), uiPart(2, 2, 600, 0, 0, "pic.png"), uiPart(3, 5, 600, 0, 0) } },
        { "root id -1", { uiPart(-1, 1, 0, 0, 0), uiPart(2, 2, -1, 0, 0, "pic.png") } },
        { "missing picture", { uiPart(600, 1, 0, 0, 0), uiPart(2, 2, 600, 0, 0, "none.png") } },
        { "button without mask", { uiPart(600, 1, 0, 0, 0), uiPart(2, 3, 600, 0, 0, "pic.png") } },
        { "missing scroll-bar file", { uiPart(600, 1, 0, 0, 0), uiPart(2, 4, 600, 0, 0, "none.sbd") } },
        { "unknown root type", { uiPart(600, 9, 0, 0, 0) } },
    };
    for (const Case& c : cases) {
        uiWriteWdd("broken.wdd", c.parts);
        EXPECT_EQ(-1, objwndCreate(nullptr, "broken.wdd")) << c.what;
        EXPECT_TRUE(objwndMap.empty()) << c.what;
        EXPECT_EQ(0, layer5->GetSpriteCount()) << c.what;
    }
    EXPECT_EQ(-1, objwndCreate(nullptr, "absent.wdd"));
    Bytes log = fxReadFile("ERRORLOG.TXT");
    std::string text(log.begin(), log.end());
    EXPECT_NE(std::string::npos, text.find("none.png")) << text;
    EXPECT_NE(std::string::npos, text.find("none.sbd")) << text;
}

TEST_F(ObjWnd, RaiseBringsAButtonToTheTopOnlyWhenAttached)
{
    uiWriteWdd("raise.wdd", { uiPart(700, 1, 0, 0, 0), uiPart(1, 3, 700, 0, 0, "btn.png"), uiPart(2, 2, 700, 50, 0, "pic.png") });
    ASSERT_EQ(700, objwndCreate(nullptr, "raise.wdd"));
    CSprite* button = objwndGetSprite(700, 1, 1);   // detached: the layer is not touched
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(0, layer5->GetSpriteCount());
    ASSERT_TRUE(objwndGet(700)->Attach(layer5, 1));
    EXPECT_EQ(0, IndexIn(layer5, button));
    EXPECT_EQ(button, objwndGetSprite(700, 1, 1));
    EXPECT_EQ(1, IndexIn(layer5, button));
    EXPECT_EQ(2, layer5->GetSpriteCount());
    EXPECT_EQ(nullptr, objwndGetButton(700, 2, 0));   // a picture is no button
    EXPECT_EQ(nullptr, objwndGetSprite(701, 1, 0));
    EXPECT_EQ(nullptr, objwndGetSprite(700, 9, 0));
}

TEST_F(ObjWnd, HorizontalScrollBar)
{
    uiWriteWdd("bar.wdd", { uiPart(800, 1, 0, 10, 10, "", 0, 0), uiPart(104, 4, 800, 5, 5, "bar.sbd") });
    ASSERT_EQ(800, objwndCreate(nullptr, "bar.wdd"));
    CObjWndScrollBar* bar = static_cast<CObjWndScrollBar*>(objwndGet(800)->Find(104));
    // Button A at the part, the track after it, button B after the track, the thumb centred across.
    EXPECT_EQ(15, bar->m_pButtonA->m_nX);
    EXPECT_EQ(25, bar->m_pTrack->m_nX);
    EXPECT_EQ(125, bar->m_pButtonB->m_nX);
    EXPECT_EQ(15 + (12 - 8) / 2, bar->m_pThumb->m_nY);
    ASSERT_TRUE(objwndGet(800)->Attach(layer5, 1));
    EXPECT_EQ(3, layer5->GetSpriteCount());   // no thumb while the range is 0
    EXPECT_FALSE(bar->Inc());
    EXPECT_FALSE(bar->Dec());

    objwndSetScrollRange(800, 104, 16);
    EXPECT_EQ(4, layer5->GetSpriteCount());
    EXPECT_EQ(2, IndexIn(layer5, bar->m_pThumb));   // entered before button B
    EXPECT_FLOAT_EQ(80.0f / 16, bar->m_fStep);
    objwndSetScrollRange(800, 104, 15);
    objwndSetScrollPos(800, 104, 20);
    EXPECT_EQ(15, objwndGetScrollPos(800, 104));
    EXPECT_EQ(25 + 80, bar->m_pThumb->m_nX);      // the end of the track
    EXPECT_TRUE(bar->Inc());
    EXPECT_EQ(15, bar->GetPos());
    bar->OnClick(201);
    EXPECT_EQ(14, objwndGetScrollPos(800, 104));
    EXPECT_EQ(3, IndexIn(layer5, bar->m_pThumb));   // stepping puts the thumb last
    EXPECT_EQ(25 + (int)(80.0f / 15 * 14), bar->m_pThumb->m_nX);
    objwndScrollInc(800, 104);
    EXPECT_EQ(15, objwndGetScrollPos(800, 104));

    // Moving the window carries the thumb along at its position.
    objwndGet(800)->Move(110, 10);
    EXPECT_EQ(125 + 80, bar->m_pThumb->m_nX);
    EXPECT_EQ(4, layer5->GetSpriteCount());

    objwndSetScrollRange(800, 104, 0);
    EXPECT_EQ(3, layer5->GetSpriteCount());
    EXPECT_EQ(0, objwndGetScrollPos(800, 104));
    EXPECT_FALSE(bar->Inc());
    EXPECT_EQ(-1, objwndGetScrollPos(800, 999));
    objwndScrollInc(801, 104);   // a missing window: nothing
    objwndDestroy(800);
    EXPECT_EQ(0, layer5->GetSpriteCount());
}

TEST_F(ObjWnd, VerticalScrollBar)
{
    uiWriteWdd("vbar.wdd", { uiPart(810, 4, 0, 40, 60, "vbar.sbd") });
    ASSERT_EQ(810, objwndCreate(nullptr, "vbar.wdd"));
    CObjWndScrollBar* bar = static_cast<CObjWndScrollBar*>(objwndGet(810));
    EXPECT_EQ(60 + 12, bar->m_pTrack->m_nY);
    EXPECT_EQ(60 + 12 + 100, bar->m_pButtonB->m_nY);
    EXPECT_EQ(40 + (12 - 20) / 2, bar->m_pThumb->m_nX);
    bar->SetRange(4);
    bar->SetPos(2);
    EXPECT_EQ(72 + (int)(92.0f / 4 * 2), bar->m_pThumb->m_nY);
    bar->OnClick(212);
    EXPECT_EQ(3, bar->GetPos());
}

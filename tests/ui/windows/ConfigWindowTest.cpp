// The configuration window driven by clicks on its step buttons and radio buttons: where the
// sliders open, what closing stores, the colour sample and the recolouring of read text, and the
// failures that keep it shut.
#include "graphics/win/ButtonSprite.h"
#include "graphics/win/Sprite.h"
#include "script/ScriptDriver.h"
#include "program/Environment.h"
#include "core/win/InputManager.h"
#include "core/win/MsgBox.h"
#include "core/TCBList.h"
#include "ui/ConfigSliders.h"
#include "ui/win/ConfigWindow.h"
#include "ui/win/Popup.h"
#include "ui/TextBox.h"
#include "ui/windows/UiFixtures.h"

namespace {

// Slider part p is a horizontal bar at (100, y): its back button at x 100, forward at x 210.
int SliderY(int part) { return 20 * (part - 106) + 40; }
// The step buttons of a slider part: back, forward.
int BackButton(int part) { return part < 114 ? 1117 + 2 * (part - 106) : 1137 + 2 * (part - 114); }
// Radio and close buttons: one every 40 pixels along y = 500.
const int kRadioIds[] = { 1133, 1134, 1135, 1136, 1143, 1144, 1145 };
// The position in kRadioIds decides the place: 1135 is third, so its button begins at 2 * 40 + 5 =
// 85. An id that is not listed gives -1.
int RadioX(int id)
{
    for (int i = 0; i < 7; ++i)
        if (kRadioIds[i] == id)
            return 40 * i + 5;
    return -1;
}

// Builds a whole configuration window from files written at run time: part 105 as the parent,
// sliders 106 to 116 and the seven buttons under it. Tests set the config values first, open the
// window, click, and close it to see what was stored.
class ConfigWindow : public UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        window = uiOpenMainWindow("config test");
        ASSERT_NE(nullptr, window);
        uiButton("sb_a", 10, 12);
        uiButton("sb_b", 10, 12);
        uiPicture("sb_track.png", 100, 12);
        uiPicture("sb_thumb.png", 8, 12);
        uiButton("cb", 30, 20);
        std::vector<WddRecord> parts = { uiPart(105, 1, 0, 0, 0) };
        for (int part = 106; part <= 116; ++part) {
            std::string sbd = "cfg" + std::to_string(part) + ".sbd";
            // Each slider gets its own file because its two step buttons need ids of their own.
            // Part 113 uses 1131 and 1132, and part 114 goes on at 1137, which leaves 1133 to 1136
            // to the radio buttons.
            uiWriteSbd(sbd, 0, BackButton(part), BackButton(part) + 1);
            parts.push_back(uiPart(part, 4, 105, 100, SliderY(part), sbd.c_str()));
        }
        for (int id : kRadioIds)
            parts.push_back(uiPart(id, 3, 105, RadioX(id), 500, "cb.png"));
        uiWriteWdd("win_config\\win_config.wdd", parts);
        uiPicture("win_config\\FONT.png", 64, 32);
        tcbList.Clear();
        // Every test starts from the default settings in message mode with the script running, so
        // opening has something to switch off and closing something to give back.
        ConfigDefault();
        gameState.mode = GAMEMODE_MESSAGE;
        scriptDriver.m_bRun = 1;
        msgboxClearAnswers();
    }
    void TearDown() override
    {
        // Cleanup comes first, while the main window and the scene still exist, because a test
        // that fails an ASSERT returns with the configuration window open.
        winConfigCleanup();
        tcbList.Clear();
        uiCloseMainWindow(window);
        scriptDriver.m_bRun = 0;
        UiScene::TearDown();
    }
    // Plays one frame: the button goes down, the tasks run once, and the input is cleared so that
    // the same press is not seen again in the next frame.
    void ClickAt(int x, int y)
    {
        ASSERT_TRUE(inputManager->SetMousePos(x, y));
        inputManager->LButtonDown();
        tcbList.Exec();
        inputManager->ClearAll();
    }
    // The step buttons are 10 pixels wide, at x 100 and 210, so 105 and 215 hit their middles. For
    // part 108 the click lands at y = 80 + 5.
    void Step(int part, bool forward) { ClickAt(forward ? 215 : 105, SliderY(part) + 5); }
    void Press(int id) { ClickAt(RadioX(id) + 10, 510); }
    // Gives -1 when the window or the button is missing. In these tests 2 is a selected radio
    // button and 0 one that is not.
    int State(int id)
    {
        CButtonSprite* b = objwndGetButton(CFGWND_ID, id, 0);
        return b ? b->GetState() : -1;
    }
    HWND window = nullptr;
};

}  // namespace

TEST_F(ConfigWindow, OpensAtTheSettingsAndClosesAsTheSlidersStand)
{
    config.NormalTextSpeed = 3;
    // Parts 108, 109 and 110 show red, green and blue. 128 lies between the levels 102 and 153 and
    // opens at position 1, 255 at position 4 and 51 at position 0.
    config.RgbTextLook = 128 | 255 << 8 | 51 << 16;
    config.AutoChangeSpeed = 2500;
    config.VolumeVOICE = 70;
    config.VolumeBGM = 126;
    config.VolumeSE = 127;
    config.SkipNoLook = 1;
    config.SkipSelectAfter = 0;
    config.Limitter = 1;
    ASSERT_TRUE(winConfigInitialize());
    EXPECT_EQ(GAMEMODE_CONFIG, gameState.mode);
    EXPECT_EQ(0, scriptDriver.m_bRun);
    EXPECT_EQ(3, objwndGetScrollPos(CFGWND_ID, 106));
    EXPECT_EQ(1, objwndGetScrollPos(CFGWND_ID, 108));
    EXPECT_EQ(4, objwndGetScrollPos(CFGWND_ID, 109));
    EXPECT_EQ(0, objwndGetScrollPos(CFGWND_ID, 110));
    EXPECT_EQ(2, objwndGetScrollPos(CFGWND_ID, 113));
    EXPECT_EQ(5, objwndGetScrollPos(CFGWND_ID, 114));
    EXPECT_EQ(9, objwndGetScrollPos(CFGWND_ID, 115));
    EXPECT_EQ(9, objwndGetScrollPos(CFGWND_ID, 116));
    EXPECT_EQ(2, State(1133));
    EXPECT_EQ(0, State(1134));
    EXPECT_EQ(0, State(1135));
    EXPECT_EQ(2, State(1136));
    EXPECT_EQ(2, State(1143));
    ASSERT_NE(nullptr, configSample);
    EXPECT_EQ(CFGWND_SAMPLE_X, configSample->m_nX);
    EXPECT_EQ(CFGWND_SAMPLE_Y, configSample->m_nY);

    inputManager->RButtonDown();   // closing always applies
    tcbList.Exec();
    EXPECT_EQ(nullptr, objwndGet(CFGWND_ID));
    EXPECT_EQ(nullptr, configSample);
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    EXPECT_EQ(1, scriptDriver.m_bRun);
    EXPECT_EQ(3, config.NormalTextSpeed);
    // Closing writes the value of each slider's position, even for sliders nobody touched. Values
    // between two positions therefore change: red 128 becomes 102, the delay 2500 becomes 2000 and
    // the volume 126 becomes 127.
    EXPECT_EQ(102 | 255 << 8 | 51 << 16, config.RgbTextLook);
    EXPECT_EQ(2000, config.AutoChangeSpeed);
    EXPECT_EQ(70, config.VolumeVOICE);
    EXPECT_EQ(127, config.VolumeBGM);
    EXPECT_EQ(127, config.VolumeSE);
    EXPECT_EQ(1, config.SkipNoLook);
    EXPECT_EQ(0, config.SkipSelectAfter);
    EXPECT_EQ(1, config.Limitter);
}

// Every step button moves its own slider by one and nothing else; every radio button selects.
TEST_F(ConfigWindow, EveryControlMovesItsOwnSetting)
{
    // Taken right after SetUp, so it holds the defaults. Each round starts from the defaults again
    // and may differ from this copy in one setting only.
    ConfigValues start = config;
    for (int part = 106; part <= 116; ++part) {
        for (bool forward : { true, false }) {
            SCOPED_TRACE(std::to_string(part) + (forward ? " forward" : " back"));
            ConfigDefault();
            ASSERT_TRUE(winConfigInitialize());
            const ConfigSlider* slider = nullptr;
            for (const ConfigSlider& s : kConfigSliders)
                if (s.part == part)
                    slider = &s;
            int p = objwndGetScrollPos(CFGWND_ID, part);
            // At either end of its range a slider stays where it is, so the expected position is
            // held between 0 and cfgRange.
            int expected = forward ? (p < cfgRange(slider->kind) ? p + 1 : p) : (p > 0 ? p - 1 : 0);
            Step(part, forward);
            EXPECT_EQ(expected, objwndGetScrollPos(CFGWND_ID, part));
            Press(CFGWND_CLOSE);
            EXPECT_EQ(nullptr, objwndGet(CFGWND_ID));
            ConfigValues want = start;
            cfgStore(*slider, expected, &want);
            // Comparing the whole structure catches a slider that writes into a neighbour's
            // setting. It also requires that every default lies exactly on a slider position,
            // since closing would otherwise round it and the comparison would fail.
            EXPECT_EQ(0, memcmp(&want, &config, sizeof want));
        }
    }
    // The pointers lead into the live config, so after closing they read what the window stored.
    struct Radio {
        int id;
        int32_t* setting;
        int32_t value;
    } radios[] = {
        { 1133, &config.SkipNoLook, 1 }, { 1134, &config.SkipNoLook, 0 },
        { 1135, &config.SkipSelectAfter, 1 }, { 1136, &config.SkipSelectAfter, 0 },
        { 1143, &config.Limitter, 1 }, { 1144, &config.Limitter, 0 },
    };
    for (const Radio& r : radios) {
        // The setting starts at the opposite value, so the other button of the pair is selected at
        // opening and the press has to change something.
        ConfigDefault();
        *r.setting = !r.value;
        ASSERT_TRUE(winConfigInitialize());
        Press(r.id);
        EXPECT_EQ(2, State(r.id)) << r.id;
        Press(r.id);   // pressing it again keeps it selected
        EXPECT_EQ(2, State(r.id)) << r.id;
        Press(CFGWND_CLOSE);
        EXPECT_EQ(r.value, *r.setting) << r.id;
    }
}

TEST_F(ConfigWindow, NewReadColourRecoloursOnlyReadText)
{
    // All three colour bytes sit at the lowest level. One step on part 108 raises red alone, from
    // 51 to 102, and the preview shows it before anything is stored.
    config.RgbTextLook = 51 | 51 << 8 | 51 << 16;
    msgTextBox.SetTextColor(config.RgbTextLook);   // read text
    nameTextBox.SetTextColor(TEXTBOX_WHITE);        // unread
    ASSERT_TRUE(winConfigInitialize());
    Step(108, true);
    EXPECT_EQ(102 | 51 << 8 | 51 << 16, winConfigPreviewColor());
    Press(CFGWND_CLOSE);
    // The message box had the old read colour and follows to the new one; the white name box
    // counts as unread and must keep its colour.
    EXPECT_EQ((uint32_t)(102 | 51 << 8 | 51 << 16), msgTextBox.GetTextColor());
    EXPECT_EQ((uint32_t)TEXTBOX_WHITE, nameTextBox.GetTextColor());
    // Puts the white back, so that the read colour does not outlast this test.
    msgTextBox.SetTextColor(TEXTBOX_WHITE);
}

TEST_F(ConfigWindow, StaysShutWhenItCannotOpen)
{
    gameState.transition = 1;
    EXPECT_FALSE(winConfigInitialize());   // unlike the other windows: the opener shows its box
    // The transition has to be over before the second attempt, so that the missing picture is what
    // stops the window.
    gameState.transition = 0;
    DeleteFileA("Data\\win_config\\FONT.png");
    EXPECT_FALSE(winConfigInitialize());
    // A failed opening has to leave nothing behind: no window, no sample sprite, nothing on the
    // layer, and the mode as it was. The next SetUp writes the deleted picture again.
    EXPECT_EQ(nullptr, objwndGet(CFGWND_ID));
    EXPECT_EQ(nullptr, configSample);
    EXPECT_EQ(0, layer5->GetSpriteCount());
    EXPECT_EQ(GAMEMODE_MESSAGE, gameState.mode);
    // The pop-up menu's configuration button reaches this window.
    EXPECT_EQ(&winConfigInitialize, popupOpenConfig);
}

TEST_F(ConfigWindow, SampleSurvivesASmallPicture)
{
    // Replaces the 64 x 32 picture from SetUp. The window must still open, take a step on a colour
    // slider and close, releasing the sample.
    uiPicture("win_config\\FONT.png", 20, 10);   // smaller than the two glyph cells
    ASSERT_TRUE(winConfigInitialize());
    Step(110, true);
    Press(CFGWND_CLOSE);
    EXPECT_EQ(nullptr, configSample);
}

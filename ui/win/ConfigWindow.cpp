/*
 * Runs the configuration window from opening to closing. Opening loads the window tree and a
 * sample sprite, copies the settings into sliders and radio buttons, and registers winConfigProc
 * as the callback. Clicks then move sliders or switch radio pairs, and closing reads these
 * controls back into config before the window is destroyed. The sample sprite is not part of the
 * window tree, so it is deleted separately. The colour kept from the opening decides on closing
 * whether texts on the screen have to be recoloured.
 */
#include "ui/win/ConfigWindow.h"

#include <new>

#include "graphics/win/ButtonSprite.h"
#include "graphics/win/Layer.h"
#include "graphics/win/Screen.h"
#include "graphics/win/Sprite.h"
#include "graphics/win/Surface.h"
#include "core/GameArchives.h"
#include "core/GameState.h"
#include "core/win/InputManager.h"
#include "core/Settings.h"
#include "sound/SoundBuffers.h"
#include "sound/SoundDriver.h"
#include "sound/SoundVolume.h"
#include "ui/BitmapFont.h"
#include "ui/ConfigSliders.h"
#include "ui/win/ObjWnd.h"
#include "ui/win/Popup.h"
#include "ui/win/SysWindow.h"
#include "ui/TextBox.h"

// Created by winConfigInitialize and deleted by DeleteSample, which sets it back to null.
CSprite* configSample = nullptr;

// The pop-up menu's configuration button opens this window.
[[maybe_unused]] static const bool configInstalled = (popupOpenConfig = winConfigInitialize, true);

namespace {

// A button in state 2 is the chosen one of its pair. The sample is 60 by 30 pixels, with one glyph
// in each half of 30.
enum { kPressedState = 2, kChannels = 8, kSampleW = 60, kSampleH = 30, kSecondGlyphX = 30 };
enum : uint16_t { kGlyphA = 0x82A0, kGlyphFullA = 0x8260 };   // "あ" and "Ａ"

const char kSamplePicture[] = "win_config\\FONT.png";
const char kLineRegist[] = "ＴＣＢレジスト：winConfigInitialize( )\n";

SysWindowState configState;
int32_t colourAtOpening;

struct RadioPair {
    int on, off;
    int32_t* setting;
};

// SetUpRadios reads and winConfigApply writes config through these pointers. A further pair needs
// ids that StepButton does not claim, because OnClick asks StepButton first.
const RadioPair kRadios[] = {
    { CFGWND_SKIPNOLOOK_ON, CFGWND_SKIPNOLOOK_OFF, &config.SkipNoLook },
    { CFGWND_SKIPSELECT_ON, CFGWND_SKIPSELECT_OFF, &config.SkipSelectAfter },
    { CFGWND_LIMITER_ON, CFGWND_LIMITER_OFF, &config.Limitter },
};

// What a step button does: its slider, the direction, and what follows the step.
enum Follow { FOLLOW_NONE, FOLLOW_COLOUR, FOLLOW_VOICE, FOLLOW_MUSIC, FOLLOW_EFFECTS };

// Buttons 1117 to 1132 step sliders 106 to 113, 1137 to 1142 sliders 114 to 116; back first.
bool StepButton(int id, int* slider, bool* forward)
{
    // Each slider has two ids: half the offset gives the slider, the remainder the direction.
    // Button 1122 has offset 5, so index 2 (slider 108) and remainder 1, forward. Button 1139 has
    // offset 2 in the second run, so index 8 + 1 = 9 (slider 115) and remainder 0, back.
    int index;
    if (id >= CFGWND_STEP_FIRST && id < CFGWND_SKIPNOLOOK_ON)
        index = (id - CFGWND_STEP_FIRST) / 2;
    else if (id >= 1137 && id <= 1142)
        index = 8 + (id - 1137) / 2;
    else
        return false;
    *slider = CFGSLIDER_FIRST + index;
    *forward = ((id - (index < 8 ? CFGWND_STEP_FIRST : 1137)) % 2) == 1;
    return true;
}

// Sliders 108 to 110 are the red, green and blue that winConfigPreviewColor reads. The others not
// listed have no preview and are just stored on closing.
Follow FollowOf(int slider)
{
    switch (slider) {
    case 108:
    case 109:
    case 110: return FOLLOW_COLOUR;
    case 114: return FOLLOW_VOICE;
    case 115: return FOLLOW_MUSIC;
    case 116: return FOLLOW_EFFECTS;
    }
    return FOLLOW_NONE;
}

// Gives -1 when the window or slider is missing; a real position is never negative, because SetPos
// clamps it.
int PositionOf(int part)
{
    return objwndGetScrollPos(CFGWND_ID, part);
}

// The sprite leaves layer 5 before it is deleted, so the layer does not keep a pointer to it.
// Without a sample this does nothing, so the shutdown can call it after a normal close.
void DeleteSample()
{
    if (!configSample)
        return;
    if (layer5)
        layer5->RemoveSprite(configSample);
    delete configSample;
    configSample = nullptr;
}

void DestroyWindow105()
{
    if (CObjWnd* root = objwndGet(CFGWND_ID))
        root->Attach(layer5, 0);
    objwndDestroy(CFGWND_ID);
}

void SetUpSliders()
{
    for (const ConfigSlider& s : kConfigSliders) {
        // The range has to come first: SetPos clamps to the current range, which is 0 in a newly
        // loaded bar, and would turn any position into 0.
        objwndSetScrollRange(CFGWND_ID, s.part, cfgRange(s.kind));
        objwndSetScrollPos(CFGWND_ID, s.part, cfgPositionOf(s.kind, cfgSliderValue(s, config)));
    }
}

void SetUpRadios()
{
    for (const RadioPair& r : kRadios) {
        // Any value but 0 selects the on button; winConfigApply later writes back 0 or 1.
        if (*r.setting)
            winConfigSelectRadio(r.on, r.off);
        else
            winConfigSelectRadio(r.off, r.on);
    }
}

// The sample's picture cleared where the two glyphs go, kept within the picture.
void ClearSample(CSurface* picture)
{
    int w = 0, h = 0;
    picture->GetSize(&w, &h);
    // The smaller size counts in each direction: a picture of 50 by 40 is cleared over 50 by 30.
    RECT area = { 0, 0, w < kSampleW ? w : kSampleW, h < kSampleH ? h : kSampleH };
    if (area.right > 0 && area.bottom > 0)
        picture->Fill(0, &area);
}

// Read text already drawn in the colour of the opening takes the new colour.
void Recolour(CTextBox* box)
{
    if (box->GetTextColor() == (uint32_t)colourAtOpening)
        box->SetTextColor((uint32_t)RgbTextLook);
}

void RecolourShownTexts()
{
    Recolour(&nameTextBox);
    Recolour(&msgTextBox);
    int n = gameState.choices;
    for (int i = 0; i < n && i < CHOICE_TEXTBOX_COUNT; ++i)
        Recolour(&choiceTextBox[i]);
    // Layer 4 is wiped first, since glyphs in the old colour would otherwise remain;
    // MsgWindowRedraw then draws the texts again.
    if (layer4 && layer4->GetSurface())
        layer4->GetSurface()->Fill(0, nullptr);
    MsgWindowRedraw();
}

void OnClick(int hit, int* state)
{
    int slider = 0;
    bool forward = false;
    if (StepButton(hit, &slider, &forward)) {
        if (forward)
            objwndScrollInc(CFGWND_ID, slider);
        else
            objwndScrollDec(CFGWND_ID, slider);
        // The slider has already moved, so the preview reads its new position.
        switch (FollowOf(slider)) {
        case FOLLOW_COLOUR:  winConfigPreviewColor(); break;
        case FOLLOW_VOICE:   winConfigPreviewVolume(1); break;
        case FOLLOW_MUSIC:   winConfigPreviewVolume(2); break;
        case FOLLOW_EFFECTS: winConfigPreviewVolume(3); break;
        default: break;
        }
        return;
    }
    for (const RadioPair& r : kRadios) {
        if (hit == r.on)
            winConfigSelectRadio(r.on, r.off);
        else if (hit == r.off)
            winConfigSelectRadio(r.off, r.on);
    }
    if (hit == CFGWND_CLOSE) {
        winConfigTerminate();
        *state = TCB_ENDED;
    }
}

// The master volume from its slider; false when the slider is missing.
bool VolumeFromSlider(int part, int32_t* volume)
{
    // A missing slider leaves the output untouched, and the caller then keeps its master volume.
    int p = PositionOf(part);
    if (p < 0)
        return false;
    *volume = cfgValueAt(CFGKIND_VOLUME, p);
    return true;
}

}  // namespace

// Locks the chosen button in its pressed state and releases the other. If either button is
// missing, or the chosen one is already pressed, neither is changed.
void winConfigSelectRadio(int selected, int other)
{
    CButtonSprite* a = objwndGetButton(CFGWND_ID, selected, 0);
    CButtonSprite* b = objwndGetButton(CFGWND_ID, other, 0);
    if (!a || !b || a->GetState() == kPressedState)
        return;
    a->SetLock(1, kPressedState);
    b->SetLock(0, 0);
}

// Returns the colour the three sliders stand for, even when there is no sample to draw it on.
int32_t winConfigPreviewColor()
{
    int r = PositionOf(108), g = PositionOf(109), b = PositionOf(110);
    int32_t colour = cfgColour(r, g, b);
    if (!configSample || !layer5 || !configSample->m_pImage)
        return colour;
    CSurface* picture = configSample->m_pImage;
    ClearSample(picture);
    // The sprite is off the layer while its glyphs are drawn and then enters again, as a moved
    // sprite does, so that the layer takes in the change.
    layer5->RemoveSprite(configSample);
    // Red is in the low byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
    int red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    msgFont.DrawGlyph(picture, 0, 0, kGlyphA, red, green, blue, 0, 0, 0);
    msgFont.DrawGlyph(picture, kSecondGlyphX, 0, kGlyphFullA, red, green, blue, 0, 0, 0);
    layer5->AddSprite(nullptr, configSample);
    return colour;
}

// The driver receives the master volume scaled with the channel's own, so moving the slider does
// not overwrite what a channel was set to. Any other number does nothing.
void winConfigPreviewVolume(int which)
{
    int32_t volume = 0;
    if (which == 1) {
        if (!VolumeFromSlider(114, &volume))
            return;
        VolumeVOICE = volume;
        sndVoiceSetVolume(sndvolScale(VolumeVOICE, voicebuf_GetVolume()));
    } else if (which == 2) {
        if (!VolumeFromSlider(115, &volume))
            return;
        VolumeBGM = volume;
        for (int ch = 0; ch < kChannels; ++ch)   // a channel that fades keeps its course
            if (bgmbuf_GetFadeMode(ch) == 0)
                sndStreamSetVolume(ch, sndvolScale(VolumeBGM, bgmbuf_GetVolume(ch)));
    } else if (which == 3) {
        if (!VolumeFromSlider(116, &volume))
            return;
        VolumeSE = volume;
        for (int ch = 0; ch < kChannels; ++ch)
            if (sebuf_GetFadeMode(ch) == 0)
                sndSESetVolume(ch, sndvolScale(VolumeSE, sebuf_GetVolume(ch)));
    }
}

// Needs the window to exist still. A missing slider or button leaves its setting as it was.
void winConfigApply()
{
    for (const ConfigSlider& s : kConfigSliders) {
        int p = PositionOf(s.part);
        if (p >= 0)
            cfgStore(s, p, &config);
    }
    for (const RadioPair& r : kRadios)
        if (CButtonSprite* on = objwndGetButton(CFGWND_ID, r.on, 0))
            *r.setting = on->GetState() == kPressedState;
    SetSoundLimiter(Limitter);
}

// Whatever was built before a failing step is taken down again, so a false result leaves neither
// window nor sample behind.
bool winConfigInitialize()
{
    if (syswinTransitionBlocked())
        return false;
    CObjWnd* root = objwndLoadAs(grpArchive, CFGWND_ID);
    if (!root)
        return false;
    configSample = new (std::nothrow) CSprite;
    if (!configSample || !configSample->Load(grpArchive, kSamplePicture)) {
        delete configSample;
        configSample = nullptr;
        // The window is not on layer 5 yet, so it needs no detaching here.
        objwndDestroy(CFGWND_ID);
        return false;
    }
    configSample->SetPosition(CFGWND_SAMPLE_X, CFGWND_SAMPLE_Y);
    root->Attach(layer5, 1);
    SetUpSliders();
    SetUpRadios();
    // Needs the sliders set, since the colour is computed from their positions; this call also
    // draws the first sample.
    colourAtOpening = winConfigPreviewColor();
    if (!syswinBegin(&configState, winConfigProc, kLineRegist)) {
        DeleteSample();
        DestroyWindow105();
        return false;
    }
    syswinEnter(&configState, GAMEMODE_CONFIG);
    return true;
}

void winConfigTerminate()
{
    // Has to come before DestroyWindow105, because the new values are read from the window's own
    // controls.
    winConfigApply();
    DeleteSample();
    DestroyWindow105();
    syswinResume(&configState);
    if (RgbTextLook != colourAtOpening)
        RecolourShownTexts();
    syswinLeave(&configState);
}

// The right button closes the window and stores the settings just as the close button does; it is
// tested first, so it wins when both are pressed.
int winConfigProc(int, int* state, void*)
{
    if (!inputManager)
        return 1;
    if (inputManager->CheckKey(VK_RBUTTON)) {
        inputManager->ClearAll();
        winConfigTerminate();
        *state = TCB_ENDED;
    } else if (inputManager->CheckKey(VK_LBUTTON)) {
        inputManager->ClearAll();
        OnClick(layer5 ? layer5->GetHitId() : 0, state);
    }
    return 1;
}

void winConfigCleanup()
{
    DeleteSample();
}

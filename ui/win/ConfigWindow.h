// The configuration window (window 105 on layer 5): eleven sliders stepped by buttons and three
// radio pairs over the CONFIG settings, and a sample of the read-text colour. Volumes are heard
// at once; everything is stored when the window closes (there is no cancel).
#pragma once

#include <stdint.h>

class CSprite;

enum {
    CFGWND_ID = 105,
    CFGWND_STEP_FIRST = 1117,   // 1117 to 1132 and 1137 to 1142: back / forward of the sliders
    CFGWND_SKIPNOLOOK_ON = 1133,
    CFGWND_SKIPNOLOOK_OFF = 1134,
    CFGWND_SKIPSELECT_ON = 1135,
    CFGWND_SKIPSELECT_OFF = 1136,
    CFGWND_LIMITER_ON = 1143,
    CFGWND_LIMITER_OFF = 1144,
    CFGWND_CLOSE = 1145,
    CFGWND_SAMPLE_X = 141,
    CFGWND_SAMPLE_Y = 323,
};

// The sample picture while the window is open (the shutdown deletes one left behind).
extern CSprite* configSample;

bool winConfigInitialize();
void winConfigTerminate();
int winConfigProc(int id, int* state, void* param);
void winConfigApply();
void winConfigSelectRadio(int selected, int other);
// 1 voice, 2 music, 3 sound effects.
void winConfigPreviewVolume(int which);
int32_t winConfigPreviewColor();
// The shutdown's first step: the sample picture of a window still open.
void winConfigCleanup();

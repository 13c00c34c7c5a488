// The sound driver as the lip sync's voice: sndVoiceIsPlaying and sndVoiceGetLevel. The set-up
// installs it with anim_SetVoiceSource. Windows only (it lives beside the driver).
#pragma once

#include "graphics/FrameAnimator.h"

CVoiceLevelSource* sndVoiceLevelSource();

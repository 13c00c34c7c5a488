// The conversion stages of the sound sources through the Audio Compression Manager: any
// installed codec (Ogg Vorbis through vorbis.acm) and the ACM's own PCM converter. Windows only.
#pragma once

#include "sound/MpaSource.h"
#include "sound/WavSource.h"

// The ACM as a codec for wavsrcInit and mp3srcInit.
const SndCodec* acmsrcCodec();

// wavsrcInit and mp3srcInit with the ACM's stages: the sources the driver opens.
int acmsrcInitWav(WavSource* src);
int acmsrcInitMpa(MpaSource* src);

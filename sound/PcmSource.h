// A sound source: one sound file turned into PCM in the output format (44100 Hz, 16 bits,
// stereo), piece by piece, through a table of operations. The base here does the buffering, the
// output length limit and the loop restarts around one operation, Decode, that a derived source
// (WAV, MPEG) supplies. Derived sources put the base first in their record.
//
// Contract of the operations (each takes the source first; results are SNDSRC_*):
//   Close()        release, close the input, state closed. Always 0.
//   FillSilence(destination, bytes, bits per sample)  0x80 bytes for 8 bits, else zeros. 0.
//   Decode(destination, size, out consumed, out produced)  one step of at most size output bytes.
//   Open(data or file name, size)  open the input and prepare: state initialised -> open.
//   Release()      free what Open made: open -> initialised.
//   Read(destination, size, out consumed, out produced)  serve up to size output bytes; at the
//                  end of the data the rest is silence and the result SNDSRC_END.
//   GetLength()    the output length in bytes, 0 when unknown.
//   RestartLoop()  go back to the loop start: the next bytes served begin there.
//   NoteLoop(input position, produced)  remember the step that holds the loop start; 1 when it did.
// The driver sets loopStart and lengthLimit after Open. A source has no lock: its owner's holds.
// Makes no platform call.
#pragma once

#include "sound/RiffWave.h"
#include "sound/SoundInput.h"

#include <stdint.h>

enum {
    SNDSRC_OK = 0,
    SNDSRC_WRONG_STATE = 2,
    SNDSRC_NO_MEMORY = 3,
    SNDSRC_END = 4,
    SNDSRC_OPEN_FAILED = 6,
    SNDSRC_READ_FAILED = 7,
    SNDSRC_BAD_FILE = 8,      // a required chunk (WAV) or frame (MPEG) is missing or damaged
    SNDSRC_NO_LOOP = 9,
    SNDSRC_NO_DECODER = 10,   // also the base of codec errors: 10 + n
    SNDSRC_CODEC_ERROR = 10,
};

enum { SNDSRC_CLOSED = 0, SNDSRC_INITIALISED = 1, SNDSRC_OPEN = 2 };

const uint32_t SNDSRC_NO_POSITION = 0xFFFFFFFFu;   // loop fields: none
const uint32_t SNDSRC_BLOCK_MS = 200;              // one driver block

struct SoundSource;

struct SoundSourceOps {
    int (*Close)(SoundSource* src);
    int (*FillSilence)(SoundSource* src, void* destination, uint32_t bytes, int bitsPerSample);
    int (*Decode)(SoundSource* src, void* destination, uint32_t size, uint32_t* consumed, uint32_t* produced);
    int (*Open)(SoundSource* src, const void* data, uint32_t size);
    int (*Release)(SoundSource* src);
    int (*Read)(SoundSource* src, void* destination, uint32_t size, uint32_t* consumed, uint32_t* produced);
    uint32_t (*GetLength)(SoundSource* src);
    int (*RestartLoop)(SoundSource* src);
    int (*NoteLoop)(SoundSource* src, uint32_t inputPosition, uint32_t produced);
};

struct SoundSource {
    int32_t state;                  // SNDSRC_CLOSED, _INITIALISED, _OPEN
    SoundSourceIO* input;           // the table in use: the embedded one (or another source's)
    SoundSourceIO embeddedInput;    // memory input after initialisation
    SndWaveFormat sourceFormat;
    SndWaveFormat outputFormat;
    uint32_t lengthLimit;           // output bytes after which the source ends; 0 = none
    uint32_t bytesProduced;         // output bytes served since Open or the last loop start
    uint8_t* workBuffer;            // one decode step's output
    uint32_t workSize;
    uint32_t workFill;              // bytes the last step put there
    uint32_t workRemaining;         // the last ones of the fill, not yet served
    uint32_t loopStart;             // output byte position; SNDSRC_NO_POSITION none
    uint32_t loopInputPosition;     // input position where the step holding loopStart began
    uint32_t loopRemainder;         // that step's bytes from loopStart to its end
    SoundSourceOps ops;
};

// Memory input, state initialised, the output format, counters and buffer cleared, no loop, the
// base operations. 1, or 0 when the input could not be initialised.
int pcmsrcInit(SoundSource* src);

// The base operations, for derived sources that call them from their own.
int pcmsrcClose(SoundSource* src);
int pcmsrcFillSilence(SoundSource* src, void* destination, uint32_t bytes, int bitsPerSample);
int pcmsrcDecode(SoundSource* src, void* destination, uint32_t size, uint32_t* consumed, uint32_t* produced);
// Allocates a work buffer of workSize bytes (the data argument is not used).
int pcmsrcOpen(SoundSource* src, const void* ignored, uint32_t workSize);
int pcmsrcRelease(SoundSource* src);
int pcmsrcRead(SoundSource* src, void* destination, uint32_t size, uint32_t* consumed, uint32_t* produced);
uint32_t pcmsrcGetLength(SoundSource* src);
int pcmsrcRestartLoop(SoundSource* src);
int pcmsrcNoteLoop(SoundSource* src, uint32_t inputPosition, uint32_t produced);

// The work buffer size for 200 ms of the output format.
uint32_t pcmsrcBlockBytes(const SoundSource* src);

// True when the first 14 bytes (tag, channels, rate, byte rate, block alignment) are equal.
bool sndFormatMatches(const SndWaveFormat* a, const SndWaveFormat* b);

// One line about a damaged sound file in REPORT.log ("サウンド：" + the text + "\n").
void sndsrcReport(const char* format, ...);

// The readable forms of the demo's scene data, one statement a line ('#' starts a comment,
// names hold no blanks, "-" for none). Text is taken byte for byte: give names in Shift-JIS.
//
// Character definition:
//   name <speaker>           body <picture>           eye <picture|->    mouth <picture|->
//   offset <x> <y>           eyepos <x> <y>           mouthpos <x> <y>   eyemode <n>
//   eyeframe <left> <top> <right> <bottom> <ms>       mouthframe ... (in file order)
// Background animation:
//   perframe <n>             move <background picture> <x> <y>   (one entry each, in order)
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// The file's bytes, or false with a message naming the line.
bool scenetextCharacter(const std::string& text, std::vector<uint8_t>* out, std::string* error);
bool scenetextAnimation(const std::string& text, std::vector<uint8_t>* out, std::string* error);

// A RIFF WAVE file of PCM with an "xhdr" chunk before "data" and its samples scrambled with the
// per-file value seed; false with a message when the input has no "fmt " or "data" chunk.
bool scenetextScrambleWave(const std::vector<uint8_t>& wave, uint32_t seed, std::vector<uint8_t>* out,
                           std::string* error);

// The RIFF WAVE file with a "cue " chunk of two points before its "data" chunk, so that the game
// loops the music from frame start to frame end (source sample frames, start < end); an earlier
// "cue " chunk is dropped. False with a message when the input is no RIFF WAVE file with "fmt "
// and "data" or the points are out of order.
bool scenetextLoopWave(const std::vector<uint8_t>& wave, uint32_t start, uint32_t end, std::vector<uint8_t>* out,
                       std::string* error);

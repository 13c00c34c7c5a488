// The scrambling of sound data: every byte of the "data" chunk, in file order, is XORed with one
// byte of a stream from a 32-bit linear congruential generator. The state starts at the file's
// per-file value ("xhdr" word 3) and takes one step per byte:
//     state = state × 1664525 + 1013904223 (mod 2^32); key byte = bits 24..31 of the new state.
// The same operation scrambles and descrambles. Makes no platform call.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
    SND_SCRAMBLE_MULTIPLIER = 1664525u,
    SND_SCRAMBLE_INCREMENT = 1013904223u,
};

// XORs count bytes with the stream and returns the state after them.
inline uint32_t sndScramble(uint8_t* bytes, size_t count, uint32_t state)
{
    for (size_t i = 0; i < count; ++i) {
        state = state * SND_SCRAMBLE_MULTIPLIER + SND_SCRAMBLE_INCREMENT;
        bytes[i] ^= (uint8_t)(state >> 24);
    }
    return state;
}

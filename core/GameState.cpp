/*
 * Resets, repairs and converts the game state record. gameStateToBytes and gameStateFromBytes
 * share swapWords, which undoes itself when applied twice. Neither checks any value; bringing
 * values into range is left to gameStateSanitize.
 */
#include "core/GameState.h"

#include <string.h>

GameState gameState;

void gameStateReset(GameState* state)
{
    memset(state, 0, sizeof(*state));
    state->transitionTime = GAMESTATE_TRANSITION_TIME;
}

// Returns true only if nothing had to be changed. Each check repairs its own field and goes on, so
// one call fixes them all; choices of -3, for example, becomes 0.
bool gameStateSanitize(GameState* state)
{
    bool clean = true;
    if (state->choices < 0 || state->choices > GAMESTATE_MAX_CHOICES) {
        state->choices = state->choices < 0 ? 0 : GAMESTATE_MAX_CHOICES;
        clean = false;
    }
    if (memchr(state->animName, 0, GAMESTATE_NAME_SIZE) == nullptr) {
        state->animName[GAMESTATE_NAME_SIZE - 1] = 0;
        clean = false;
    }
    if (memchr(state->particleImage, 0, GAMESTATE_NAME_SIZE) == nullptr) {
        state->particleImage[GAMESTATE_NAME_SIZE - 1] = 0;
        clean = false;
    }
    // Saves are made from the save window; the movie mode would stop every frame.
    if (state->mode < GAMEMODE_NONE || state->mode > GAMEMODE_SCRIPTWINDOW ||
        state->mode == GAMEMODE_MOVIE) {
        state->mode = GAMEMODE_SAVE;
        clean = false;
    }
    for (size_t i = 0; i < sizeof(state->reserved); ++i) {
        if (state->reserved[i]) {
            // One non-zero byte is enough to clear the whole block.
            memset(state->reserved, 0, sizeof(state->reserved));
            clean = false;
            break;
        }
    }
    return clean;
}

// Each int32 field in turn; the two names and the reserved bytes are copied as they are.
static void swapWords(uint8_t* block)
{
    const uint16_t one = 1;
    if (*reinterpret_cast<const uint8_t*>(&one) == 1)
        return;  // little-endian: the memory image is the file image
    // Byte offsets into the record, end excluded; they must be changed together with the layout of
    // GameState.
    static const struct { size_t from, to; } ranges[] = {
        {0, 60}, {68, 72}, {336, 464},
    };
    for (const auto& r : ranges) {
        for (size_t o = r.from; o < r.to; o += 4) {
            // Bytes 11 22 33 44 become 44 33 22 11.
            uint8_t t0 = block[o], t1 = block[o + 1];
            block[o] = block[o + 3];
            block[o + 1] = block[o + 2];
            block[o + 2] = t1;
            block[o + 3] = t0;
        }
    }
}

void gameStateToBytes(const GameState* state, uint8_t out[GAMESTATE_SIZE])
{
    memcpy(out, state, GAMESTATE_SIZE);
    swapWords(out);
}

void gameStateFromBytes(GameState* state, const uint8_t in[GAMESTATE_SIZE])
{
    uint8_t tmp[GAMESTATE_SIZE];
    // The swap works in place and the input is const, so it needs a copy.
    memcpy(tmp, in, GAMESTATE_SIZE);
    swapWords(tmp);
    memcpy(state, tmp, GAMESTATE_SIZE);
}

// The game state block: the one record of the game's situation that belongs to no single object.
// Save files store it byte for byte, so its layout is a file format (728 bytes, little-endian).
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    GAMESTATE_SIZE = 728,
    GAMESTATE_NAME_SIZE = 264,
    GAMESTATE_MAX_CHOICES = 8,
    GAMESTATE_TRANSITION_TIME = 750,   // ms, after every reset and preparation
};

// Game modes (the mode word).
enum {
    GAMEMODE_NONE = 0,
    GAMEMODE_MESSAGE = 1,
    GAMEMODE_HIDDEN = 2,
    GAMEMODE_CHOICE = 3,
    GAMEMODE_POPUP = 4,
    GAMEMODE_SAVE = 5,
    GAMEMODE_LOAD = 6,
    GAMEMODE_CONFIG = 7,
    GAMEMODE_LOG = 8,
    GAMEMODE_MOVIE = 9,
    GAMEMODE_SCRIPTWINDOW = 10,
};

struct GamePoint {
    int32_t x;
    int32_t y;
};

struct GameState {
    int32_t saveAllowed;        // 0: 1 when the pop-up menu may offer save and load
    int32_t skip;               // 4: skip mode on
    int32_t autoMode;           // 8: auto mode on
    int32_t windowHidden;       // 12: message window hidden (mode 2)
    int32_t transition;         // 16: a screen transition is prepared and not yet drawn
    int32_t lastSyncArg;        // 20: argument of the last SyncDrawScreen
    int32_t mode;               // 24: game mode, GAMEMODE_*
    int32_t wait;               // 28: 0 none, 1 timed wait started, 2 waiting for a click
    int32_t clearMode;          // 32: page clear: 0 black unless a background lies on it, 1 black, 2 white
    int32_t effectState;        // 36: 0 none, 1 captured, 2 effect runs, 3 transition drawn
    int32_t transitionTime;     // 40: length of the next transition in ms
    int32_t effect;             // 44: 0 none, 1 fade, 2 quake, 3 flash
    int32_t effectParam1;       // 48: fade kind, quake direction or flash colour
    int32_t effectParam2;       // 52: fade time, quake amplitude or flash count
    int32_t effectParam3;       // 56: quake time or flash interval
    uint8_t reserved[8];        // 60: always 0
    int32_t choices;            // 68: choices on screen, 0 to 8
    char animName[GAMESTATE_NAME_SIZE];      // 72: running background animation, "" for none
    int32_t animLoop;           // 336: the background animation loops
    int32_t scroll;             // 340: 0 none, 1 scrolling, 2 stopping
    GamePoint bgTarget[4];      // 344: scroll targets of the four backgrounds
    GamePoint charTarget[9];    // 376: scroll targets of the nine characters
    int32_t particleSet;        // 448: particles are set up
    int32_t particleShown;      // 452: particles are shown
    int32_t particleCount;      // 456: particle count after scaling by the Particle setting
    int32_t particleBlend;      // 460: 0 alpha blending, 1 additive
    char particleImage[GAMESTATE_NAME_SIZE]; // 464: picture name of the particles
};

static_assert(sizeof(GameState) == GAMESTATE_SIZE, "GameState is a file record");
static_assert(offsetof(GameState, saveAllowed) == 0, "GameState layout");
static_assert(offsetof(GameState, skip) == 4, "GameState layout");
static_assert(offsetof(GameState, autoMode) == 8, "GameState layout");
static_assert(offsetof(GameState, windowHidden) == 12, "GameState layout");
static_assert(offsetof(GameState, transition) == 16, "GameState layout");
static_assert(offsetof(GameState, lastSyncArg) == 20, "GameState layout");
static_assert(offsetof(GameState, mode) == 24, "GameState layout");
static_assert(offsetof(GameState, wait) == 28, "GameState layout");
static_assert(offsetof(GameState, clearMode) == 32, "GameState layout");
static_assert(offsetof(GameState, effectState) == 36, "GameState layout");
static_assert(offsetof(GameState, transitionTime) == 40, "GameState layout");
static_assert(offsetof(GameState, effect) == 44, "GameState layout");
static_assert(offsetof(GameState, effectParam1) == 48, "GameState layout");
static_assert(offsetof(GameState, effectParam2) == 52, "GameState layout");
static_assert(offsetof(GameState, effectParam3) == 56, "GameState layout");
static_assert(offsetof(GameState, reserved) == 60, "GameState layout");
static_assert(offsetof(GameState, choices) == 68, "GameState layout");
static_assert(offsetof(GameState, animName) == 72, "GameState layout");
static_assert(offsetof(GameState, animLoop) == 336, "GameState layout");
static_assert(offsetof(GameState, scroll) == 340, "GameState layout");
static_assert(offsetof(GameState, bgTarget) == 344, "GameState layout");
static_assert(offsetof(GameState, charTarget) == 376, "GameState layout");
static_assert(offsetof(GameState, particleSet) == 448, "GameState layout");
static_assert(offsetof(GameState, particleShown) == 452, "GameState layout");
static_assert(offsetof(GameState, particleCount) == 456, "GameState layout");
static_assert(offsetof(GameState, particleBlend) == 460, "GameState layout");
static_assert(offsetof(GameState, particleImage) == 464, "GameState layout");

extern GameState gameState;

// All 728 bytes 0, then the transition time 750 (start-up and every game reset).
void gameStateReset(GameState* state);

// Makes a block read from a save file safe to use: choices kept within 0 to 8, both names
// NUL-terminated inside their fields, a mode word outside 0 to 10 (or the movie mode, which would
// stop every frame) taken as the save window's mode, and the reserved bytes zeroed.
// Returns true when the block needed no change.
bool gameStateSanitize(GameState* state);

// The block as little-endian bytes and back (identity on little-endian machines).
void gameStateToBytes(const GameState* state, uint8_t out[GAMESTATE_SIZE]);
void gameStateFromBytes(GameState* state, const uint8_t in[GAMESTATE_SIZE]);

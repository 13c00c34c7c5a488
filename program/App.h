// Set-up and shutdown of the game: InitApp creates every object in a fixed order once the main
// window exists; CleanupApp releases them in a fixed order, writing a REPORT.log line before each
// step. CleanupApp may run twice (after a failed set-up and again from WM_DESTROY): every release
// finds its pointer null the second time.
#pragma once
#include <windows.h>

#include "core/win/GameActions.h"
#include "core/GameArchives.h"

class CArcFile;
class CInputManager;


// Set once the settings program has been started: SYSCONFIG.INI is then its file, and the
// shutdown does not write it again over what that program saves.
extern bool sysConfigHandedOver;

// Wires the program's side of the core's interfaces (the game actions, the display device's
// boxes); the first thing the program does, and what a test of the program does before it runs.
void appWireCore();

bool InitApp();
// The program's side of InitGameBuffers and GameCleanup (core/win/GameActions.h).
bool appInitGameBuffers();
void appGameCleanup();
void CleanupApp();

// The voice, the eight sound effects over SND.ARC and the eight music channels over .\bgm; a
// failure releases what it made.
bool InitSoundBuffers();

// The eight choice buttons of "SELECT.PNG" (button ids 1 to 8) and their text boxes on layer 4;
// false, with what was made kept for the cleanup, when one cannot be had.
bool InitChoiceSprites();
// Takes the choices off their layer and deletes them.
void CleanupChoiceSprites();

CArcFile* OpenGraphicArchive(HWND window, const char* title);
CArcFile* OpenSoundArchive(HWND window, const char* title);
CInputManager* InitInputManager(HWND window, const char* title);

// The settings files, beside each other in the Save folder.
extern const char kSysConfigFile[];
extern const char kConfigFile[];

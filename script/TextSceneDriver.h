// The script driver's side of the text scene script: starting one for the command 0xD1, stepping
// it in place of the machine, and ending it with the driver. The driver keeps the script in
// m_pTextScript and the "RPD2" block of a loaded game in m_pTextBlock until the next start.
#pragma once

#include "script/ScriptDriver.h"
#include "script/TextSceneEngine.h"

// Replaces the driver's text scene script by a new one over its archive, handing it the stored
// resume block, which is then freed.
void tsStartDriverScript(CScriptDriver* driver, const char* entryName, CTextSceneEngine* engine);
// One engine step of the driver's text scene script, TS_RUN_*; a script that has ended is deleted
// (the machine then goes on in the same step). TS_RUN_ENDED also when there is none.
int tsStepDriverScript(CScriptDriver* driver);
// Deletes the driver's text scene script (the driver's Reset).
void tsEndDriverScript(CScriptDriver* driver);
// The command 0xD1: the save-and-load switch from saveAllowed (1 allows), then the start.
void textScriptRun(CScriptDriver* driver, const char* entryName, int saveAllowed,
                   CTextSceneEngine* engine);

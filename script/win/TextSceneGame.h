// The game's engine behind the text scene script: the picture, effect, system and wait routines
// of the script API, the message window's buttons, and the nested frames of the game's message
// loop. Routines this build does not have yet go through tsNotBuilt, which writes one
// error-log line and fails the call, so the line goes on as with any failed routine.
#pragma once

#include <stddef.h>

#include "script/ScriptArchive.h"
#include "script/TextSceneEngine.h"
#include "script/TextScript.h"

// The one engine object of the game.
CTextSceneEngine* tsGameEngine();

// A text scene script over the game's engine (the script driver's start of a script).
CTextScript* tsCreateGameScript(ScrArchive* archive, const char* entryName, const void* resumeBlock,
                                size_t blockSize = TS_RPD2_SIZE);

// The routine is missing from this build: "テキストスクリプト：<routine> は未実装です。" to the
// error log; gives -1 (a task id or a failed flag).
int tsNotBuilt(const char* routine);

class CScriptDriver;
struct YxContext;
// Handler of the command 0xD1 (textScriptRun: a0 $entry of at most 260 bytes, a1 save allowed)
// over the game's engine; always succeeds.
int cmdTextScriptRun(YxContext* machine, int command, int count, CScriptDriver* driver);

// A running text scene script: a Shift-JIS text file of the script archive whose lines are run one
// an engine step instead of the machine, with the define table of "tcharid.h" and the label
// being searched. At most one exists; the script driver creates it for the command that starts
// it, steps it while its run flag is set and deletes it when Run gives 1.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "script/DefineTable.h"
#include "script/ScriptArchive.h"
#include "script/ScriptLineQueue.h"
#include "script/TextSceneEngine.h"

class CTextInterpreter;

enum {
    TS_RUN_GOES_ON = 0,
    TS_RUN_ENDED = 1,
    TS_RUN_NO_INTERPRETER = 2,
};

class CTextScript {
public:
    // resumeBlock (blockSize bytes) is an "RPD2" block or null. Variable 701 becomes 0 when a block
    // is given: the scenario then knows that a text scene script resumes.
    CTextScript(ScrArchive* archive, const char* entryName, const void* resumeBlock,
                CTextSceneEngine* engine, size_t blockSize = TS_RPD2_SIZE);
    virtual ~CTextScript();

    // One engine step: one line, or in jump mode every line up to the label. TS_RUN_*.
    int Run();

    void SetJumpTarget(const char* label);
    bool IsJumpTarget(const char* text) const;
    bool HasJumpTarget() const { return m_bHasTarget; }

    // For the script driver: the message key and the resume block of the running script.
    void GetPosition(char* nameBuf, int len, int32_t* count) const { m_queue.GetPosition(nameBuf, len, count); }
    int SaveState(void* block) const { return m_queue.SaveState(block); }

    CScriptLineQueue& GetQueue() { return m_queue; }
    CDefineTable& GetDefines() { return m_defines; }
    CTextInterpreter* GetInterpreter() { return m_pInterpreter; }
    TsRestoreResult GetRestoreResult() const { return m_restore; }

    void LoadDefines(ScrArchive* archive) { m_defines.Load(archive); }

private:
    CTextInterpreter* m_pInterpreter;
    CScriptLineQueue m_queue;
    std::string m_jumpTarget;
    bool m_bHasTarget;
    CDefineTable m_defines;
    CTextSceneEngine* m_pEngine;
    TsRestoreResult m_restore;
};

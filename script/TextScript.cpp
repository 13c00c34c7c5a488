/*
 * Runs a text scene script by taking lines from the queue and handing each with its tokens to the
 * interpreter. Run stops after one line unless jump mode is on; then it goes on until that mode
 * ends, Execute gives false or the lines run out. A resume block is applied to the queue before
 * the interpreter is made.
 */
#include "script/TextScript.h"

#include "script/TextInterpreter.h"
#include "script/TextSceneUtil.h"
#include "script/YxVm.h"

CTextScript::CTextScript(ScrArchive* archive, const char* entryName, const void* resumeBlock,
                         CTextSceneEngine* engine, size_t blockSize)
    : m_pInterpreter(nullptr), m_bHasTarget(false), m_pEngine(engine),
      m_restore(TS_RESTORE_OTHER_NAME)
{
    m_queue.Load(archive, entryName);
    if (resumeBlock) {
        m_restore = m_queue.Restore(resumeBlock, blockSize);
        yxVar[YX_START_REASON_VAR] = 0;
    }
    if (engine)
        m_pInterpreter = new CTextInterpreter(this, &m_defines, engine, resumeBlock == nullptr);
    LoadDefines(archive);
}

CTextScript::~CTextScript()
{
    delete m_pInterpreter;
}

int CTextScript::Run()
{
    if (!m_pInterpreter)
        return TS_RUN_NO_INTERPRETER;
    for (;;) {
        const char* line = nullptr;
        const CTokenizer* tokens = nullptr;
        if (!m_queue.Step(&line, &tokens))
            return TS_RUN_ENDED;
        // Kept outside the object: a load inside the line may delete this script.
        CTextSceneEngine* engine = m_pEngine;
        if (!m_pInterpreter->Execute(line, *tokens))
            return TS_RUN_GOES_ON;
        // After a reload no member may be touched, so this test stands before m_pInterpreter is
        // used again.
        if (engine->IsReloaded())
            return TS_RUN_GOES_ON;
        if (!m_pInterpreter->IsJumpMode())
            return TS_RUN_GOES_ON;
    }
}

void CTextScript::SetJumpTarget(const char* label)
{
    if (!label) {
        m_jumpTarget.clear();
        m_bHasTarget = false;
        return;
    }
    // The colon is dropped here and in IsJumpTarget, so :start and start match.
    m_jumpTarget = label[0] == ':' ? label + 1 : label;
    m_bHasTarget = true;
}

bool CTextScript::IsJumpTarget(const char* text) const
{
    if (!m_bHasTarget || !text)
        return false;
    if (text[0] == ':')
        ++text;
    return asciiEqualNoCase(m_jumpTarget.c_str(), text);
}

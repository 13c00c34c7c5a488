/*
 * Gives the driver one text scene script at a time: a start ends the previous script first, a step
 * runs the current one and drops it once it has ended.
 */
#include "script/TextSceneDriver.h"

#include <stdlib.h>

#include "script/CmdSystem.h"
#include "script/TextScript.h"

void tsStartDriverScript(CScriptDriver* driver, const char* entryName, CTextSceneEngine* engine)
{
    tsEndDriverScript(driver);
    void* block = driver->m_pTextBlock;
    // The block leaves the driver before use, so it serves one start and no pointer to freed
    // memory stays behind.
    driver->m_pTextBlock = nullptr;
    driver->m_pTextScript = new CTextScript(driver->m_pArchive, entryName, block, engine,
                                            SCRIPT_RPD2_SIZE);
    free(block);
}

int tsStepDriverScript(CScriptDriver* driver)
{
    CTextScript* script = driver->m_pTextScript;
    if (!script)
        return TS_RUN_ENDED;
    const int result = script->Run();
    // A load inside the line has replaced the script: only the driver's member is looked at.
    if (result == TS_RUN_ENDED && driver->m_pTextScript == script) {
        driver->m_pTextScript = nullptr;
        delete script;
    }
    return result;
}

void tsEndDriverScript(CScriptDriver* driver)
{
    CTextScript* script = driver->m_pTextScript;
    // Cleared before the delete, so the driver never holds a script being destroyed; deleting null
    // does nothing.
    driver->m_pTextScript = nullptr;
    delete script;
}

void textScriptRun(CScriptDriver* driver, const char* entryName, int saveAllowed,
                   CTextSceneEngine* engine)
{
    sysSetSaveEnable(saveAllowed == 1 ? 1 : 0);
    tsStartDriverScript(driver, entryName, engine);
}

#include "script/TextSceneEngine.h"

bool CTextSceneTaskEngine::AfterWait(bool waited)
{
    // A wait that failed without WM_QUIT (no pump) leaves the task running; the line goes on.
    if (!waited && m_pfnQuitting && m_pfnQuitting())
        return false;
    return !IsReloaded();
}

bool CTextSceneTaskEngine::WaitTask(int id)
{
    if (id < 0)
        return !IsReloaded();
    return AfterWait(m_pList->Wait(id));
}

bool CTextSceneTaskEngine::PumpStep()
{
    // A wait for an id that names no task is one pump step.
    return AfterWait(m_pList->Wait(0));
}

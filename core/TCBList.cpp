/*
 * Keeps per-frame callbacks in a doubly linked list and runs them from head to tail. Ending a task
 * takes stages: its state becomes TCB_ENDED, a later pass marks the record removed and releases
 * the id, and Sweep unlinks and frees it once no pass is on the stack. Lookups skip removed
 * records, so an id can be reused while its old record is still linked. The serial tells the two
 * apart for waits and snapshots that outlive a task.
 */
#include "core/TCBList.h"

#include <new>
#include <stdlib.h>

CTCBList tcbList;

CTCBList::CTCBList()
    : m_pHead(nullptr), m_pTail(nullptr), m_nSerial(0), m_nPassDepth(0),
      m_pfnPump(nullptr), m_pfnReloaded(nullptr)
{
}

CTCBList::~CTCBList()
{
    // Clear leaves the records linked if a pass is still counted, so Sweep is called here
    // regardless.
    Clear();
    Sweep();
}

void CTCBList::SetHost(TCBPUMPPROC pump, TCBRELOADPROC reloaded)
{
    m_pfnPump = pump;
    m_pfnReloaded = reloaded;
}

int CTCBList::Regist(TCBPROC callback, void* param, int state, int flags, TCBFREEPROC freeParam)
{
    if (!callback)
        return -1;
    // Both steps that can fail come before the record is linked, so a failure leaves the list
    // unchanged and param with the caller.
    int id = m_ids.Acquire();
    if (id < 0)
        return -1;
    TCB* tcb = new (std::nothrow) TCB;
    if (!tcb) {
        m_ids.Release(id);
        return -1;
    }
    tcb->id = id;
    tcb->state = state;
    tcb->flags = flags;
    tcb->param = param;
    tcb->callback = callback;
    tcb->freeParam = freeParam;
    tcb->serial = ++m_nSerial;
    tcb->removed = false;
    tcb->busy = false;
    tcb->prev = m_pTail;
    tcb->next = nullptr;
    if (m_pTail)
        m_pTail->next = tcb;
    else
        m_pHead = tcb;
    // Appending at the tail means a task registered by a callback is reached later in the same
    // pass.
    m_pTail = tcb;
    return id;
}

bool CTCBList::Exec()
{
    ++m_nPassDepth;
    bool ok = true;
    // Records stay linked until the outermost pass ends, so the next pointer taken after a
    // callback is always valid, even when the callback cleared the list or ran nested passes.
    for (TCB* tcb = m_pHead; tcb; tcb = tcb->next) {
        if (tcb->removed)
            continue;
        if (tcb->state == TCB_RUNNING) {
            if (tcb->busy)
                continue;
            tcb->busy = true;
            int result = tcb->callback(tcb->id, &tcb->state, tcb->param);
            tcb->busy = false;
            if (!result) {
                ok = false;
                // The break still goes through the depth count below; returning here would leave
                // the depth raised and put off every later sweep.
                break;
            }
        } else if (tcb->state == TCB_ENDED) {
            // The state is tested before the callback runs, so a task that ends itself stays
            // findable, with its id taken, until the next pass reaches it.
            Retire(tcb);
        }
    }
    if (--m_nPassDepth == 0)
        Sweep();
    return ok;
}

bool CTCBList::Kill(int id)
{
    TCB* tcb = FindTask(id);
    if (!tcb)
        return false;
    // Only the state changes; the record and id stay until a pass retires them, so a callback may
    // kill its own task or another.
    tcb->state = TCB_ENDED;
    return true;
}

bool CTCBList::Wait(int id)
{
    TCB* tcb = FindTask(id);
    // An unknown id still pumps one step and returns the pump's result.
    if (!tcb)
        return m_pfnPump ? m_pfnPump() : false;
    // The serial pins the wait to this task. If it ends and a nested frame gives its id to a new
    // one, the lookup fails and the wait is over.
    const unsigned serial = tcb->serial;
    // Looked up again before every check: nested frames delete ended tasks, and a return to
    // title clears the whole list.
    while ((tcb = FindTask(id, serial)) != nullptr &&
           (tcb->state == TCB_RUNNING || tcb->state == TCB_PAUSED)) {
        if (!m_pfnPump || !m_pfnPump())
            return false;
        if (m_pfnReloaded && m_pfnReloaded())
            return true;
    }
    return true;
}

void CTCBList::Clear()
{
    for (TCB* tcb = m_pHead; tcb; tcb = tcb->next) {
        if (!tcb->removed) {
            tcb->state = TCB_ENDED;
            // Exec skips removed records, so Retire does not release these ids a second time after
            // a new task may have taken them.
            tcb->removed = true;
        }
    }
    m_ids.Clear();
    if (m_nPassDepth == 0)
        Sweep();
}

void CTCBList::GetActiveList(TCBSnapshot* snapshot) const
{
    if (!snapshot)
        return;
    for (TCB* tcb = m_pHead; tcb; tcb = tcb->next) {
        if (tcb->removed || tcb->state == TCB_ENDED || (tcb->flags & TCB_FLAG_NOPAUSE))
            continue;
        snapshot->push_back(TCBSnapshotEntry{tcb->id, tcb->serial});
    }
}

TCB* CTCBList::FindTask(int id) const
{
    for (TCB* tcb = m_pHead; tcb; tcb = tcb->next) {
        if (!tcb->removed && tcb->id == id)
            return tcb;
    }
    return nullptr;
}

TCB* CTCBList::FindTask(int id, unsigned serial) const
{
    TCB* tcb = FindTask(id);
    return tcb && tcb->serial == serial ? tcb : nullptr;
}

int CTCBList::GetCount() const
{
    int count = 0;
    for (TCB* tcb = m_pHead; tcb; tcb = tcb->next) {
        if (!tcb->removed)
            ++count;
    }
    return count;
}

int CTCBList::GetState(int id) const
{
    TCB* tcb = FindTask(id);
    return tcb ? tcb->state : -1;
}

// Takes an ended task out of sight and frees its id; the record itself goes in Sweep.
void CTCBList::Retire(TCB* tcb)
{
    tcb->removed = true;
    m_ids.Release(tcb->id);
    if (m_nPassDepth == 0)
        Sweep();
}

void CTCBList::Unlink(TCB* tcb)
{
    if (tcb->prev)
        tcb->prev->next = tcb->next;
    else
        m_pHead = tcb->next;
    if (tcb->next)
        tcb->next->prev = tcb->prev;
    else
        m_pTail = tcb->prev;
    tcb->prev = tcb->next = nullptr;
}

void CTCBList::Sweep()
{
    TCB* tcb = m_pHead;
    while (tcb) {
        // Unlink clears the links and FreeTask deletes the record, so the next pointer is taken
        // first.
        TCB* next = tcb->next;
        if (tcb->removed) {
            Unlink(tcb);
            FreeTask(tcb);
        }
        tcb = next;
    }
}

void CTCBList::FreeTask(TCB* tcb)
{
    // A null param reaches neither freeParam nor free. Blocks not made with malloc need their own
    // freeParam.
    if (tcb->param) {
        if (tcb->freeParam)
            tcb->freeParam(tcb->param);
        else
            free(tcb->param);
    }
    delete tcb;
}

static void setSnapshotState(CTCBList* list, const TCBSnapshot* snapshot, int state)
{
    if (!list || !snapshot)
        return;
    for (const TCBSnapshotEntry& entry : *snapshot) {
        TCB* tcb = list->FindTask(entry.id, entry.serial);
        // Ended tasks keep their state, so a resume cannot revive one killed while it was paused.
        if (tcb && tcb->state != TCB_ENDED)
            tcb->state = state;
    }
}

void tcbPause(CTCBList* list, const TCBSnapshot* snapshot)
{
    setSnapshotState(list, snapshot, TCB_PAUSED);
}

void tcbResume(CTCBList* list, const TCBSnapshot* snapshot)
{
    setSnapshotState(list, snapshot, TCB_RUNNING);
}

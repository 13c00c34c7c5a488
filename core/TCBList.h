// The callback task list: work that spans frames runs as a callback called once per frame, in
// registration order, until it writes TCB_ENDED into its state. The list owns each task's
// parameter block. System windows pause the live tasks through a snapshot and resume them later.
//
// Exec survives re-entry (a callback may wait, which runs nested frames) and a Clear from inside a
// callback: while a pass runs, ended tasks are only unlinked logically and freed when the
// outermost pass ends, so no pass ever walks a freed record. A callback that waits is not called
// again by the nested passes until it has returned.
#pragma once

#include <vector>

#include "graphics/IdPool.h"

enum {
    TCB_RUNNING = 0,
    TCB_PAUSED = 1,
    TCB_ENDED = 2,
};

enum {
    TCB_FLAG_NOPAUSE = 1,   // left out of snapshots: system windows do not pause it
};

// One frame of a task. Writes TCB_ENDED into *state to end; returns 0 to report an error.
typedef int (*TCBPROC)(int id, int* state, void* param);
// Frees a parameter block; the default is free().
typedef void (*TCBFREEPROC)(void* param);

// For parameter blocks made with new T.
template <class T> void tcbDeleteParam(void* param) { delete static_cast<T*>(param); }

// One step of the game's message loop (runs a nested frame); false when WM_QUIT was taken.
typedef bool (*TCBPUMPPROC)();
// True when a load has replaced the game since the current frame began.
typedef bool (*TCBRELOADPROC)();

struct TCB {
    int id;                 // 1 to 256
    int state;              // TCB_RUNNING, TCB_PAUSED, TCB_ENDED
    int flags;              // TCB_FLAG_*
    void* param;            // owned
    TCBPROC callback;
    TCBFREEPROC freeParam;
    unsigned serial;        // tells a reused id's new task from the old one
    bool removed;           // unlinked from the visible list, waiting to be freed
    bool busy;              // its callback is on the stack: nested passes skip it
    TCB* prev;
    TCB* next;
};

struct TCBSnapshotEntry {
    int id;
    unsigned serial;
};
// The tasks that had not ended and lacked TCB_FLAG_NOPAUSE when it was taken, in list order.
typedef std::vector<TCBSnapshotEntry> TCBSnapshot;

class CTCBList {
public:
    CTCBList();
    ~CTCBList();

    // The new task's id, or -1 when the callback is null, no id is free or memory runs out.
    // On failure the caller keeps the parameter block. param is freed with freeParam (free()
    // when null) once the task is gone.
    int Regist(TCBPROC callback, void* param, int state = TCB_RUNNING, int flags = 0,
               TCBFREEPROC freeParam = nullptr);
    // One pass; false when a callback reported an error (the rest of the pass does not run).
    bool Exec();
    // Ends the task with that id; false when none has it.
    bool Kill(int id);
    // Pumps the message loop until the task has ended or is gone: true; false when the loop took
    // WM_QUIT (or no pump is installed). Returns early, true, when a load replaced the game.
    bool Wait(int id);
    // Ends and frees every task at once and frees all ids.
    void Clear();
    // Appends the tasks that have not ended and lack TCB_FLAG_NOPAUSE, paused ones included.
    void GetActiveList(TCBSnapshot* snapshot) const;

    // The game program installs its message pump and reload flag here.
    void SetHost(TCBPUMPPROC pump, TCBRELOADPROC reloaded);

    // Lookups for the snapshot functions and tests.
    TCB* FindTask(int id) const;
    TCB* FindTask(int id, unsigned serial) const;
    int GetCount() const;           // tasks in the list, ended ones not yet removed included
    int GetState(int id) const;     // the task's state, or -1 when no task has the id

private:
    void Unlink(TCB* tcb);
    void Retire(TCB* tcb);
    void Sweep();
    static void FreeTask(TCB* tcb);

    TCB* m_pHead;
    TCB* m_pTail;
    CIdPool m_ids;
    unsigned m_nSerial;
    int m_nPassDepth;
    TCBPUMPPROC m_pfnPump;
    TCBRELOADPROC m_pfnReloaded;
};

extern CTCBList tcbList;

// Pause / resume the snapshot's tasks that still exist and have not ended. Null arguments: nothing.
void tcbPause(CTCBList* list, const TCBSnapshot* snapshot);
void tcbResume(CTCBList* list, const TCBSnapshot* snapshot);

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <vector>

#include "core/TCBList.h"

namespace {

std::string trace;
int freed;

struct Param {
    char tag;
    int runs;       // callback ends the task after this many frames (0: never)
    int fail;       // callback returns 0 on this run (0: never)
    int seen;
};

void freeParam(void* p)
{
    ++freed;
    delete static_cast<Param*>(p);
}

int taskProc(int, int* state, void* param)
{
    Param* p = static_cast<Param*>(param);
    ++p->seen;
    trace += p->tag;
    if (p->fail && p->seen == p->fail)
        return 0;
    if (p->runs && p->seen >= p->runs)
        *state = TCB_ENDED;
    return 1;
}

// As a registering routine does it: on failure the block stays with the caller, who frees it.
int regist(CTCBList& list, char tag, int runs = 0, int flags = 0, int fail = 0)
{
    Param* p = new Param{tag, runs, fail, 0};
    int id = list.Regist(taskProc, p, TCB_RUNNING, flags, freeParam);
    if (id < 0)
        delete p;
    return id;
}

class TaskList : public ::testing::Test {
protected:
    void SetUp() override
    {
        trace.clear();
        freed = 0;
    }
};

} // namespace

TEST_F(TaskList, RunsInOrderAndRemovesEndedTasksOnTheNextPass)
{
    CTCBList list;
    int a = regist(list, 'a', 1);
    int b = regist(list, 'b');
    EXPECT_EQ(1, a);
    EXPECT_EQ(2, b);
    EXPECT_TRUE(list.Exec());
    EXPECT_EQ("ab", trace);
    EXPECT_EQ(TCB_ENDED, list.GetState(a));   // still listed until the next pass reaches it
    EXPECT_EQ(2, list.GetCount());
    EXPECT_EQ(0, freed);
    EXPECT_TRUE(list.Exec());
    EXPECT_EQ("abb", trace);
    EXPECT_EQ(-1, list.GetState(a));
    EXPECT_EQ(1, freed);
    EXPECT_EQ(1, regist(list, 'c'));   // the lowest free id again
}

struct Spawner {
    CTCBList* list;
    bool done;
};

int spawnProc(int, int* state, void* param)
{
    Spawner* s = static_cast<Spawner*>(param);
    trace += 's';
    if (!s->done) {
        s->done = true;
        regist(*s->list, 'n', 1);
    }
    *state = TCB_ENDED;
    return 1;
}

TEST_F(TaskList, TaskAppendedDuringAPassRunsInThatPass)
{
    CTCBList list;
    Spawner* s = static_cast<Spawner*>(malloc(sizeof(Spawner)));
    *s = Spawner{&list, false};
    ASSERT_GT(list.Regist(spawnProc, s), 0);   // freed with free()
    EXPECT_TRUE(list.Exec());
    EXPECT_EQ("sn", trace);
    EXPECT_TRUE(list.Exec());
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(1, freed);
}

TEST_F(TaskList, ErrorStopsThePass)
{
    CTCBList list;
    regist(list, 'a', 0, 0, 1);
    regist(list, 'b');
    EXPECT_FALSE(list.Exec());
    EXPECT_EQ("a", trace);
    EXPECT_TRUE(list.Exec());   // the rest runs again from the next frame
    EXPECT_EQ("aab", trace);
}

TEST_F(TaskList, IdsRunOutAndComeBackLowestFirst)
{
    CTCBList list;
    for (int i = 1; i <= 256; ++i)
        ASSERT_EQ(i, regist(list, 'x'));
    Param* spare = new Param{'y', 0, 0, 0};
    EXPECT_EQ(-1, list.Regist(taskProc, spare, TCB_RUNNING, 0, freeParam));
    EXPECT_EQ(0, freed);   // a failed Regist leaves the block with its caller
    delete spare;
    EXPECT_EQ(-1, list.Regist(nullptr, nullptr));
    EXPECT_TRUE(list.Kill(200));
    EXPECT_TRUE(list.Kill(7));
    EXPECT_TRUE(list.Kill(7));     // already ended
    EXPECT_FALSE(list.Kill(300));
    EXPECT_EQ(-1, regist(list, 'z'));   // ended, not yet removed: the ids are still taken
    EXPECT_TRUE(list.Exec());
    EXPECT_EQ(7, regist(list, 'z'));
    EXPECT_EQ(200, regist(list, 'z'));
    list.Clear();
    EXPECT_EQ(258, freed);
    EXPECT_EQ(1, regist(list, 'z'));
}

TEST_F(TaskList, SnapshotsPauseAndResumeWhatWasLive)
{
    CTCBList list;
    int a = regist(list, 'a');
    int b = regist(list, 'b', 0, TCB_FLAG_NOPAUSE);
    int c = regist(list, 'c');
    int d = regist(list, 'd', 1);
    list.Exec();   // d ends
    TCBSnapshot first;
    list.GetActiveList(&first);
    ASSERT_EQ(2u, first.size());
    EXPECT_EQ(a, first[0].id);
    EXPECT_EQ(c, first[1].id);
    tcbPause(&list, &first);
    EXPECT_EQ(TCB_PAUSED, list.GetState(a));
    EXPECT_EQ(TCB_RUNNING, list.GetState(b));

    // A second window: the paused task is in its snapshot too.
    TCBSnapshot second;
    list.GetActiveList(&second);
    EXPECT_EQ(2u, second.size());
    list.Kill(c);
    tcbResume(&list, &second);
    EXPECT_EQ(TCB_RUNNING, list.GetState(a));
    EXPECT_EQ(TCB_ENDED, list.GetState(c));   // resume does not revive an ended task
    tcbPause(&list, &second);
    EXPECT_EQ(TCB_ENDED, list.GetState(c));

    // After c is gone its id is reused; the old snapshot does not touch the new task.
    tcbResume(&list, &second);
    list.Exec();
    EXPECT_EQ(-1, list.GetState(d));
    int e = regist(list, 'e');
    int f = regist(list, 'f');
    EXPECT_TRUE(e == c || f == c);
    tcbPause(&list, &first);
    EXPECT_EQ(TCB_PAUSED, list.GetState(a));
    EXPECT_EQ(TCB_RUNNING, list.GetState(c));

    tcbPause(nullptr, &first);
    tcbPause(&list, nullptr);
    list.GetActiveList(nullptr);
}

// The pump stands in for the game's message loop: each call runs one nested frame.
namespace {

CTCBList* pumpList;
int pumps;
int quitAfter;          // pump returns false on this call (0: never)
int reloadAfter;        // reload flag from this call on (0: never)
int clearAfter;         // Clear inside this call (0: never)

bool testPump()
{
    ++pumps;
    if (quitAfter && pumps >= quitAfter)
        return false;
    if (clearAfter && pumps == clearAfter)
        pumpList->Clear();
    pumpList->Exec();
    return true;
}

bool testReloaded()
{
    return reloadAfter && pumps >= reloadAfter;
}

class TaskWait : public TaskList {
protected:
    void SetUp() override
    {
        TaskList::SetUp();
        pumps = quitAfter = reloadAfter = clearAfter = 0;
        pumpList = &m_list;
        m_list.SetHost(testPump, testReloaded);
    }
    CTCBList m_list;
};

} // namespace

TEST_F(TaskWait, EndsAfterTheFrameInWhichTheTaskEnded)
{
    int id = regist(m_list, 'w', 3);
    EXPECT_TRUE(m_list.Wait(id));
    EXPECT_EQ(3, pumps);
    EXPECT_EQ("www", trace);
}

TEST_F(TaskWait, MissingIdPumpsOnce)
{
    EXPECT_TRUE(m_list.Wait(42));
    EXPECT_EQ(1, pumps);
    quitAfter = 2;
    EXPECT_FALSE(m_list.Wait(42));
    EXPECT_EQ(2, pumps);
}

TEST_F(TaskWait, ReloadQuitAndClearEndTheWait)
{
    int id = regist(m_list, 'w');
    reloadAfter = 2;
    EXPECT_TRUE(m_list.Wait(id));
    EXPECT_EQ(2, pumps);

    pumps = 0;
    reloadAfter = 0;
    quitAfter = 3;
    EXPECT_FALSE(m_list.Wait(id));
    EXPECT_EQ(3, pumps);

    pumps = 0;
    quitAfter = 0;
    clearAfter = 2;   // a return to title clears the list from inside the pump
    EXPECT_TRUE(m_list.Wait(id));
    EXPECT_EQ(2, pumps);
    EXPECT_EQ(1, freed);
}

TEST_F(TaskWait, AReusedIdIsNotTheTaskWaitedFor)
{
    int id = regist(m_list, 'w');
    clearAfter = 1;
    // After the clear a new task takes the same id; the wait still ends.
    m_list.SetHost([]() {
        bool ok = testPump();
        if (pumps == 1)
            regist(*pumpList, 'n');
        return ok;
    }, testReloaded);
    EXPECT_TRUE(m_list.Wait(id));
    EXPECT_EQ(1, pumps);
    EXPECT_EQ(id, m_list.FindTask(id)->id);
}

TEST_F(TaskWait, WithoutAPumpNothingWaits)
{
    CTCBList list;
    int id = regist(list, 'w');
    EXPECT_FALSE(list.Wait(id));
    EXPECT_FALSE(list.Wait(99));
}

// A callback that waits (nested frames) or clears the list must not pull records from under the
// passes that are still walking them.
namespace {

struct Nester {
    CTCBList* list;
    int mode;   // 0: wait for a child task, 1: clear the list
    int child;
};

int nesterProc(int, int* state, void* param)
{
    Nester* n = static_cast<Nester*>(param);
    trace += 'N';
    if (n->mode == 0) {
        n->child = regist(*n->list, 'c', 2);
        n->list->Wait(n->child);
    } else {
        n->list->Clear();
    }
    *state = TCB_ENDED;
    return 1;
}

} // namespace

TEST_F(TaskWait, CallbackThatWaitsRunsNestedPasses)
{
    Nester* n = static_cast<Nester*>(malloc(sizeof(Nester)));
    *n = Nester{&m_list, 0, 0};
    m_list.Regist(nesterProc, n);
    int after = regist(m_list, 'a', 1);
    EXPECT_TRUE(m_list.Exec());
    // Nested passes run 'a' and the child; the outer pass then goes on to the child's end.
    EXPECT_EQ('N', trace[0]);
    EXPECT_EQ(-1, m_list.GetState(after));
    EXPECT_TRUE(m_list.Exec());
    EXPECT_EQ(0, m_list.GetCount());
    EXPECT_EQ(2, freed);
}

TEST_F(TaskWait, ClearInsideACallback)
{
    regist(m_list, 'a');
    Nester* n = static_cast<Nester*>(malloc(sizeof(Nester)));
    *n = Nester{&m_list, 1, 0};
    m_list.Regist(nesterProc, n);
    regist(m_list, 'b');
    EXPECT_TRUE(m_list.Exec());
    EXPECT_EQ("aN", trace);   // b was cleared before the pass reached it
    EXPECT_EQ(0, m_list.GetCount());
    EXPECT_EQ(2, freed);
    EXPECT_EQ(1, regist(m_list, 'z'));
}

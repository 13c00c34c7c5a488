/*
 * Checks the task tree by letting Probe tasks add marks to one shared string: i for Init, k for
 * OnKill, ~ for the destructor, alt for ExecAlt and the bare tag for Exec. A typical test builds a
 * tree under a local root, clears the string to drop the marks of registration, calls Update and
 * compares the whole string, which checks the order of the calls as well as their number. Probes
 * are made with new because the tree deletes those it has accepted; one that was refused stays
 * with the test, which deletes it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Task.h"

namespace {

std::string events;

// Records what the machinery calls; behaviour set per instance.
class Probe : public CTask {
public:
    // The tag is passed on as the task's id too, which is how FindChild('a') finds a probe.
    explicit Probe(char tag, bool initOk = true) : CTask(tag), m_tag(tag), m_bInitOk(initOk) {}
    ~Probe() override { events += std::string("~") + m_tag; }

    bool Init(int) override
    {
        events += std::string("i") + m_tag;
        return m_bInitOk;
    }
    bool OnKill() override
    {
        events += std::string("k") + m_tag;
        return true;
    }
    bool Exec() override
    {
        events += m_tag;
        // The tag is already recorded at this point, so a run that fails still shows up in events.
        if (m_bFail)
            return false;
        if (m_bKillSelf)
            Kill();
        if (m_pKillOther)
            m_pKillOther->Kill();
        return true;
    }
    bool ExecAlt() override
    {
        events += std::string("alt") + m_tag;
        return true;
    }

    char m_tag;
    bool m_bInitOk;
    bool m_bFail = false;
    bool m_bKillSelf = false;
    // Not owned, and not cleared after use. The target must still exist whenever this probe runs,
    // so a test that uses it must not update again once the target has been deleted.
    CTask* m_pKillOther = nullptr;
};

class TaskTree : public ::testing::Test {
protected:
    // Probes that are still registered die with the local root, after the last check of a test,
    // and leave marks that would otherwise run into the next test.
    void SetUp() override { events.clear(); }
};

} // namespace

TEST_F(TaskTree, RegistChildStates)
{
    CTask root(TASK_ROOT_ID);
    Probe* a = new Probe('a');
    EXPECT_TRUE(root.RegistChild(a, 123));
    EXPECT_EQ(TASK_RUNNING, a->GetState());
    EXPECT_EQ(TASK_RUNNING, root.GetState());
    EXPECT_EQ(&root, a->GetParent());
    EXPECT_FALSE(root.RegistChild(a));   // already running
    EXPECT_EQ(1, root.GetChildCount());

    Probe* bad = new Probe('b', false);
    EXPECT_FALSE(root.RegistChild(bad));
    EXPECT_EQ(TASK_INIT, bad->GetState());
    EXPECT_EQ(nullptr, bad->GetParent());
    EXPECT_EQ(1, root.GetChildCount());
    delete bad;   // its creator deletes it; the base OnKill runs, not the override

    Probe* killed = new Probe('c');
    killed->Kill();
    EXPECT_FALSE(root.RegistChild(killed));
    delete killed;
    // Reads as Init of a, Init of b that fails and b's delete, then OnKill of c and c's delete.
    // There is no "ic": a killed task is refused before its Init is called.
    EXPECT_EQ("iaib~bkc~c", events);
    EXPECT_EQ(a, root.FindChild('a'));
    EXPECT_EQ(nullptr, root.FindChild('z'));
}

TEST_F(TaskTree, UpdateRunsParentsBeforeChildrenAndAltStep)
{
    CTask root(TASK_ROOT_ID);
    Probe* a = new Probe('a');
    Probe* b = new Probe('b');
    Probe* a1 = new Probe('1');
    root.RegistChild(a);
    root.RegistChild(b);
    a->RegistChild(a1);
    events.clear();
    EXPECT_TRUE(root.Update());
    // The walk is depth first, so a's child 1 runs before a's sibling b. The root is a plain CTask
    // and leaves no mark.
    EXPECT_EQ("a1b", events);
    b->SetState(TASK_ALT);
    events.clear();
    EXPECT_TRUE(root.Update());
    EXPECT_EQ("a1altb", events);
}

TEST_F(TaskTree, FailingTaskStopsTheWalkAndStays)
{
    CTask root(TASK_ROOT_ID);
    Probe* a = new Probe('a');
    Probe* a1 = new Probe('1');
    Probe* b = new Probe('b');
    root.RegistChild(a);
    a->RegistChild(a1);
    root.RegistChild(b);
    a->m_bFail = true;
    events.clear();
    EXPECT_FALSE(root.Update());
    EXPECT_EQ("a", events);   // neither its children nor later siblings ran
    // A failure only ends the walk. Unlike a kill it removes nothing, so a and b are both still
    // registered.
    EXPECT_EQ(2, root.GetChildCount());
}

TEST_F(TaskTree, KilledTaskGoesWithItsSubtreeInTheSameUpdate)
{
    CTask root(TASK_ROOT_ID);
    Probe* a = new Probe('a');
    Probe* a1 = new Probe('1');
    Probe* a2 = new Probe('2');
    Probe* b = new Probe('b');
    root.RegistChild(a);
    a->RegistChild(a1);
    a->RegistChild(a2);
    root.RegistChild(b);
    a->m_bKillSelf = true;
    events.clear();
    EXPECT_TRUE(root.Update());
    // a runs, kills itself (its OnKill), is deleted; its children die in list order without
    // running, each through the base OnKill; the walk goes on with b.
    EXPECT_EQ("aka~a~1~2b", events);
    EXPECT_EQ(1, root.GetChildCount());
    EXPECT_EQ(b, root.FindChild('b'));
}

TEST_F(TaskTree, KillTwiceRunsOnKillOnce)
{
    CTask root(TASK_ROOT_ID);
    Probe* a = new Probe('a');
    root.RegistChild(a);
    events.clear();
    a->Kill();
    a->Kill();
    EXPECT_EQ("ka", events);
    EXPECT_TRUE(root.Update());   // a is deleted by its own update, without running
    EXPECT_EQ("ka~a", events);
    EXPECT_EQ(0, root.GetChildCount());
}

TEST_F(TaskTree, SiblingKilledDuringTheWalkDiesAtItsOwnUpdate)
{
    CTask root(TASK_ROOT_ID);
    Probe* a = new Probe('a');
    Probe* b = new Probe('b');
    Probe* c = new Probe('c');
    root.RegistChild(a);
    root.RegistChild(b);
    root.RegistChild(c);
    a->m_pKillOther = b;
    events.clear();
    EXPECT_TRUE(root.Update());
    // a runs and kills b, whose OnKill is called at once, inside a's Exec. b is deleted only when
    // the walk reaches it, without running, and the walk still finds its way on to c.
    EXPECT_EQ("akb~bc", events);
}

TEST_F(TaskTree, DeletingAParentDeletesChildrenInOrder)
{
    Probe* parent = new Probe('p');
    CTask root(TASK_ROOT_ID);
    root.RegistChild(parent);
    Probe* x = new Probe('x');
    Probe* y = new Probe('y');
    parent->RegistChild(x);
    parent->RegistChild(y);
    delete x;   // a child deleted first leaves its parent's list
    EXPECT_EQ(1, parent->GetChildCount());
    events.clear();
    delete parent;
    // The body of the derived destructor runs before that of its base, so ~p is recorded before
    // the children are deleted. x is not in the string because it was deleted before events was
    // cleared.
    EXPECT_EQ("~p~y", events);
    // Deleting a registered task directly also takes it out of its parent's list, so the root is
    // not left with a pointer to it.
    EXPECT_EQ(0, root.GetChildCount());
}

TEST_F(TaskTree, RootIsNeverDeletedByItsUpdate)
{
    // The global root is no heap object: a kill must not make its update delete it.
    EXPECT_EQ(TASK_ROOT_ID, taskRoot.GetId());
    taskRoot.Kill();
    EXPECT_TRUE(taskRoot.Update());
    EXPECT_EQ(TASK_KILLED, taskRoot.GetState());
    // taskRoot is shared by the whole program, so the killed state must not be left behind for
    // other tests.
    taskRoot.SetState(TASK_CREATED);
}

/*
 * Runs a tree of owned tasks once a frame: a node does its own work, then updates its children,
 * and a false result stops the walk all the way up. Killing only marks a task; its next state
 * check in Update deletes it with its subtree.
 */
#include "core/Task.h"

CTask taskRoot(TASK_ROOT_ID);

CTaskParent::~CTaskParent()
{
    // Each child's destructor takes it out of this list.
    while (!m_children.empty()) {
        CTaskNode* child = m_children.front();
        delete child;
        if (!m_children.empty() && m_children.front() == child)
            m_children.pop_front();   // a child that was not linked back to us
    }
}

CTaskNode::~CTaskNode()
{
    if (m_pParent)
        m_pParent->m_children.remove(this);
}

void CTaskNode::AddChild(CTaskNode* child)
{
    m_children.push_back(child);
    child->m_pParent = this;
}

bool CTaskNode::UpdateChildren()
{
    for (auto it = m_children.begin(); it != m_children.end();) {
        auto next = std::next(it);
        if (!(*it)->Update())
            return false;
        it = next;
    }
    return true;
}

CTaskNode* CTaskNode::FindChild(int id) const
{
    for (CTaskNode* child : m_children) {
        if (child->GetId() == id)
            return child;
    }
    return nullptr;
}

CTask::~CTask()
{
    if (m_nState != TASK_KILLED) {
        m_nState = TASK_KILLED;
        CTask::OnKill();
    }
}

bool CTask::Update()
{
    bool ok = true;
    if (m_nState == TASK_RUNNING)
        ok = Exec();
    else if (m_nState == TASK_ALT)
        ok = ExecAlt();
    if (!ok)
        return false;
    // The state is read again after Exec, so a task that kills itself there goes in this same
    // call. No member may be touched after the delete.
    if (m_nState == TASK_KILLED) {
        // The root is a global object, not a heap one; it is never deleted here.
        if (this != &taskRoot)
            delete this;
        return true;
    }
    return UpdateChildren();
}

void CTask::Kill()
{
    if (m_nState == TASK_KILLED)
        return;
    // Set before OnKill, so a Kill from inside OnKill returns at once.
    m_nState = TASK_KILLED;
    OnKill();
}

bool CTask::RegistChild(CTask* child, int /*arg*/)
{
    if (!child || child->m_nState != TASK_CREATED)
        return false;
    child->m_nState = TASK_INIT;
    // Init runs before this call links the child. After a failure the child stays in TASK_INIT,
    // still the caller's, and a second attempt is refused.
    if (!child->Init(0))
        return false;
    child->m_nState = TASK_RUNNING;
    AddChild(child);
    m_nState = TASK_RUNNING;
    return true;
}

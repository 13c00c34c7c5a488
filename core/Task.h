// The task-object tree: nodes updated once per frame, parents before children, under the global
// root taskRoot (id 101). A parent owns its children. A task ends with Kill and is deleted by its
// own next Update together with its subtree; only the node being updated may vanish during a walk.
#pragma once

#include <list>

class CTaskNode;

class CTaskParent {
public:
    CTaskParent() {}
    // Deletes the children, first to last.
    virtual ~CTaskParent();

    int GetChildCount() const { return (int)m_children.size(); }

protected:
    friend class CTaskNode;
    std::list<CTaskNode*> m_children;

private:
    CTaskParent(const CTaskParent&) = delete;
    CTaskParent& operator=(const CTaskParent&) = delete;
};

class CTaskNode : public CTaskParent {
public:
    explicit CTaskNode(int id) : m_nId(id), m_pParent(nullptr) {}
    // Leaves the parent's list.
    ~CTaskNode() override;

    // The update of a node: a plain node updates its children.
    virtual bool Update() { return UpdateChildren(); }
    // Appends the child and makes this node its parent.
    virtual void AddChild(CTaskNode* child);

    // Each child in order; the next position is taken before the call, so the child may delete
    // itself. False as soon as a child fails.
    bool UpdateChildren();
    // The first direct child with that id, or null.
    CTaskNode* FindChild(int id) const;

    int GetId() const { return m_nId; }
    CTaskNode* GetParent() const { return m_pParent; }

protected:
    int m_nId;
    CTaskNode* m_pParent;
};

enum {
    TASK_CREATED = 0,
    TASK_RUNNING = 1,
    TASK_ALT = 2,
    TASK_INIT = 4,
    TASK_KILLED = 5,
};

class CTask : public CTaskNode {
public:
    explicit CTask(int id) : CTaskNode(id), m_nState(TASK_CREATED) {}
    // A task not yet killed runs this class's own OnKill.
    ~CTask() override;

    // One frame of the task and its subtree.
    bool Update() override;
    // Ends the task (OnKill runs once); its next Update deletes it.
    virtual void Kill();
    virtual bool Init(int /*arg*/) { return true; }
    virtual bool OnKill() { return true; }
    virtual bool Exec() { return true; }
    virtual bool UserHook1() { return true; }
    virtual bool UserHook2() { return true; }
    virtual bool ExecAlt() { return true; }

    // Initialises a new child (state 0 only) and adds it; the int has no effect.
    bool RegistChild(CTask* child, int arg = 0);

    int GetState() const { return m_nState; }
    void SetState(int state) { m_nState = state; }

protected:
    int m_nState;
};

enum { TASK_ROOT_ID = 101 };

extern CTask taskRoot;

/*
 * Keeps one byte per id, nonzero while taken; a search from slot 0 makes a freed low id the next
 * one handed out, and clearing zeroes all bytes.
 */
#include "graphics/IdPool.h"

#include <string.h>

CIdPool::CIdPool()
{
    Clear();
}

int CIdPool::Acquire()
{
    for (int i = 0; i < ID_COUNT; ++i) {
        if (!m_bySlots[i]) {
            m_bySlots[i] = 1;
            return i + 1;
        }
    }
    return -1;
}

void CIdPool::Release(int id)
{
    if (id >= 1 && id <= ID_COUNT)
        m_bySlots[id - 1] = 0;
}

void CIdPool::Clear()
{
    memset(m_bySlots, 0, sizeof(m_bySlots));
}

bool CIdPool::IsUsed(int id) const
{
    return id >= 1 && id <= ID_COUNT && m_bySlots[id - 1] != 0;
}

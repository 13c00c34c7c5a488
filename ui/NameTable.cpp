/*
 * Finds or inserts a name's value and returns a reference that stays valid while the map grows.
 */
#include "ui/NameTable.h"

int32_t& CNameTable::Lookup(const char* name)
{
    return m_map[name ? name : ""];
}

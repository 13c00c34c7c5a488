// A table of names with one 32-bit value each, ordered by name (compared byte by byte).
#pragma once

#include <stdint.h>

#include <map>
#include <string>

class CNameTable {
public:
    CNameTable() {}
    virtual ~CNameTable() {}

    // The name's value, inserted as 0 when missing.
    virtual int32_t& Lookup(const char* name);

    bool Contains(const char* name) const { return m_map.count(name ? name : "") != 0; }
    int GetCount() const { return (int)m_map.size(); }
    void Clear() { m_map.clear(); }

protected:
    std::map<std::string, int32_t> m_map;
};

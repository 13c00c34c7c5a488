// The names that "tcharid.h" defines (#define NAME VALUE): the speaker lists of message lines,
// keyed by name compared byte by byte. The first definition of a name wins.
#pragma once

#include <map>
#include <string>

#include "script/ScriptArchive.h"

class CDefineTable {
public:
    CDefineTable() {}
    virtual ~CDefineTable() {}

    // The name's value, or null for an undefined name (which is then entered without a value).
    virtual const char* Lookup(const char* name);

    // Enters the name unless it is already there with a value; false when it was.
    bool Define(const char* name, const char* value);
    // Reads the definitions from text (size bytes).
    void LoadText(const char* text, size_t size);
    // Reads "tcharid.h" from the script archive; false when it is missing.
    bool Load(ScrArchive* archive);

    int GetCount() const { return (int)m_map.size(); }

private:
    struct Entry {
        bool defined;
        std::string value;
    };
    std::map<std::string, Entry> m_map;
};

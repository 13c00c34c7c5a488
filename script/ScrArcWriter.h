// Writer of the script archive SCR.ARC (layout in script/ScriptArchive.h): the header, the
// entries' data in the order they were added, then the directory.
#pragma once

#include <stddef.h>
#include <string>
#include <vector>

class CScrArcWriter {
public:
    // False (nothing added) for a name that is empty or longer than 15 bytes, or data too large.
    bool Add(const char* name, const void* data, size_t size);
    // Writes the archive; false when the file cannot be written whole or it grows past 4 GiB.
    bool Write(const char* path) const;
    // The archive as bytes.
    std::vector<unsigned char> Build() const;
    size_t GetCount() const { return m_entries.size(); }

private:
    struct Entry {
        std::string name;
        std::vector<unsigned char> data;
    };
    std::vector<Entry> m_entries;
};

// Writer of chunked archives: the packing tool and the tests' fixtures use it.
#pragma once

#include <stddef.h>
#include <stdint.h>

class CArcWriter {
public:
    CArcWriter();
    ~CArcWriter();

    // Adds an entry; the bytes are copied. False for a name that does not fit (263 bytes at most)
    // or when memory runs out.
    bool Add(const char* name, const void* data, size_t size);
    // Adds the contents of a file under the given entry name.
    bool AddFile(const char* name, const char* path);
    // Writes the archive: the entries' bytes in the order added, then the table.
    bool Write(const char* path) const;

    int GetCount() const { return m_nCount; }

private:
    struct Item {
        char* name;
        uint8_t* data;
        size_t size;
    };
    Item* m_pItems;
    int m_nCount;
    int m_nCapacity;
};

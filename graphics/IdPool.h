// A fixed pool of small ids 1 to 256, always handing out the lowest free one.
#pragma once

#include <stdint.h>

class CIdPool {
public:
    enum { ID_COUNT = 256 };

    CIdPool();

    // The lowest free id (1 to 256), or -1 when all are taken.
    int Acquire();
    // Frees an id from 1 to 256; any other value is ignored.
    void Release(int id);
    // Frees every id.
    void Clear();
    // True while the id is handed out.
    bool IsUsed(int id) const;

private:
    uint8_t m_bySlots[ID_COUNT];   // slot i is 1 while id i+1 is handed out
};

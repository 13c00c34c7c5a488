// Little-endian fields of the game's files and archives, read and written a byte at a time so that
// neither the alignment of the buffer nor the byte order of the host matters.
#pragma once
#include <stdint.h>
#include <vector>

inline uint16_t leRead16(const void* at)
{
    const uint8_t* p = (const uint8_t*)at;
    return (uint16_t)(p[0] | p[1] << 8);
}

inline uint32_t leRead32(const void* at)
{
    const uint8_t* p = (const uint8_t*)at;
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A signed field: the same bits as leRead32, taken as two's complement.
inline int32_t leReadS32(const void* at) { return (int32_t)leRead32(at); }

inline void leWrite16(void* at, uint16_t v)
{
    uint8_t* p = (uint8_t*)at;
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

inline void leWrite32(void* at, uint32_t v)
{
    uint8_t* p = (uint8_t*)at;
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

inline void leAppend16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

inline void leAppend32(std::vector<uint8_t>& out, uint32_t v)
{
    leAppend16(out, (uint16_t)v);
    leAppend16(out, (uint16_t)(v >> 16));
}

// Character definitions (CDD) and background animation frames (GANI) written for the tests and
// the fuzz run, field by field as the readers expect them, and read back through the game's
// readers.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <array>
#include <string>
#include <vector>

#include "core/LittleEndian.h"
#include "tests/core/TestFiles.h"
#include "graphics/AnimFrames.h"
#include "graphics/CddFile.h"
#include "graphics/SceneRecords.h"

struct SceneBytes {
    std::vector<uint8_t> v;
    void U32(uint32_t x) { leAppend32(v, x); }
    void Str(const char* s, size_t field)
    {
        size_t n = strlen(s);
        for (size_t i = 0; i < field; ++i) v.push_back(i < n ? (uint8_t)s[i] : 0);
    }
    void Raw(const char* s, size_t n) { v.insert(v.end(), s, s + n); }
};

struct CddSpec {
    uint32_t version = 1;
    const char* eye = "eye.png";
    int32_t eyeCount = 3;
    int32_t mouthCount = 2;
    int32_t eyeCountWritten = -1;   // frames actually written, -1: eyeCount
};

inline SceneBytes BuildCdd(const CddSpec& c)
{
    SceneBytes b;
    b.Raw("CDD", 4);
    b.U32(c.version);
    b.Str("ことり", 32);
    b.Str("body.png", 32);
    b.Str(c.eye, 32);
    b.Str("mouth.png", 32);
    for (int32_t v : {10, 20, 30, 40, 50, 60, 1})
        b.U32((uint32_t)v);
    b.U32((uint32_t)c.eyeCount);
    int written = c.eyeCountWritten >= 0 ? c.eyeCountWritten : (c.eyeCount > 0 ? c.eyeCount : 0);
    for (int i = 0; i < written; ++i)
        for (uint32_t v : {(uint32_t)(i * 10), 0u, (uint32_t)(i * 10 + 10), 8u, 100u + i})
            b.U32(v);
    b.U32((uint32_t)c.mouthCount);
    for (int i = 0; i < c.mouthCount; ++i)
        for (uint32_t v : {0u, (uint32_t)(i * 6), 12u, (uint32_t)(i * 6 + 6), 50u})
            b.U32(v);
    return b;
}

// A well-formed definition: the four names, the six offsets, the eye mode and both frame lists.
struct CddDefinition {
    const char* speaker = "Speaker";
    const char* body = "body.png";
    const char* eye = "";
    const char* mouth = "";
    std::array<int32_t, 6> offsets = {};   // body x and y, eye x and y, mouth x and y
    int32_t eyeMode = 1;
    std::vector<AnimFrame> eyeFrames, mouthFrames;
};

inline SceneBytes BuildCdd(const CddDefinition& d)
{
    SceneBytes b;
    b.Raw("CDD", 4);
    b.U32(1);
    for (const char* name : {d.speaker, d.body, d.eye, d.mouth})
        b.Str(name, 32);
    for (int32_t v : d.offsets)
        b.U32((uint32_t)v);
    b.U32((uint32_t)d.eyeMode);
    for (const std::vector<AnimFrame>* frames : {&d.eyeFrames, &d.mouthFrames}) {
        b.U32((uint32_t)frames->size());
        for (const AnimFrame& f : *frames)
            for (uint32_t v : {(uint32_t)f.left, (uint32_t)f.top, (uint32_t)f.right, (uint32_t)f.bottom, f.duration})
                b.U32(v);
    }
    return b;
}

inline SceneBytes BuildGani(uint32_t version, uint32_t count, uint32_t perFrame, uint32_t written)
{
    SceneBytes b;
    b.Raw("GANI", 4);
    b.U32(version);
    b.U32(count);
    b.U32(perFrame);
    for (uint32_t i = 0; i < written; ++i) {
        b.U32(1);
        std::string name = "BG" + std::to_string(i);
        if (i == 1)
            name.assign(300, 'N');   // runs through the whole field
        b.Str(name.c_str(), 280);
        b.U32(i * 10);
        b.U32(i * 20);
        b.U32(0);
        b.U32(0);
    }
    return b;
}


inline bool SceneReadCdd(const std::vector<uint8_t>& v, CddRecord* out)
{
    FILE* fp = scratchStream(v);
    if (!fp)
        return false;
    bool ok = cdd_Read(fp, (long)v.size(), out);
    fclose(fp);
    return ok;
}

inline int SceneReadGani(const std::vector<uint8_t>& v, GaniProgress* p)
{
    FILE* fp = scratchStream(v);
    if (!fp)
        return 0;
    int ok = gani_Read(fp, (long)v.size(), p);
    fclose(fp);
    return ok;
}

// Drives a codec the way the game's WAV source does: every step asks how much input yields one
// block of output, reads that much of the "data" bytes and converts what it read; once the data
// has ended it converts a zero-filled block of the asked size; it stops when such a step yields
// nothing.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <functional>
#include <string>
#include <vector>

namespace codectest {

// One conversion: input bytes in, output into dst (capacity dstSize); false on an error.
struct Stage {
    std::function<bool(uint32_t outputBytes, uint32_t* inputBytes)> sourceFor;
    std::function<bool(const uint8_t* src, uint32_t size, uint8_t* dst, uint32_t dstSize, uint32_t* produced)> convert;
};

struct Step {
    uint32_t inputStart;
    uint32_t inputBytes;  // bytes read from the data (0 once it has ended)
    std::vector<uint8_t> output;
};

struct DriveRun {
    std::vector<Step> steps;
    std::vector<uint8_t> pcm;
    bool failed = false;
};

inline std::vector<uint8_t> ReadAll(const std::string& name)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen(name.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}

// One step from input position `at` of data, reading at most `most` bytes; false on a codec error.
inline bool DoStep(Stage& stage, const std::vector<uint8_t>& data, uint32_t at, uint32_t block, Step* step,
                   uint32_t most = UINT32_MAX)
{
    uint32_t want = 0;
    if (!stage.sourceFor(block, &want) || want == 0)
        return false;
    std::vector<uint8_t> input(want, 0);
    uint32_t left = at < data.size() ? (uint32_t)data.size() - at : 0;
    left = left < most ? left : most;
    uint32_t got = want < left ? want : left;
    if (got)
        memcpy(input.data(), data.data() + at, got);
    step->inputStart = at;
    step->inputBytes = got;
    step->output.assign(block, 0);
    // What was read is converted; only once nothing is left is the whole zero block converted.
    uint32_t produced = 0;
    if (!stage.convert(input.data(), got ? got : want, step->output.data(), block, &produced))
        return false;
    step->output.resize(produced);
    return true;
}

// Steps from `at` until the end; maxSteps bounds a codec that never ends. A step that would read
// across one of the data offsets in `cuts` (ascending) stops there, so the next one starts there.
inline DriveRun DriveFrom(Stage& stage, const std::vector<uint8_t>& data, uint32_t at, uint32_t block,
                          size_t maxSteps = 100000, const std::vector<uint32_t>& cuts = {})
{
    DriveRun run;
    size_t cut = 0;
    for (size_t i = 0; i < maxSteps; ++i) {
        while (cut < cuts.size() && cuts[cut] <= at)
            ++cut;
        Step step;
        if (!DoStep(stage, data, at, block, &step, cut < cuts.size() ? cuts[cut] - at : UINT32_MAX)) {
            run.failed = true;
            break;
        }
        at += step.inputBytes;
        run.pcm.insert(run.pcm.end(), step.output.begin(), step.output.end());
        bool ended = step.inputBytes == 0 && step.output.empty();
        run.steps.push_back(std::move(step));
        if (ended)
            break;
    }
    return run;
}

// The stage fed a fixed number of input bytes a step, whatever the codec recommends.
inline Stage FixedInput(const Stage& stage, uint32_t inputBytes)
{
    Stage fixed = stage;
    fixed.sourceFor = [inputBytes](uint32_t, uint32_t* in) {
        *in = inputBytes;
        return true;
    };
    return fixed;
}

// An offset after `from` where data holds its own last byte again, before the last few bytes;
// 0 when there is none. A step starting there begins like the data's last byte fed alone.
inline uint32_t OffsetLikeTheLastByte(const std::vector<uint8_t>& data, uint32_t from)
{
    for (uint32_t i = from; i + 2 < data.size(); ++i)
        if (data[i] == data.back())
            return i;
    return 0;
}

// Largest difference between two 16-bit little-endian sample streams of equal length.
inline int MaxSampleDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t offsetB = 0)
{
    int worst = 0;
    for (size_t i = 0; i + 1 < a.size() && offsetB + i + 1 < b.size(); i += 2) {
        int x = (int16_t)(a[i] | (a[i + 1] << 8));
        int y = (int16_t)(b[offsetB + i] | (b[offsetB + i + 1] << 8));
        int d = x > y ? x - y : y - x;
        if (d > worst)
            worst = d;
    }
    return worst;
}

// The "fmt " and "data" chunks of a RIFF WAVE file (walked the way the game does).
struct Wave {
    std::vector<uint8_t> fmt;
    std::vector<uint8_t> data;
};

inline bool ParseWave(const std::vector<uint8_t>& file, Wave* wave)
{
    if (file.size() < 12 || memcmp(file.data(), "RIFF", 4) || memcmp(file.data() + 8, "WAVE", 4))
        return false;
    size_t pos = 12;
    while (pos + 8 <= file.size()) {
        uint32_t size = file[pos + 4] | file[pos + 5] << 8 | file[pos + 6] << 16 | (uint32_t)file[pos + 7] << 24;
        if (size > file.size() - pos - 8)
            return false;
        const uint8_t* body = file.data() + pos + 8;
        if (!memcmp(file.data() + pos, "fmt ", 4))
            wave->fmt.assign(body, body + size);
        else if (!memcmp(file.data() + pos, "data", 4))
            wave->data.assign(body, body + size);
        pos += 8 + size;
    }
    return !wave->fmt.empty() && !wave->data.empty();
}

} // namespace codectest

/*
 * Turns readable scene text into the game's binary records and rebuilds WAVE files with an added
 * chunk. The two text converters split their input into statements, collect the values in local
 * variables, and append bytes only once the whole text has been accepted. The two wave converters
 * work on chunks, and must patch the RIFF size after the last byte is appended. All four then pass
 * the result through the game's own reader. On failure they return false with a message in *error,
 * and *out may already hold bytes, so it counts only after true.
 */
#include "tools/scenetool/SceneText.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>

#include "core/LittleEndian.h"
#include "graphics/AnimFrames.h"
#include "graphics/CddFile.h"
#include "sound/Descrambler.h"
#include "sound/RiffWave.h"

namespace {

// Writes exactly size bytes: the text, then zeros, with longer text cut off. "ab" in a field of 4
// becomes 'a', 'b', 0, 0. Text that fills the field gets no NUL, so callers check the length
// first.
void PutField(std::vector<uint8_t>* out, const std::string& s, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        out->push_back(i < s.size() ? (uint8_t)s[i] : 0);
}

void PutId(std::vector<uint8_t>* out, const char* id) { out->insert(out->end(), id, id + 4); }

// One statement: its words, with the line number for messages.
struct Line {
    int number;
    std::vector<std::string> words;
};

// Every returned line has at least one word, because blank and comment-only lines are dropped. The
// callers depend on this when they read words[0] without a check.
std::vector<Line> Split(const std::string& text)
{
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    // n advances for dropped lines too, so messages give the line number as an editor shows it.
    for (int n = 1; std::getline(in, raw); ++n) {
        size_t hash = raw.find('#');
        if (hash != std::string::npos)
            raw.erase(hash);
        // Extraction splits at any whitespace, which includes the carriage return left by CRLF
        // line ends.
        std::istringstream words(raw);
        Line line{n, {}};
        for (std::string w; words >> w;)
            line.words.push_back(w);
        if (!line.words.empty())
            lines.push_back(line);
    }
    return lines;
}

bool Fail(std::string* error, int line, const std::string& what)
{
    *error = line > 0 ? "line " + std::to_string(line) + ": " + what : what;
    return false;
}

// Needs exactly count values after the statement word. Values are stored as they are parsed, so a
// failure at the third number leaves the first two already written.
bool ToInts(const Line& line, size_t count, int32_t* values, std::string* error)
{
    if (line.words.size() != count + 1)
        return Fail(error, line.number, line.words[0] + " takes " + std::to_string(count) + " numbers");
    for (size_t i = 0; i < count; ++i) {
        const char* s = line.words[i + 1].c_str();
        char* end = nullptr;
        // Base 0 takes the prefix into account: "16" and "0x10" both give 16, while "010" is octal
        // and gives 8.
        long v = strtol(s, &end, 0);
        if (*s == '\0' || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
            return Fail(error, line.number, "not a number: " + line.words[i + 1]);
        values[i] = (int32_t)v;
    }
    return true;
}

// A name that fits its field with its NUL; "-" is none.
bool ToName(const Line& line, size_t size, std::string* name, std::string* error)
{
    if (line.words.size() != 2)
        return Fail(error, line.number, line.words[0] + " takes one name");
    *name = line.words[1] == "-" ? "" : line.words[1];
    // Equality is refused too, since the NUL needs the last byte: a field of 16 takes names of up
    // to 15 bytes.
    if (name->size() >= size)
        return Fail(error, line.number, "name longer than " + std::to_string(size - 1) + " bytes");
    return true;
}

// Reads the written bytes back the way the game does; a file the game refuses is never written.
template <typename Reader>
bool ReadsBack(std::vector<uint8_t>& bytes, Reader read)
{
    // The temporary file has no name to clean up; it disappears when it is closed.
    FILE* fp = tmpfile();
    if (!fp)
        return false;
    // The seek does two jobs: the reader starts at the first byte, and C requires a repositioning
    // or flush between writing and reading the same stream.
    bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size() && fseek(fp, 0, SEEK_SET) == 0 &&
              read(fp, (long)bytes.size());
    fclose(fp);
    return ok;
}

// The count comes first, then five 32-bit values for each frame. An empty list still writes its
// zero count, so the layout stays the same for a character without that picture.
void PutFrames(std::vector<uint8_t>* out, const std::vector<AnimFrame>& frames)
{
    leAppend32(*out, (uint32_t)frames.size());
    for (const AnimFrame& f : frames) {
        leAppend32(*out, (uint32_t)f.left);
        leAppend32(*out, (uint32_t)f.top);
        leAppend32(*out, (uint32_t)f.right);
        leAppend32(*out, (uint32_t)f.bottom);
        leAppend32(*out, f.duration);
    }
}

} // namespace

bool scenetextCharacter(const std::string& text, std::vector<uint8_t>* out, std::string* error)
{
    std::string names[4];   // speaker, body, eye, mouth
    const char* nameWords[4] = {"name", "body", "eye", "mouth"};
    int32_t offsets[7] = {0};   // body offset, eye, mouth positions, eye mode
    std::vector<AnimFrame> frames[2];
    for (const Line& line : Split(text)) {
        const std::string& w = line.words[0];
        bool known = false;
        // A repeated name statement replaces the earlier value, whereas repeated frame statements
        // add up.
        for (int i = 0; i < 4; ++i) {
            if (w == nameWords[i]) {
                if (!ToName(line, CDD_NAME_SIZE, &names[i], error))
                    return false;
                known = true;
            }
        }
        if (known)
            continue;
        if (w == "offset" || w == "eyepos" || w == "mouthpos") {
            // Each pair has its own slot in offsets: 0 and 1 for the body, 2 and 3 for the eye, 4
            // and 5 for the mouth. Slot 6 holds the eye mode. The array is written out in this
            // order, and statements that are absent leave zeros.
            int at = w == "offset" ? 0 : w == "eyepos" ? 2 : 4;
            if (!ToInts(line, 2, offsets + at, error))
                return false;
        } else if (w == "eyemode") {
            if (!ToInts(line, 1, offsets + 6, error))
                return false;
        } else if (w == "eyeframe" || w == "mouthframe") {
            int32_t v[5];
            if (!ToInts(line, 5, v, error))
                return false;
            // Right and bottom must lie beyond left and top, so no cell is empty. The time is
            // tested while still signed, because it is stored as unsigned below.
            if (v[2] <= v[0] || v[3] <= v[1] || v[0] < 0 || v[1] < 0 || v[4] < 0)
                return Fail(error, line.number, "a frame needs a cell inside its picture and a time");
            // The comparison serves as the index: false selects list 0 for the eye, true selects
            // list 1 for the mouth.
            frames[w == "mouthframe"].push_back(AnimFrame{v[0], v[1], v[2], v[3], (uint32_t)v[4]});
        } else {
            return Fail(error, line.number, "unknown statement " + w);
        }
    }
    if (names[1].empty())
        return Fail(error, 0, "a character needs its body picture");
    // List i belongs to names[2 + i], the eye and then the mouth. A picture without frames is
    // refused, but frames without a picture are accepted.
    for (int i = 0; i < 2; ++i) {
        if (!names[2 + i].empty() && frames[i].empty())
            return Fail(error, 0, std::string(nameWords[2 + i]) + " picture without frames");
    }
    out->clear();
    // From here the order of the appends is the file layout: signature, version, four names, seven
    // integers, eye frames, mouth frames. Any change has to agree with cdd_Read, which the check
    // below runs on the result.
    out->insert(out->end(), {'C', 'D', 'D', 0});
    leAppend32(*out, CDD_VERSION);
    for (const std::string& n : names)
        PutField(out, n, CDD_NAME_SIZE);
    for (int32_t v : offsets)
        leAppend32(*out, (uint32_t)v);
    PutFrames(out, frames[0]);
    PutFrames(out, frames[1]);
    CddRecord check;
    if (!ReadsBack(*out, [&](FILE* fp, long size) { return cdd_Read(fp, size, &check); }))
        return Fail(error, 0, "the written definition does not read back");
    return true;
}

bool scenetextAnimation(const std::string& text, std::vector<uint8_t>* out, std::string* error)
{
    int32_t perFrame = 1;
    std::vector<GaniEntry> entries;
    for (const Line& line : Split(text)) {
        const std::string& w = line.words[0];
        if (w == "perframe") {
            if (!ToInts(line, 1, &perFrame, error))
                return false;
            if (perFrame <= 0)
                return Fail(error, line.number, "perframe must be 1 or more");
        } else if (w == "move") {
            if (line.words.size() != 4)
                return Fail(error, line.number, "move takes a picture and x y");
            GaniEntry e;
            // The zeroed record supplies the NUL after the copied name. The length check leaves at
            // least one byte for it, and PutField later relies on it when e.name is converted to a
            // string.
            memset(&e, 0, sizeof(e));
            e.kind = GANI_KIND_MOVE;
            if (line.words[1].size() >= sizeof(e.name))
                return Fail(error, line.number, "picture name too long");
            memcpy(e.name, line.words[1].data(), line.words[1].size());
            // ToInts wants the statement word followed by nothing but numbers, so the picture name
            // is left out of this copy. The line number is kept for messages.
            Line xy{line.number, {w, line.words[2], line.words[3]}};
            int32_t v[2];
            if (!ToInts(xy, 2, v, error))
                return false;
            e.x = v[0];
            e.y = v[1];
            entries.push_back(e);
        } else {
            return Fail(error, line.number, "unknown statement " + w);
        }
    }
    // With perframe 3, six moves make two frames and seven are refused. perFrame starts at 1 and
    // smaller values were rejected above, so the remainder never divides by zero.
    if (entries.empty() || entries.size() % (size_t)perFrame != 0)
        return Fail(error, 0, "the moves must fill whole frames of perframe entries");
    out->clear();
    PutId(out, "GANI");
    leAppend32(*out, GANI_VERSION);
    leAppend32(*out, (uint32_t)entries.size());
    leAppend32(*out, (uint32_t)perFrame);
    for (const GaniEntry& e : entries) {
        leAppend32(*out, (uint32_t)e.kind);
        PutField(out, e.name, GANI_NAME_SIZE);
        leAppend32(*out, (uint32_t)e.x);
        leAppend32(*out, (uint32_t)e.y);
        PutField(out, "", sizeof(e.unused));
    }
    GaniProgress progress;
    bool ok = ReadsBack(*out, [&](FILE* fp, long size) { return gani_Read(fp, size, &progress) != 0; });
    // Called before ok is tested, so that it runs after a successful and a failed read alike.
    gani_Free();
    if (!ok)
        return Fail(error, 0, "the written animation does not read back");
    return true;
}

bool scenetextScrambleWave(const std::vector<uint8_t>& wave, uint32_t seed, std::vector<uint8_t>* out,
                           std::string* error)
{
    SoundSourceIO io;
    sndioInitMemory(&io);
    io.Open(&io, wave.data(), (uint32_t)wave.size());
    RiffChunkHeader fmt, data;
    const char* why = "";
    uint32_t allocSize = 0;
    uint8_t* format = nullptr;
    // The steps depend on each other and stop at the first failure, in which case format may still
    // be null.
    bool ok = riffCheck(&io, nullptr) && riffFindFmt(&io, &fmt) &&
              (format = riffReadFormatChunk(&io, &fmt, &allocSize, &why)) != nullptr;
    SndWaveFormat f;
    // The copy lets the buffer be released in one place for both outcomes; deleting null does
    // nothing. f is filled only on success and is read only after the failure return below.
    if (ok)
        memcpy(&f, format, sizeof(f));
    delete[] format;
    if (!ok) {
        io.Close(&io);
        *error = std::string("no readable \"fmt \" chunk ") + why;
        return false;
    }
    if (f.formatTag != SND_WAVE_FORMAT_PCM || f.bitsPerSample != 16 || f.channels < 1 || f.channels > 2 ||
        f.samplesPerSec == 0) {
        io.Close(&io);
        *error = "only 16-bit PCM in one or two channels is scrambled";
        return false;
    }
    ok = riffFindData(&io, &data) != 0;
    // The position is where riffFindData left the source, and it is used as the first sample byte.
    // Both values have to be taken before the source is closed.
    uint32_t start = io.position, held = ok ? riffChunkBytesHeld(&io, &data) : 0;
    io.Close(&io);
    if (!ok) {
        *error = "no \"data\" chunk";
        return false;
    }
    std::vector<uint8_t> samples(wave.begin() + start, wave.begin() + start + held);
    // The decoded length counts 16-bit samples at 44100 Hz in the file's channels.
    uint64_t frames = held / (2u * f.channels);
    // The product comes before the division so that no precision is lost, and 64 bits hold it. For
    // 88200 bytes of stereo at 22050 Hz: 22050 frames become 44100, times 4 bytes gives 176400.
    uint32_t decoded = (uint32_t)(frames * 44100u / f.samplesPerSec * 2u * f.channels);
    // Works in place on the copy, so the caller's wave stays as it was. The seed goes into the
    // "xhdr" chunk, where the read-back checks it.
    sndScramble(samples.data(), samples.size(), seed);

    out->clear();
    PutId(out, "RIFF");
    leAppend32(*out, 0);   // filled in below
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    leAppend32(*out, 16);
    const uint8_t* fb = (const uint8_t*)&f;
    // Just the 16 bytes announced by the size above are copied; an extension in the source format
    // is not carried over.
    out->insert(out->end(), fb, fb + 16);
    PutId(out, "xhdr");
    leAppend32(*out, 16);
    for (uint32_t v : {16u, decoded, 1u, seed})
        leAppend32(*out, v);
    PutId(out, "data");
    leAppend32(*out, (uint32_t)samples.size());
    out->insert(out->end(), samples.begin(), samples.end());
    // The RIFF size leaves out the 8 bytes of its own id and size field. It is written at offset
    // 4, over the placeholder.
    uint32_t riffSize = (uint32_t)out->size() - 8;
    leWrite32(out->data() + 4, riffSize);

    RiffXhdr x;
    sndioInitMemory(&io);
    io.Open(&io, out->data(), (uint32_t)out->size());
    ok = riffReadXhdr(&io, &x) && x.scrambled == 1 && x.scrambleSeed == seed;
    io.Close(&io);
    if (!ok) {
        *error = "the written \"xhdr\" chunk does not read back";
        return false;
    }
    return true;
}

bool scenetextLoopWave(const std::vector<uint8_t>& wave, uint32_t start, uint32_t end, std::vector<uint8_t>* out,
                       std::string* error)
{
    if (start >= end) {
        *error = "the loop must start before it ends";
        return false;
    }
    if (wave.size() < 12 || memcmp(wave.data(), "RIFF", 4) || memcmp(wave.data() + 8, "WAVE", 4)) {
        *error = "not a RIFF WAVE file";
        return false;
    }
    // The chunks as the game walks them: each header, then exactly its stated size.
    out->assign(wave.begin(), wave.begin() + 12);
    bool fmt = false, data = false;
    size_t at = 12;
    while (at + 8 <= wave.size()) {
        // The size field follows the four id bytes. A chunk at 12 with size 16 has its data at 20,
        // and the next chunk begins at 36.
        uint32_t size = leRead32(wave.data() + at + 4);
        size_t next = at + 8 + size;
        if (next > wave.size() || next < at) {
            *error = "a chunk runs past the end of the file";
            return false;
        }
        const uint8_t* id = wave.data() + at;
        fmt = fmt || !memcmp(id, "fmt ", 4);
        // Runs at the first "data" chunk only, and before that chunk is copied below, which puts
        // the single new "cue " chunk ahead of it.
        if (!memcmp(id, "data", 4) && !data) {
            data = true;
            PutId(out, "cue ");
            // The size covers the 4-byte point count and the two records that follow it.
            leAppend32(*out, 4 + 2 * (uint32_t)sizeof(RiffCuePoint));
            leAppend32(*out, 2);
            uint32_t pointId = 0;
            // The start gets id 1 and the end id 2, in that order; the read-back expects the same
            // order.
            for (uint32_t frame : { start, end }) {
                RiffCuePoint point = { ++pointId, frame, { 'd', 'a', 't', 'a' }, 0, 0, frame };
                const uint8_t* pb = (const uint8_t*)&point;
                out->insert(out->end(), pb, pb + sizeof(point));
            }
        }
        // Every other chunk is copied unchanged, header included. An old "cue " chunk is skipped
        // wherever it stands, even after "data".
        if (memcmp(id, "cue ", 4))
            out->insert(out->end(), wave.begin() + at, wave.begin() + next);
        at = next;
    }
    // Fewer than 8 bytes can remain here, too few for a chunk header, and they are kept as they
    // are.
    out->insert(out->end(), wave.begin() + at, wave.end());
    if (!fmt || !data) {
        *error = fmt ? "no \"data\" chunk" : "no \"fmt \" chunk";
        return false;
    }
    // The new chunk, and any dropped one, change the length, so the size copied from the source
    // header has to be replaced.
    uint32_t riffSize = (uint32_t)out->size() - 8;
    leWrite32(out->data() + 4, riffSize);

    SoundSourceIO io;
    sndioInitMemory(&io);
    io.Open(&io, out->data(), (uint32_t)out->size());
    uint32_t a = 0, b = 0;
    bool ok = riffReadCue(&io, &a, &b) && a == start && b == end;
    io.Close(&io);
    if (!ok) {
        *error = "the written \"cue \" chunk does not read back";
        return false;
    }
    return true;
}

// The scene data tool: what it writes reads back through the game's readers with the values of
// the text, and texts the game could not use are refused with the line.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "graphics/AnimFrames.h"
#include "graphics/CddFile.h"
#include "sound/Descrambler.h"
#include "sound/RiffWave.h"
#include "tools/scenetool/SceneText.h"
#include "tests/graphics/scene/SceneFiles.h"

namespace {

// Each frame line gives left, top, right, bottom and a duration. There are three eye frames and
// two mouth frames, and their numbers differ, so a reader that mixed up the order or stopped early
// would show in the checks below.
const char kCharacter[] =
    "# a speaker with blinking eyes and a mouth\n"
    "name \x83\x5C\x83\x74\x83\x42\x83\x41\n"   // a name whose second byte is a backslash
    "body body.png\neye eye.png\nmouth mouth.png\n"
    "offset 120 10\neyepos 80 60\nmouthpos 90 100\neyemode 1\n"
    "eyeframe 0 0 40 20 3000\neyeframe 40 0 80 20 60\neyeframe 80 0 120 20 60\n"
    "mouthframe 0 0 30 16 80\nmouthframe 30 0 60 16 80\n";

TEST(SceneTool, CharacterReadsBackThroughTheGamesReader)
{
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(scenetextCharacter(kCharacter, &bytes, &error)) << error;
    CddRecord r;
    ASSERT_TRUE(SceneReadCdd(bytes, &r));
    EXPECT_STREQ("\x83\x5C\x83\x74\x83\x42\x83\x41", r.characterName);
    EXPECT_STREQ("body.png", r.bodyName);
    EXPECT_STREQ("eye.png", r.eyeName);
    EXPECT_STREQ("mouth.png", r.mouthName);
    EXPECT_EQ(120, r.bodyOffsetX);
    EXPECT_EQ(10, r.bodyOffsetY);
    EXPECT_EQ(80, r.eyeX);
    EXPECT_EQ(100, r.mouthY);
    EXPECT_EQ(1, r.eyeMode);
    // The size is asserted, not just expected, because the next lines index into the list and
    // would read past its end if frames were missing.
    ASSERT_EQ(3u, r.eyeFrames.size());
    EXPECT_EQ(80, r.eyeFrames[2].left);
    EXPECT_EQ(3000u, r.eyeFrames[0].duration);
    ASSERT_EQ(2u, r.mouthFrames.size());
    EXPECT_EQ(60, r.mouthFrames[1].right);
}

TEST(SceneTool, BodyOnlyCharacterHasNoFrames)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // The dash stands for no eye picture, so the absence of eye frames is accepted here. The same
    // text with a real eye picture and no frames is refused in the next test.
    ASSERT_TRUE(scenetextCharacter("name A\nbody b.png\neye -\n", &bytes, &error)) << error;
    EXPECT_EQ(172u, bytes.size());   // header and two zero counts
}

TEST(SceneTool, RefusesTextsTheGameCannotUse)
{
    // Each text has one fault. A fault in a statement is reported with the line it stands on; a
    // fault of the whole text, such as a missing body, has no line. The long name is 34 digits and
    // ".png", 38 bytes against the limit of 31, and the refused cell runs from left 10 back to
    // right 5.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"body b.png\nwink 1\n", "line 2: unknown statement wink"},
        {"body 0123456789012345678901234567890123.png\n", "line 1: name longer than 31 bytes"},
        {"body b.png\neye e.png\neyeframe 10 0 5 20 60\n", "line 3: a frame needs a cell"},
        {"body b.png\neye e.png\n", "eye picture without frames"},
        {"name A\n", "a character needs its body picture"},
        {"body b.png\noffset 1 x\n", "line 2: not a number: x"},
        {"body b.png\neyemode 1 2\n", "line 2: eyemode takes 1 numbers"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(scenetextCharacter(c.text, &bytes, &error)) << c.text;
        // The message is searched for inside the error, so the tool may put words before or after
        // it.
        EXPECT_NE(std::string::npos, error.find(c.message)) << c.text << " gave: " << error;
    }
}

TEST(SceneTool, AnimationReadsBackWholeFrames)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // Four moves at two per frame make two whole frames. The count read back below is that of the
    // pictures, 4, not of the frames, and entry 3 is the second picture of the second frame.
    ASSERT_TRUE(scenetextAnimation("perframe 2\nmove SKY.PNG 0 0\nmove SEA.PNG 0 -4\n"
                                   "move SKY.PNG -2 0\nmove SEA.PNG 0 -8\n",
                                   &bytes, &error))
        << error;
    GaniProgress p;
    ASSERT_EQ(1, SceneReadGani(bytes, &p));
    EXPECT_EQ(4u, p.count);
    EXPECT_EQ(2u, p.perFrame);
    EXPECT_STREQ("SEA.PNG", ganiFrames[3].name);
    EXPECT_EQ(-8, ganiFrames[3].y);
    EXPECT_EQ(GANI_KIND_MOVE, ganiFrames[2].kind);
    // The reader leaves the frames in the global ganiFrames, so they are given back here once the
    // checks on them are done.
    gani_Free();

    EXPECT_FALSE(scenetextAnimation("perframe 2\nmove A 0 0\n", &bytes, &error));   // half a frame
    EXPECT_FALSE(scenetextAnimation("perframe 0\nmove A 0 0\n", &bytes, &error));
    EXPECT_FALSE(scenetextAnimation("", &bytes, &error));
}

// Builds a WAVE file with a 44-byte header: 12 bytes of RIFF and WAVE, 24 of "fmt " and 8 of the
// data header. The "data" id therefore lies at offset 36, which the tests rely on when they
// overwrite it. The data must have an even length, as no pad byte is added. The tag is written
// unchecked, so a caller can make a file that is not PCM.
std::vector<uint8_t> PcmWave(uint16_t tag, uint16_t channels, uint32_t rate, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> w;
    auto id = [&](const char* s) { w.insert(w.end(), s, s + 4); };
    // Writes the low byte first, as RIFF wants, whatever the byte order of the host.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back((uint8_t)(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { w.push_back((uint8_t)v); w.push_back((uint8_t)(v >> 8)); };
    id("RIFF");
    // The RIFF size leaves out its own id and size field: 4 for "WAVE", 24 for "fmt " and 8 for
    // the data header make 36. With 4000 bytes of samples it is 4036.
    u32((uint32_t)(36 + data.size()));
    id("WAVE");
    id("fmt ");
    u32(16);
    u16(tag);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16((uint16_t)(channels * 2));
    u16(16);
    id("data");
    u32((uint32_t)data.size());
    w.insert(w.end(), data.begin(), data.end());
    return w;
}

TEST(SceneTool, ScrambledWaveDescramblesToItsSamples)
{
    // Steps of 7 wrapping at 256 give bytes that differ from their neighbours, so a shifted or
    // partly restored block would not compare equal.
    std::vector<uint8_t> samples(4000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (uint8_t)(i * 7);
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(scenetextScrambleWave(PcmWave(1, 1, 22050, samples), 0x1234567, &out, &error)) << error;

    SoundSourceIO io;
    sndioInitMemory(&io);
    io.Open(&io, out.data(), (uint32_t)out.size());
    RiffXhdr x;
    ASSERT_TRUE(riffReadXhdr(&io, &x));
    EXPECT_EQ(16u, x.contentSize);
    EXPECT_EQ(8000u, x.decodedLength);   // 2000 mono frames at 22050 Hz are 4000 at 44100 Hz
    EXPECT_EQ(1u, x.scrambled);
    EXPECT_EQ(0x1234567u, x.scrambleSeed);
    RiffChunkHeader data;
    // Finding the data chunk leaves io.position on its first byte, which is how the stored bytes
    // are cut out of the file below.
    ASSERT_TRUE(riffFindData(&io, &data));
    ASSERT_EQ(samples.size(), data.size);
    std::vector<uint8_t> stored(out.begin() + io.position, out.begin() + io.position + data.size);
    io.Close(&io);
    // Without this check a scrambler that changed nothing would pass, since the bytes would also
    // match after the second call.
    EXPECT_NE(samples, stored);
    sndScramble(stored.data(), stored.size(), 0x1234567);
    EXPECT_EQ(samples, stored);

    EXPECT_FALSE(scenetextScrambleWave(PcmWave(0x55, 2, 44100, samples), 1, &out, &error));
    EXPECT_NE(std::string::npos, error.find("only 16-bit PCM")) << error;
    std::vector<uint8_t> noData = PcmWave(1, 2, 44100, {});
    // Overwriting the id at offset 36 leaves a well-formed file that has no data chunk.
    memcpy(noData.data() + 36, "junk", 4);
    EXPECT_FALSE(scenetextScrambleWave(noData, 1, &out, &error));
    EXPECT_FALSE(scenetextScrambleWave({'R', 'I', 'F', 'F'}, 1, &out, &error));
}

TEST(SceneTool, LoopedWaveReadsItsLoopBackBeforeUntouchedSamples)
{
    std::vector<uint8_t> samples(400, 0x5A);
    std::vector<uint8_t> plain = PcmWave(1, 2, 44100, samples);
    // A file that has a loop already, after its data: the new loop replaces it.
    std::vector<uint8_t> looped;
    std::string error;
    // The tool itself makes the input of the second case, so that file really carries a loop from
    // 1 to 2 that must be gone afterwards.
    ASSERT_TRUE(scenetextLoopWave(plain, 1, 2, &looped, &error)) << error;
    struct Case {
        const char* what;
        std::vector<uint8_t> wave;
        uint32_t start, end;
    } cases[] = {
        { "plain PCM", plain, 0, 100 },
        { "an earlier loop", looped, 10, 90 },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        ASSERT_TRUE(scenetextLoopWave(c.wave, c.start, c.end, &out, &error)) << c.what << ": " << error;
        SoundSourceIO io;
        sndioInitMemory(&io);
        io.Open(&io, out.data(), (uint32_t)out.size());
        uint32_t a = 0, b = 0;
        ASSERT_TRUE(riffReadCue(&io, &a, &b)) << c.what;
        EXPECT_EQ(c.start, a) << c.what;
        EXPECT_EQ(c.end, b) << c.what;
        RiffChunkHeader data;
        ASSERT_TRUE(riffFindData(&io, &data)) << c.what;
        ASSERT_EQ(samples.size(), data.size) << c.what;
        EXPECT_TRUE(std::equal(samples.begin(), samples.end(), out.begin() + io.position)) << c.what;
        io.Close(&io);
        // The added chunk is 8 bytes of header, a 4-byte count and two points of 24 bytes, so 444
        // bytes become 504. The file that had a loop already must come to the same size; a second
        // chunk would make it 60 bytes longer.
        EXPECT_EQ(plain.size() + 8 + 4 + 48, out.size()) << c.what << ": one \"cue \" chunk";
        uint32_t riffSize;
        // The size field is copied straight into an integer, which reads it correctly on a
        // little-endian host. For 504 bytes it holds 496.
        memcpy(&riffSize, out.data() + 4, 4);
        EXPECT_EQ(out.size() - 8, riffSize) << c.what;
    }

    std::vector<uint8_t> noData = plain;
    memcpy(noData.data() + 36, "junk", 4);
    // The data header still declares 400 bytes, but only 390 follow it.
    std::vector<uint8_t> cut(plain.begin(), plain.end() - 10);
    // The first two cases show that the start must lie below the end; an equal pair is refused
    // too.
    struct Refusal {
        const char* what;
        std::vector<uint8_t> wave;
        uint32_t start, end;
    } refusals[] = {
        { "an empty loop", plain, 5, 5 },
        { "a loop backwards", plain, 9, 3 },
        { "no data chunk", noData, 0, 10 },
        { "a data chunk cut short", cut, 0, 10 },
        { "no RIFF file", { 'R', 'I', 'F', 'F' }, 0, 10 },
    };
    for (const Refusal& r : refusals) {
        std::vector<uint8_t> out;
        EXPECT_FALSE(scenetextLoopWave(r.wave, r.start, r.end, &out, &error)) << r.what;
    }
}

} // namespace

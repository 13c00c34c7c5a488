// vorbis.acm under Wine through the Audio Compression Manager, driven the way the game's WAV
// source drives it, and the game's install and remove steps for it.
#include "program/VorbisAcm.h"
#include "tests/tools/vorbisacm/CodecDrive.h"
#include "tools/vorbisacm/OggWave.h"

#include <windows.h>
#include <mmreg.h>
#include <msacm.h>
#include <gtest/gtest.h>
#include <string>

using namespace codectest;

namespace {

// 44100 frames of 4 bytes are 176400 bytes a second, and a fifth of that is 35280.
const uint32_t kBlock = 35280;     // one 200 ms block of the sound driver
const DWORD kChildTimeoutMs = 60000;
// The child writes this file in its current directory. A filter that matches no test also exits
// with 0, so the exit code alone would not prove that the child test ran.
const char kChildRan[] = "child-ran.txt";
const wchar_t kDriverShortName[] = L"Ogg Vorbis";
// Both messages are compared byte for byte with the log, and ChildExpectRefused relies on the
// newline at their end.
const char kLogLoadFailed[] = "vorbis.acm がロードできませんでした。\n";
const char kLogAddFailed[] = "vorbis.acm のドライバ追加に失敗しました。\n";

// The folder keeps its trailing backslash, so a file name can be appended directly.
std::string ProgramFolder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string s(path, n);
    return s.substr(0, s.rfind('\\') + 1);
}

// Reads the bytes untranslated, so "\r\n" stays visible; a file that cannot be opened reads as an
// empty string.
std::string ReadText(const char* name)
{
    std::vector<uint8_t> b = ReadAll(name);
    return std::string(b.begin(), b.end());
}

// Runs a copy of this program in its own folder (holding `driver` as vorbis.acm, if given),
// with `cwd` as its current directory, on one of the child tests; true when it passed.
bool RunChild(const std::string& folder, const char* driver, const std::string& cwd, const char* test)
{
    // Fails harmlessly when the folder is left from an earlier run, so the result is not checked.
    // A folder that really is absent shows up when the copy below fails.
    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA(cwd.c_str(), nullptr);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof(self));
    std::string exe = folder + "\\child.exe";
    if (!CopyFileA(self, exe.c_str(), FALSE))
        return false;
    std::string acm = folder + "\\vorbis.acm";
    // A driver left by an earlier run would otherwise be loaded in the case that needs none.
    DeleteFileA(acm.c_str());
    if (driver && !CopyFileA((ProgramFolder() + driver).c_str(), acm.c_str(), FALSE))
        return false;
    // An old marker would make a child that never ran look like a pass, and an old log could upset
    // the exact comparison.
    DeleteFileA((cwd + "\\" + kChildRan).c_str());
    DeleteFileA((cwd + "\\ERRORLOG.TXT").c_str());
    std::string cmd = "\"" + exe + "\" --gtest_also_run_disabled_tests --gtest_filter=ChildProcess.DISABLED_" + test;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessA takes a non-const command line, so it gets a writable copy with its own
    // terminating zero.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si, &pi))
        return false;
    // Starts as a failure, so a child that outlasts the timeout is not taken for a pass.
    DWORD code = 1;
    if (WaitForSingleObject(pi.hProcess, kChildTimeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code == 0 && GetFileAttributesA((cwd + "\\" + kChildRan).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The shared body of the child tests: installation must fail with exactly this one log line, and
// removal after the refusal must do no harm. The checks are EXPECTs, so the marker is written even
// when one fails; the failure then reaches the parent through the exit code.
void ChildExpectRefused(const char* logLine)
{
    EXPECT_FALSE(InstallVorbisAcm());
    // The error log is a text-mode file.
    std::string expected(logLine);
    // Puts the carriage return before the final newline, turning "...\n" into "...\r\n" as text
    // mode writes it.
    expected.insert(expected.size() - 1, "\r");
    EXPECT_EQ(ReadText("ERRORLOG.TXT"), expected);
    RemoveVorbisAcm();
    FILE* f = fopen(kChildRan, "w");
    if (f)
        fclose(f);
}

// Enumeration callback: returning FALSE stops at the first match, TRUE goes on. The caller's id is
// written on a match only, so it must start as null to show that nothing was found.
BOOL CALLBACK FindOurDriver(HACMDRIVERID id, DWORD_PTR out, DWORD)
{
    ACMDRIVERDETAILSW d = {};
    d.cbStruct = sizeof(d);
    if (acmDriverDetailsW(id, &d, 0) == MMSYSERR_NOERROR && wcscmp(d.szShortName, kDriverShortName) == 0) {
        *(HACMDRIVERID*)out = id;
        return FALSE;
    }
    return TRUE;
}

// Disabled so that a normal run skips it; its result depends on the folder that RunChild prepares,
// where vorbis.acm is absent.
TEST(ChildProcess, DISABLED_MissingDriver)
{
    ChildExpectRefused(kLogLoadFailed);
}

// Here vorbis.acm is a DLL that loads but has no DriverProc, so the refusal comes one step later
// than for a missing file and logs the other message.
TEST(ChildProcess, DISABLED_NoDriverProc)
{
    ChildExpectRefused(kLogAddFailed);
}

TEST(VorbisAcmInstall, InstallsOnceAndRemovesAnyNumberOfTimes)
{
    ASSERT_TRUE(InstallVorbisAcm());
    EXPECT_FALSE(InstallVorbisAcm()) << "already installed";
    RemoveVorbisAcm();
    RemoveVorbisAcm();
    ASSERT_TRUE(InstallVorbisAcm()) << "installs again after a removal";
    RemoveVorbisAcm();
}

// The driver is taken from the program's folder only: one in the current directory is ignored.
TEST(VorbisAcmInstall, MissingDriverIsReported)
{
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(sizeof(cwd), cwd);
    std::string here(cwd);
    std::string work = here + "\\cwd-with-driver";
    CreateDirectoryA(work.c_str(), nullptr);
    // Gives the child's current directory a working driver. If the install step searched there, it
    // would succeed and the child's EXPECT_FALSE would fail.
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "vorbis.acm").c_str(), (work + "\\vorbis.acm").c_str(), FALSE));
    EXPECT_TRUE(RunChild(here + "\\no-driver", nullptr, work, "MissingDriver"));
}

TEST(VorbisAcmInstall, DriverWithoutDriverProcIsRefused)
{
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(sizeof(cwd), cwd);
    std::string here(cwd);
    // Has its own folder and current directory, so its driver, log and marker do not mix with
    // those of the missing-driver run.
    EXPECT_TRUE(RunChild(here + "\\no-proc", "noproc.dll", here + "\\no-proc-cwd", "NoDriverProc"));
}

// One test sound: the parsed file, the reference PCM it must decode to, and a format block that
// can be passed as a WAVEFORMATEX.
struct Fixture {
    Wave wave;
    std::vector<uint8_t> pcm;
    std::vector<uint8_t> fmt; // at least 18 bytes, as the WAV source reserves it
};

// Reads name.wav and name.pcm from the current directory. It returns a value, so it can use EXPECT
// but not ASSERT: after a missing file the test goes on with empty data.
Fixture Load(const char* name)
{
    Fixture f;
    EXPECT_TRUE(ParseWave(ReadAll(std::string(name) + ".wav"), &f.wave)) << name;
    f.pcm = ReadAll(std::string(name) + ".pcm");
    f.fmt = f.wave.fmt;
    // A 16-byte "fmt " chunk ends before cbSize; the zero fill supplies that field as 0.
    if (f.fmt.size() < sizeof(WAVEFORMATEX))
        f.fmt.resize(sizeof(WAVEFORMATEX), 0);
    return f;
}

// Points into f.fmt, so it holds only while the fixture lives and that vector is not resized.
// Writes through it change the fixture.
WAVEFORMATEX* FormatOf(Fixture& f)
{
    return (WAVEFORMATEX*)f.fmt.data();
}

// Keeps the driver installed for a whole suite. AcmDecode and AcmFeed are suites of their own and
// run the set-up and tear-down again; each removal must happen before the next set-up, because a
// second install returns false.
class AcmCodec : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InstallVorbisAcm()); }
    static void TearDownTestSuite() { RemoveVorbisAcm(); }

    // The WAV source's first stage: the suggestion (format tag fixed to PCM), then the stream.
    static MMRESULT OpenStage(Fixture& f, WAVEFORMATEX* suggested, HACMSTREAM* stream)
    {
        memset(suggested, 0, sizeof(*suggested));
        suggested->wFormatTag = WAVE_FORMAT_PCM;
        // With only the tag fixed, the driver chooses channels, rate and sample size from the
        // source format.
        MMRESULT r = acmFormatSuggest(nullptr, FormatOf(f), suggested, sizeof(*suggested),
                                      ACM_FORMATSUGGESTF_WFORMATTAG);
        if (r != MMSYSERR_NOERROR)
            return r;
        return acmStreamOpen(stream, nullptr, FormatOf(f), suggested, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME);
    }

    // Wraps an open stream as the two calls CodecDrive.h expects. Both lambdas copy the handle and
    // the pointer, so the stream and *last must outlive the Stage. *last holds the result of the
    // latest ACM call that was checked, for use in failure messages.
    static Stage StageOf(HACMSTREAM h, MMRESULT* last)
    {
        Stage st;
        st.sourceFor = [h, last](uint32_t out, uint32_t* in) {
            DWORD n = 0;
            *last = acmStreamSize(h, out, &n, ACM_STREAMSIZEF_DESTINATION);
            *in = n;
            return *last == MMSYSERR_NOERROR;
        };
        // Prepares, converts and unprepares a fresh header for every call, as the buffers differ
        // from step to step.
        st.convert = [h, last](const uint8_t* src, uint32_t n, uint8_t* dst, uint32_t cap, uint32_t* got) {
            ACMSTREAMHEADER hdr = {};
            hdr.cbStruct = sizeof(hdr);
            hdr.pbSrc = (LPBYTE)src;
            hdr.cbSrcLength = n;
            hdr.pbDst = dst;
            hdr.cbDstLength = cap;
            *last = acmStreamPrepareHeader(h, &hdr, 0);
            if (*last != MMSYSERR_NOERROR)
                return false;
            *last = acmStreamConvert(h, &hdr, n == 0 ? ACM_STREAMCONVERTF_END : 0);
            *got = hdr.cbDstLengthUsed;
            // Bytes left over count as an error: DriveFrom moves on by what it read and would not
            // offer them again.
            bool allTaken = hdr.cbSrcLengthUsed == n;
            // Its result is not stored, so *last still tells how the conversion went.
            acmStreamUnprepareHeader(h, &hdr, 0);
            return *last == MMSYSERR_NOERROR && allTaken;
        };
        return st;
    }
};

TEST_F(AcmCodec, DetailsNameTheOggTags)
{
    HACMDRIVERID id = nullptr;
    acmDriverEnum(FindOurDriver, (DWORD_PTR)&id, 0);
    ASSERT_NE(id, nullptr);
    ACMDRIVERDETAILSA d = {};
    d.cbStruct = sizeof(d);
    ASSERT_EQ(acmDriverDetailsA(id, &d, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(d.fccType, ACMDRIVERDETAILS_FCCTYPE_AUDIOCODEC);
    EXPECT_TRUE(d.fdwSupport & ACMDRIVERDETAILS_SUPPORTF_CODEC);
    // PCM and the six Ogg tags queried below.
    EXPECT_EQ(d.cFormatTags, 7u);
    HACMDRIVER had = nullptr;
    ASSERT_EQ(acmDriverOpen(&had, id, 0), MMSYSERR_NOERROR);
    for (DWORD tag : {0x674Fu, 0x6750u, 0x6751u, 0x676Fu, 0x6770u, 0x6771u}) {
        ACMFORMATTAGDETAILSA t = {};
        t.cbStruct = sizeof(t);
        t.dwFormatTag = tag;
        ASSERT_EQ(acmFormatTagDetailsA(had, &t, ACM_FORMATTAGDETAILSF_FORMATTAG), MMSYSERR_NOERROR) << tag;
        // The 18 bytes of WAVEFORMATEX and 12 more.
        EXPECT_EQ(t.cbFormatSize, 30u);
    }
    ACMFORMATTAGDETAILSA t = {};
    t.cbStruct = sizeof(t);
    t.dwFormatTag = 0x0055;
    EXPECT_NE(acmFormatTagDetailsA(had, &t, ACM_FORMATTAGDETAILSF_FORMATTAG), MMSYSERR_NOERROR);
    // An unknown tag with LARGESTSIZE asks for the largest format over all the driver's tags, so
    // the Ogg size must win over the PCM one.
    t.dwFormatTag = WAVE_FORMAT_UNKNOWN;
    ASSERT_EQ(acmFormatTagDetailsA(had, &t, ACM_FORMATTAGDETAILSF_LARGESTSIZE), MMSYSERR_NOERROR);
    EXPECT_EQ(t.cbFormatSize, 30u);

    // A file's format is described; the PCM formats are enumerated, the Ogg ones are not.
    Fixture f = Load("mono22");
    ACMFORMATDETAILSA fd = {};
    fd.cbStruct = sizeof(fd);
    fd.dwFormatTag = FormatOf(f)->wFormatTag;
    fd.pwfx = FormatOf(f);
    fd.cbwfx = (DWORD)f.fmt.size();
    ASSERT_EQ(acmFormatDetailsA(had, &fd, ACM_FORMATDETAILSF_FORMAT), MMSYSERR_NOERROR);
    EXPECT_STREQ(fd.szFormat, "22050 Hz, 16 bit, Mono");
    WAVEFORMATEX pcm = {};
    fd.fdwSupport = 0; // the ACM wants it clear on a query
    fd.dwFormatTag = WAVE_FORMAT_PCM;
    fd.pwfx = &pcm;
    fd.cbwfx = sizeof(pcm);
    fd.dwFormatIndex = 11; // 44100 Hz stereo
    ASSERT_EQ(acmFormatDetailsA(had, &fd, ACM_FORMATDETAILSF_INDEX), MMSYSERR_NOERROR);
    EXPECT_EQ(pcm.nSamplesPerSec, 44100u);
    EXPECT_EQ(pcm.nChannels, 2);
    EXPECT_EQ(pcm.nBlockAlign, 4);
    // Cleared again before each query; otherwise an expected failure could come from the stale
    // flags and not from the index or tag under test.
    fd.fdwSupport = 0;
    fd.dwFormatIndex = 14;
    EXPECT_NE(acmFormatDetailsA(had, &fd, ACM_FORMATDETAILSF_INDEX), MMSYSERR_NOERROR);
    fd.fdwSupport = 0;
    fd.dwFormatTag = OGGWAVE_TAG_1;
    fd.dwFormatIndex = 0;
    EXPECT_NE(acmFormatDetailsA(had, &fd, ACM_FORMATDETAILSF_INDEX), MMSYSERR_NOERROR);
    acmDriverClose(had, 0);
}

TEST_F(AcmCodec, SuggestsPcmOfTheStreamAndRefusesOtherFixedFields)
{
    Fixture f = Load("mono22");
    WAVEFORMATEX s = {};
    s.wFormatTag = WAVE_FORMAT_PCM;
    ASSERT_EQ(acmFormatSuggest(nullptr, FormatOf(f), &s, sizeof(s), ACM_FORMATSUGGESTF_WFORMATTAG), MMSYSERR_NOERROR);
    EXPECT_EQ(s.nChannels, 1);
    EXPECT_EQ(s.nSamplesPerSec, 22050u);
    EXPECT_EQ(s.wBitsPerSample, 16);
    EXPECT_EQ(s.nBlockAlign, 2);
    // 22050 samples of 2 bytes a second.
    EXPECT_EQ(s.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(s.cbSize, 0);
    // Asked directly (other drivers answer anything when asked through the whole ACM).
    HACMDRIVERID id = nullptr;
    acmDriverEnum(FindOurDriver, (DWORD_PTR)&id, 0);
    HACMDRIVER had = nullptr;
    ASSERT_EQ(acmDriverOpen(&had, id, 0), MMSYSERR_NOERROR);
    const DWORD tag = ACM_FORMATSUGGESTF_WFORMATTAG;
    // Each row fixes the tag and one more field whose value contradicts the 22050 Hz mono 16-bit
    // stream: two channels, then 44100 Hz, then 8 bits.
    const struct {
        DWORD fixed;
        WAVEFORMATEX dst;
    } refused[] = {
        {tag | ACM_FORMATSUGGESTF_NCHANNELS, {WAVE_FORMAT_PCM, 2, 22050, 0, 4, 16, 0}},
        {tag | ACM_FORMATSUGGESTF_NSAMPLESPERSEC, {WAVE_FORMAT_PCM, 1, 44100, 0, 2, 16, 0}},
        {tag | ACM_FORMATSUGGESTF_WBITSPERSAMPLE, {WAVE_FORMAT_PCM, 1, 22050, 0, 1, 8, 0}},
    };
    for (const auto& r : refused) {
        // The call takes a writable destination, and the table is const.
        WAVEFORMATEX dst = r.dst;
        EXPECT_EQ(acmFormatSuggest(had, FormatOf(f), &dst, sizeof(dst), r.fixed), ACMERR_NOTPOSSIBLE) << r.fixed;
    }
    // It encodes nothing: PCM gets no Ogg suggestion.
    WAVEFORMATEX pcm = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    // Larger than the 30 bytes of an Ogg format, so the refusal cannot come from a short buffer.
    uint8_t ogg[32] = {};
    ((WAVEFORMATEX*)ogg)->wFormatTag = OGGWAVE_TAG_1;
    EXPECT_EQ(acmFormatSuggest(had, &pcm, (WAVEFORMATEX*)ogg, sizeof(ogg), tag), ACMERR_NOTPOSSIBLE);
    acmDriverClose(had, 0);
}

TEST_F(AcmCodec, OpensOnlyToPcmOfTheStream)
{
    Fixture f = Load("stereo44");
    WAVEFORMATEX pcm = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    HACMSTREAM h = nullptr;
    // A query opens nothing: it takes no stream handle and leaves nothing to close.
    EXPECT_EQ(acmStreamOpen(nullptr, nullptr, FormatOf(f), &pcm, nullptr, 0, 0, ACM_STREAMOPENF_QUERY), MMSYSERR_NOERROR);
    WAVEFORMATEX pcm8 = {WAVE_FORMAT_PCM, 2, 44100, 88200, 2, 8, 0};
    EXPECT_NE(acmStreamOpen(&h, nullptr, FormatOf(f), &pcm8, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    // Changed on the source side too, so both sides agree on three channels and the refusal is not
    // a mere mismatch.
    FormatOf(f)->nChannels = 3;
    WAVEFORMATEX pcm3 = {WAVE_FORMAT_PCM, 3, 44100, 264600, 6, 16, 0};
    EXPECT_NE(acmStreamOpen(&h, nullptr, FormatOf(f), &pcm3, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
}

// The parameter is a fixture name without its extension.
class AcmDecode : public AcmCodec, public ::testing::WithParamInterface<const char*> {};

TEST_P(AcmDecode, MatchesReferenceDecoderInBlocks)
{
    Fixture f = Load(GetParam());
    WAVEFORMATEX suggested;
    HACMSTREAM h = nullptr;
    ASSERT_EQ(OpenStage(f, &suggested, &h), MMSYSERR_NOERROR);
    DWORD length = 0;
    // Asks for the output size of the whole data before anything is converted; the answer must be
    // exact, not an upper estimate.
    EXPECT_EQ(acmStreamSize(h, (DWORD)f.wave.data.size(), &length, ACM_STREAMSIZEF_SOURCE), MMSYSERR_NOERROR);
    EXPECT_EQ(length, f.pcm.size()) << "the length of a static channel";
    MMRESULT last = MMSYSERR_NOERROR;
    Stage stage = StageOf(h, &last);
    DriveRun run = DriveFrom(stage, f.wave.data, 0, kBlock);
    EXPECT_FALSE(run.failed) << last;
    // Needed beside the sample check, because MaxSampleDiff compares only the length both streams
    // share.
    EXPECT_EQ(run.pcm.size(), f.pcm.size());
    // One step of difference is allowed, for rounding between two decoders.
    EXPECT_LE(MaxSampleDiff(run.pcm, f.pcm), 1);
    // Sums what came out of steps that read no input, which are the zero-filled blocks after the
    // end of the data.
    size_t afterEnd = 0;
    for (const Step& s : run.steps)
        afterEnd += s.inputBytes == 0 ? s.output.size() : 0;
    // Checked only above 70560 bytes, two blocks; a shorter sound need not leave anything for the
    // steps after its end.
    if (f.pcm.size() > 2 * (size_t)kBlock) {
        EXPECT_GT(afterEnd, 0u) << "the zero-filled blocks deliver what the codec holds";
    }
    EXPECT_EQ(acmStreamClose(h, 0), MMSYSERR_NOERROR);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AcmDecode, ::testing::Values("stereo44", "mono22", "short44", "long44"));

// The parameter is the number of input bytes fed in each step.
class AcmFeed : public AcmCodec, public ::testing::WithParamInterface<uint32_t> {};

// Input in steps of any size, from one byte to more than a page, decodes the same sound.
TEST_P(AcmFeed, AnyInputSizeDecodesTheSound)
{
    Fixture f = Load("mono22");
    WAVEFORMATEX suggested;
    HACMSTREAM h = nullptr;
    ASSERT_EQ(OpenStage(f, &suggested, &h), MMSYSERR_NOERROR);
    MMRESULT last = MMSYSERR_NOERROR;
    Stage stage = FixedInput(StageOf(h, &last), GetParam());
    // DriveFrom stops quietly after 100000 steps. At one byte a step the data and the closing
    // steps must fit in that number, or the size check below fails; keep this in mind when
    // changing the fixture.
    DriveRun run = DriveFrom(stage, f.wave.data, 0, 4412);
    EXPECT_FALSE(run.failed) << last;
    EXPECT_EQ(run.pcm.size(), f.pcm.size());
    EXPECT_LE(MaxSampleDiff(run.pcm, f.pcm), 1);
    EXPECT_EQ(acmStreamClose(h, 0), MMSYSERR_NOERROR);
}

INSTANTIATE_TEST_SUITE_P(Steps, AcmFeed, ::testing::Values(1u, 27u, 4412u));

// The data's last byte alone, like the start of an earlier step, still ends the stream.
TEST_F(AcmCodec, LastByteAloneIsNoRestart)
{
    Fixture f = Load("long44");
    // The Ogg fields follow the wave format inside the "fmt " chunk; this points into f.fmt and
    // needs the fixture alive.
    const OggWaveExtra* extra = (const OggWaveExtra*)(f.fmt.data() + sizeof(OggWaveFormat));
    // Searches after the header bytes, so the matching step starts in the audio part of the data.
    const uint32_t like = OffsetLikeTheLastByte(f.wave.data, extra->dwHeaderBytes);
    ASSERT_NE(like, 0u);
    WAVEFORMATEX suggested;
    HACMSTREAM h = nullptr;
    ASSERT_EQ(OpenStage(f, &suggested, &h), MMSYSERR_NOERROR);
    MMRESULT last = MMSYSERR_NOERROR;
    Stage stage = StageOf(h, &last);
    // The first cut makes a step begin at the matching offset, the second leaves the final byte as
    // a step of its own. Both steps then start with the same byte. The codec receives bytes
    // without their position, so this is where it could confuse the end with a jump back.
    DriveRun run = DriveFrom(stage, f.wave.data, 0, kBlock, 100000, {like, (uint32_t)f.wave.data.size() - 1});
    EXPECT_FALSE(run.failed) << last;
    EXPECT_EQ(run.pcm.size(), f.pcm.size());
    EXPECT_LE(MaxSampleDiff(run.pcm, f.pcm), 1);
    EXPECT_EQ(acmStreamClose(h, 0), MMSYSERR_NOERROR);
}

TEST_F(AcmCodec, LoopRestartRepeatsTheStep)
{
    Fixture f = Load("long44");
    WAVEFORMATEX suggested;
    HACMSTREAM h = nullptr;
    ASSERT_EQ(OpenStage(f, &suggested, &h), MMSYSERR_NOERROR);
    MMRESULT last = MMSYSERR_NOERROR;
    Stage stage = StageOf(h, &last);
    std::vector<Step> steps(12);
    uint32_t at = 0;
    // Runs twelve steps in sequence and records where each began, so that one can be replayed.
    for (Step& s : steps) {
        ASSERT_TRUE(DoStep(stage, f.wave.data, at, kBlock, &s)) << last;
        at += s.inputBytes;
    }
    Step again;
    // Jumps back to the sixth step on the same stream, without a reset or any notice, as a loop
    // does.
    ASSERT_TRUE(DoStep(stage, f.wave.data, steps[5].inputStart, kBlock, &again)) << last;
    // The replay must match to the last bit, unlike the comparisons with the reference decoder.
    EXPECT_EQ(again.output, steps[5].output);
    Step next;
    ASSERT_TRUE(DoStep(stage, f.wave.data, again.inputStart + again.inputBytes, kBlock, &next)) << last;
    // The step after the replay is the seventh block, so it is compared from 6 * 35280 = 211680
    // bytes into the reference. That offset holds because the six steps before it fill whole
    // blocks.
    EXPECT_LE(MaxSampleDiff(next.output, f.pcm, 6 * (size_t)kBlock), 1);
    acmStreamClose(h, 0);
}

TEST_F(AcmCodec, DamagedStreamEndsWithAnError)
{
    Fixture f = Load("stereo44");
    const OggWaveExtra* extra = (const OggWaveExtra*)(f.fmt.data() + sizeof(OggWaveFormat));
    // Flips four bits of one byte, 200 bytes before the end of the headers.
    f.wave.data[extra->dwHeaderBytes - 200] ^= 0x55; // inside the setup header
    WAVEFORMATEX suggested;
    HACMSTREAM h = nullptr;
    // Opening still succeeds: it is given the format alone, and the damage lies in the data.
    ASSERT_EQ(OpenStage(f, &suggested, &h), MMSYSERR_NOERROR);
    MMRESULT last = MMSYSERR_NOERROR;
    Stage stage = StageOf(h, &last);
    // At most 100 steps, so a codec that swallowed the damage without an error would end the run
    // with failed still false.
    DriveRun run = DriveFrom(stage, f.wave.data, 0, kBlock, 100);
    EXPECT_TRUE(run.failed);
    EXPECT_NE(last, MMSYSERR_NOERROR);
    // The output of a failed step is not added to the run, so this shows that no earlier step
    // delivered sound either.
    EXPECT_TRUE(run.pcm.empty());
    EXPECT_EQ(acmStreamClose(h, 0), MMSYSERR_NOERROR);
}

// A stream at another rate goes on through the ACM's own PCM converter to the output format.
TEST_F(AcmCodec, SecondStageTakesTheSuggestedPcm)
{
    Fixture f = Load("mono22");
    WAVEFORMATEX suggested;
    HACMSTREAM first = nullptr, second = nullptr;
    ASSERT_EQ(OpenStage(f, &suggested, &first), MMSYSERR_NOERROR);
    WAVEFORMATEX out = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    ASSERT_EQ(acmStreamOpen(&second, nullptr, &suggested, &out, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME),
              MMSYSERR_NOERROR);
    MMRESULT last = MMSYSERR_NOERROR;
    Stage stage = StageOf(first, &last);
    Step step;
    // A quarter block, 8820 bytes, is 4410 mono samples. Twice the rate and twice the channels
    // make it 35280 bytes, the size of the second stage's buffer.
    ASSERT_TRUE(DoStep(stage, f.wave.data, 0, kBlock / 4, &step)) << last;
    ASSERT_EQ(step.output.size(), kBlock / 4);
    Stage outer = StageOf(second, &last);
    std::vector<uint8_t> wide(kBlock);
    uint32_t got = 0;
    EXPECT_TRUE(outer.convert(step.output.data(), (uint32_t)step.output.size(), wide.data(), kBlock, &got)) << last;
    // Asks only for some output; the exact amount is up to the ACM's converter.
    EXPECT_GT(got, 0u);
    acmStreamClose(second, 0);
    acmStreamClose(first, 0);
}

} // namespace

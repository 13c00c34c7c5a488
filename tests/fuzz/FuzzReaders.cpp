// Seeded mutations of small valid inputs, made here by the repo's own writers and tools, through
// readers of outside data: pictures, glyph sheets, hit masks, RIFF WAVE chunks, MPEG audio (the
// sound source's frame finder and the mpadec tool's decoder), character definitions (CDD),
// background frames (GANI), window definitions, archives, the script archive, save files, the
// game state they carry, the message log block,
// MSKIP.DAT, and the tools' own text inputs (wddtool, yxasm); in FuzzSound.cpp the sound
// sources read whole, the Ogg stream decoder and the oggwav tool's input; in FuzzScript.cpp the
// script machine, text scene scripts, both resume blocks and the settings values.
// Built with AddressSanitizer and UBSan: a bad read, an undefined operation, a hang (10 s on one
// input) or an allocation above 256 MB ends the run, and the input is written to
// fuzz-<reader>.bin in the working folder.
//
// Usage: fuzz_readers [seconds per reader (default 2)] [reader name part] [seed]
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "AllocWatch.h"
#include "tests/fuzz/FuzzReaders.h"
#include "graphics/AnimFrames.h"
#include "graphics/CddFile.h"
#include "graphics/HitMap.h"
#include "graphics/ImageCodec.h"
#include "tests/graphics/ImageFixtures.h"
#include "tests/graphics/scene/MaskWriter.h"
#include "tests/graphics/scene/SceneFiles.h"
#include "sound/MpaSource.h"
#include "sound/RiffWave.h"
#include "sound/SoundInput.h"
#include "tools/mpadec/MpaFile.h"
#include "tools/wddtool/WddText.h"
#include "tools/yxasm/YxAsm.h"
#include "core/ArcFile.h"
#include "core/ArcWriter.h"
#include "ui/MessageLog.h"
#include "script/ScrArcWriter.h"
#include "script/ScriptArchive.h"
#include "ui/MessageSkip.h"
#include "ui/SaveFile.h"
#include "core/GameState.h"
#include "ui/WddFile.h"
#include "tests/mpadec/MpaWriter.h"
#include "tests/ui/text/SheetFixture.h"

#if defined(__SANITIZE_ADDRESS__)
// Declared by hand and only under AddressSanitizer, whose runtime provides it. main uses it to
// have the current input saved when a report ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
#endif

namespace {

// 256 shifted by 20 bits is 268435456 bytes. It is compared with the largest single allocation of
// one input, not with the sum.
const size_t kMaxAllocation = 256u << 20;
const unsigned kHangSeconds = 10;

typedef FuzzReader Reader;

// ---- the readers -----------------------------------------------------------------------

struct Rows {
    // One block holds the whole picture and rows points into it, so pixels must not be resized
    // once the row pointers are set.
    std::vector<uint8_t> pixels;
    std::vector<uint8_t*> rows;
};

// The row allocator the decoders call once they know the picture's size. It returns one pointer
// per row, and null refuses the picture. The limit of 4194304 pixels is that of a 2048 by 2048
// picture.
uint8_t** allocRows(void* ctx, int width, int height, int bpp)
{
    // The fuzzer's pictures are small; a huge declared size is refused here as a game would.
    if ((size_t)width * height > (1u << 22))
        return nullptr;
    // ctx is the Rows object that decodePicture passed to the decoder; it owns the memory, so the
    // decoder has nothing to free.
    Rows* r = static_cast<Rows*>(ctx);
    size_t row = (size_t)width * bpp / 8;
    r->pixels.assign(row * height, 0);
    r->rows.resize(height);
    for (int y = 0; y < height; ++y)
        r->rows[y] = &r->pixels[row * y];
    return r->rows.data();
}

typedef ImgResult (*Decoder)(ImgStream*, Rows*, ImgInfo*);

// Runs the decoder and then the header probe over the same bytes. The results are dropped here as
// in the other readers: refusing bad input is a right answer, and a finding shows itself through
// the sanitizers, the alarm or the allocation limit.
void decodePicture(const Bytes& in, Decoder decode, ImgResult (*probe)(ImgStream*, ImgInfo*))
{
    ImgMemorySource src;
    ImgStream s;
    ImgInfo info;
    Rows rows;
    imgStreamFromMemory(&s, &src, in.data(), in.size());
    decode(&s, &rows, &info);
    // The decoder has moved the stream on, so it is set up afresh for the probe to start at the
    // first byte.
    imgStreamFromMemory(&s, &src, in.data(), in.size());
    probe(&s, &info);
}

void readBMP(const Bytes& in)
{
    // The lambda captures nothing, so it converts to the plain function pointer that decodePicture
    // takes, and it adds the row allocator to the call.
    decodePicture(in, [](ImgStream* s, Rows* r, ImgInfo* i) { return imgDecodeBMP(s, allocRows, r, i); },
                  imgProbeBMP);
}

void readPNG(const Bytes& in)
{
    decodePicture(in, [](ImgStream* s, Rows* r, ImgInfo* i) { return imgDecodePNG(s, allocRows, r, i); },
                  imgProbePNG);
}

void readJPEG(const Bytes& in)
{
    decodePicture(in,
                  [](ImgStream* s, Rows* r, ImgInfo* i) {
                      return imgDecodeJPEG(s, allocRows, r, i, IMG_JPEG_ANY_COLOUR);
                  },
                  imgProbeJPEG);
}

// Opens a copy of the input as a stream, which the caller must close. The copy is static because
// the stream reads from it after this function returns; the next call overwrites it, so only one
// such stream may be open at a time. For an empty input the stream holds one zero byte, while the
// readers that take a length are still told 0.
FILE* memoryFile(const Bytes& in)
{
    // fmemopen refuses an empty buffer; one zero byte past the end stands for nothing.
    static Bytes copy;
    copy = in;
    copy.push_back(0);
    return fmemopen(copy.data(), in.size() ? in.size() : 1, "rb");
}

void readGlyphSheet(const Bytes& in)
{
    FILE* fp = memoryFile(in);
    if (!fp)
        return;
    CBitmapFont font;
    font.LoadSheetStream(fp, 0);
    fclose(fp);
}

void readMask(const Bytes& in)
{
    FILE* fp = memoryFile(in);
    if (!fp)
        return;
    int w = 0, h = 0;
    // The mask is handed over in malloc memory. A refused file may give null, which free accepts.
    free(CHitMap::ReadMask(fp, 0, &w, &h));
    fclose(fp);
}

void readCdd(const Bytes& in)
{
    FILE* fp = memoryFile(in);
    if (!fp)
        return;
    CddRecord record;
    cdd_Read(fp, (long)in.size(), &record);
    fclose(fp);
}

void readGani(const Bytes& in)
{
    FILE* fp = memoryFile(in);
    if (!fp)
        return;
    GaniProgress progress = {};
    gani_Read(fp, (long)in.size(), &progress);
    // The frames live in a global, so they are released whatever the reader answered; otherwise
    // one input's frames would still be there for the next.
    gani_Free();
    fclose(fp);
}

// Takes the chunk readers through one open input, one after the other: format, cue, xhdr, data.
// Each step that needs a chunk header runs only if the chunk was found.
void readRiff(const Bytes& in)
{
    SoundSourceIO io;
    sndioInitMemory(&io);
    if (!io.Open(&io, in.data(), (uint32_t)in.size()))
        return;
    RiffChunkHeader h;
    if (riffFindFmt(&io, &h)) {
        uint32_t allocSize = 0;
        const char* why = nullptr;
        // The format chunk comes back as a new[] array that belongs to the caller, hence the array
        // form of delete. Null is harmless to it.
        delete[] riffReadFormatChunk(&io, &h, &allocSize, &why);
    }
    uint32_t start = 0, end = 0;
    riffReadCue(&io, &start, &end);
    RiffXhdr x;
    if (riffReadXhdr(&io, &x))
        riffXhdrLengthLimit(&x, 2);
    if (riffFindData(&io, &h))
        riffChunkBytesHeld(&io, &h);
    io.Close(&io);
}

// The same bytes go through two independent paths: the sound source's search for a first frame,
// and the tool's decoder over the whole input. The second runs even if the first could not open
// its input.
void readMpeg(const Bytes& in)
{
    SoundSourceIO io;
    sndioInitMemory(&io);
    if (io.Open(&io, in.data(), (uint32_t)in.size())) {
        MpaFrameHeader header;
        uint32_t start = 0, size = 0;
        mp3srcFindFrame(&io, &header, &start, &size);
        io.Close(&io);
    }
    std::vector<int16_t> pcm;
    MpaFileInfo info;
    mpafileDecode(in.data(), in.size(), pcm, &info);
}

void readWdd(const Bytes& in)
{
    FILE* fp = memoryFile(in);
    if (!fp)
        return;
    std::vector<WddRecord> records;
    wddRead(fp, (long)in.size(), &records);
    // The first reader has moved the stream, and the same bytes are now tried as the other kind of
    // definition from their start.
    rewind(fp);
    SbdDef def;
    sbdRead(fp, (long)in.size(), &def);
    fclose(fp);
    std::string text;
    wddtextDescribe(in, &text);
}

void readWddText(const Bytes& in)
{
    std::vector<uint8_t> out;
    std::string error;
    wddtextCompile(std::string(in.begin(), in.end()), &out, &error);
}

void readAsm(const Bytes& in)
{
    std::vector<uint8_t> image;
    std::string error;
    // The text is passed with its length, because a mutated input has no closing zero to stop at.
    yxasmAssemble((const char*)in.data(), in.size(), &image, &error);
}

// Readers that take a file by name get the input in this one.
const char kInputFile[] = "fuzz-input.bin";

bool writeInputFile(const char* path, const Bytes& in)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = fwrite(in.data(), 1, in.size(), f) == in.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may reach the disk only then.
    return fclose(f) == 0 && ok;
}

// A file that cannot be opened and an empty file both give empty bytes. The seed makers rely on
// this, as runReader reports an empty seed as not made.
Bytes readWholeFile(const char* path)
{
    Bytes out;
    FILE* f = fopen(path, "rb");
    if (!f)
        return out;
    int c;
    while ((c = fgetc(f)) != EOF)
        out.push_back((uint8_t)c);
    fclose(f);
    return out;
}

// Opens the input as an archive and looks up each entry by the name in its own table, so that
// damaged names, offsets and sizes are all put to use.
void readArchive(const Bytes& in)
{
    if (!writeInputFile(kInputFile, in))
        return;
    CArcFile arc;
    if (!arc.Open(kInputFile))
        return;
    for (int i = 0; i < arc.GetCount(); ++i) {
        const ArcEntry* e = arc.GetEntry(i);
        FILE* fp = nullptr;
        int size = 0;
        if (e && arc.Seek(e->name, &fp, &size) && fp && size > 0) {
            // At most the first 256 bytes of an entry are read, so a huge declared size costs
            // nothing here.
            uint8_t buf[256];
            fread(buf, 1, size < (int)sizeof buf ? (size_t)size : sizeof buf, fp);
        }
    }
}

void readScriptArchive(const Bytes& in)
{
    if (!writeInputFile(kInputFile, in))
        return;
    int need = scrarcGetDirSize(kInputFile);
    // The size comes from the input and this function allocates it, so it is held to 1048576
    // bytes. Without the limit a large declared directory would be counted as an oversized
    // allocation.
    if (need <= 0 || need > (1 << 20))
        return;
    // The archive works in this memory, so it must stay in place until scrarcClose.
    std::vector<uint8_t> memory((size_t)need);
    ScrArchive* arc = scrarcOpen(kInputFile, memory.data(), need);
    if (!arc)
        return;
    for (int32_t i = 0; i < arc->count; ++i) {
        // One byte longer than the name field and filled with zeros, so a name that takes up the
        // whole field still ends in a zero.
        char name[sizeof arc->entries[0].name + 1] = {};
        memcpy(name, arc->entries[i].name, sizeof arc->entries[0].name);
        long size = 0;
        // The entry's bytes are the caller's to free.
        free(scrarcReadEntry(arc, name, &size));
    }
    scrarcClose(arc);
}

void readMessageLog(const Bytes& in)
{
    FILE* fp = memoryFile(in);
    if (!fp)
        return;
    CMessageLog log;
    log.Read(fp);
    fclose(fp);
}

void readSaveFile(const Bytes& in)
{
    static SaveContents contents;   // large; one is enough
    savefileParse(in.data(), in.size(), &contents);
    savefileCheckLog(in.data(), in.size());
}

// The game state record as a save file holds it: taken at its size, then made safe.
void readGameState(const Bytes& in)
{
    GameState state;
    // An input shorter than the record leaves the rest at zero, and bytes beyond the record are
    // ignored. The sanitizer thus gets a fully defined record whatever the length.
    memset(&state, 0, sizeof state);
    memcpy(&state, in.data(), in.size() < sizeof state ? in.size() : sizeof state);
    gameStateSanitize(&state);
}

void readMessageSkip(const Bytes& in)
{
    if (!writeInputFile(kInputFile, in))
        return;
    CMessageSkip skip;
    skip.LoadFrom(".", kInputFile);
}

// ---- the seeds ---------------------------------------------------------------------------

std::vector<Bytes> pictureSeeds(int kind)
{
    // At 12 by 9 pixels the files stay small, so a random change has a good chance of landing in a
    // header and not in pixel data.
    std::vector<uint32_t> px = fxPattern(12, 9, 3, true);
    switch (kind) {
    case 0: {
        BmpOptions o24, o32;
        o32.bitsPerPixel = 32;
        return {fxMakeBMP(12, 9, px, o24), fxMakeBMP(12, 9, px, o32)};
    }
    case 1:
        return {fxMakePNG(12, 9, px, FX_PNG_RGB), fxMakePNG(12, 9, px, FX_PNG_RGBA, 8, true)};
    default:
        return {fxMakeJPEG(12, 9, px, 3), fxMakeJPEG(12, 9, px, 1), fxMakeJPEG(12, 9, px, 4),
                fxMakeJPEG(12, 9, px, 3, 80, true)};
    }
}

// The sum is cut to one byte: x 40 and y 0 give 280, which becomes 24.
uint8_t sheetPixel(int x, int y, int) { return (uint8_t)((x * 7 + y * 3) & 0xFF); }

std::vector<Bytes> riffSeeds()
{
    std::vector<int16_t> pcm(64);
    // The last sample is 63 * 515 = 32445, still within 16 bits.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = (int16_t)(i * 515);
    Bytes wav = mpafileWav(pcm, 2, 22050);
    // The same with a cue and an xhdr chunk before the data, as looping music carries them.
    Bytes looped(wav.begin(), wav.begin() + 36);
    // The size 52 is the 4-byte count and two points of 24 bytes, which the loop below appends.
    const uint8_t cue[] = {'c', 'u', 'e', ' ', 52, 0, 0, 0, 2, 0, 0, 0};
    looped.insert(looped.end(), cue, cue + sizeof cue);
    for (uint32_t point = 0; point < 2; ++point) {
        uint8_t p[24] = {};
        // Byte 4 is the low byte of the point's position, so the two points lie at 0 and 16.
        p[4] = (uint8_t)(point * 16);
        looped.insert(looped.end(), p, p + sizeof p);
    }
    // After the id and the size of 16 come four little-endian values: 16, 256, 0 and 9.
    const uint8_t xhdr[] = {'x', 'h', 'd', 'r', 16, 0, 0, 0, 16, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0};
    looped.insert(looped.end(), xhdr, xhdr + sizeof xhdr);
    // The plain file's data chunk starts at offset 36, so the new chunks end up between the format
    // and the samples.
    looped.insert(looped.end(), wav.begin() + 36, wav.end());
    return {wav, looped};
}

std::vector<Bytes> mpegSeeds()
{
    return {mpawrStream(MPAWR_LAYER1_STEREO, 3, 5), mpawrStream(MPAWR_L3_MIXED, 3, 6),
            mpawrStream(MPAWR_L3_LSF_INTENSITY, 3, 7)};
}

const char* const kWddTexts[] = {
    "# the pop-up menu\nversion 2\npart 102 1 0 0 200 160 10 10 0 -\n"
    "part 1105 3 0 0 0 0 0 0 102 POPUP_HIDE.png\npart 1106 3 0 40 0 0 0 0 102 POPUP_SAVE.png\n",
    "sbd 1 201 202 up.png track.png down.png thumb.png\n",
};

std::vector<Bytes> wddTextSeeds()
{
    std::vector<Bytes> seeds;
    for (const char* t : kWddTexts)
        seeds.push_back(Bytes(t, t + strlen(t)));
    return seeds;
}

// Compiles the same two texts that seed the text reader, so the binary reader starts from one file
// of window parts and one sbd file.
std::vector<Bytes> wddSeeds()
{
    std::vector<Bytes> seeds;
    for (const char* t : kWddTexts) {
        Bytes file;
        std::string error;
        if (!wddtextCompile(t, &file, &error))
            file.clear();   // an empty seed is reported
        seeds.push_back(file);
    }
    return seeds;
}

std::vector<Bytes> asmSeeds()
{
    const char* text =
        "label main\n  msgPut \"a\"\n  mov r1, 5\n  add v300, [r2], [v7]\nx:\n  jnz v1, x\n"
        "  call \"f\", \"main\"\n  .word 0x1234, -1\n  .byte 7, 255\n  end\n"
        "block hidden\n  ret\nlabel two\n  callb hidden\n";
    return {Bytes(text, text + strlen(text))};
}

std::vector<Bytes> archiveSeeds()
{
    CArcWriter w;
    const char a[] = "first entry", b[] = "\x83\x65\x83\x58\x83\x67";
    // The first two sizes count the closing zero, so "first entry" is stored as 12 bytes. The
    // third entry has no bytes at all, the case the reader must not try to read from.
    if (!w.Add("BG01.png", a, sizeof a) || !w.Add("SE\\ding.wav", b, sizeof b) || !w.Add("EMPTY", a, 0) ||
        !w.Write(kInputFile))
        return {Bytes()};
    return {readWholeFile(kInputFile)};
}

std::vector<Bytes> scriptArchiveSeeds()
{
    CScrArcWriter w;
    const char a[] = "label main\n", b[] = "YX02";
    // Here the closing zero is left out of both entries. The image is built in memory, so this
    // seed needs no file.
    if (!w.Add("MAIN.TXT", a, sizeof a - 1) || !w.Add("START.YX", b, 4) || !w.Add("EMPTY", a, 0))
        return {Bytes()};
    std::vector<unsigned char> image = w.Build();
    return {Bytes(image.begin(), image.end())};
}

std::vector<Bytes> messageLogSeeds()
{
    CMessageLog log;
    log.Add(1, "A", "\x83\x4A", "\x82\xA0\x82\xA2", "v001");
    // The second message has null where the first has texts, so the seed holds both forms.
    log.Add(2, "A", nullptr, "text", nullptr);
    FILE* f = fopen(kInputFile, "wb");
    bool ok = f && log.Write(f);
    if (f)
        fclose(f);
    return {ok ? readWholeFile(kInputFile) : Bytes()};
}

// A save file through the game's own writers: the fixed part, a resume block, the message log.
std::vector<Bytes> saveFileSeeds()
{
    static SaveImage image;
    // The image is static because of its size, so it is put back to its initial values before it
    // is filled.
    image = SaveImage();
    memcpy(image.magic, "SAVE", 4);
    image.version = 2;
    gameStateReset(&image.state);
    image.state.mode = GAMEMODE_SAVE;
    for (int i = 0; i < 9; ++i)
        image.charOrder[i] = 8 - i;   // a draw order names every character once
    strcpy(image.bgs[0].name, "bg01.png");
    // A stand-alone block of 40 bytes that starts with the RPD1 mark; the bytes after the mark are
    // filler, not a saved machine.
    Bytes script(40, 0x5A);
    memcpy(script.data(), "RPD1", 4);
    CMessageLog log;
    log.Add(1, "A", "\x83\x4A", "text", "v001");
    FILE* f = fopen(kInputFile, "wb");
    // The order of these calls is the layout of the file, and the chain stops at the first write
    // that fails.
    bool ok = f && savefileWriteImage(f, image) &&
              savefileWriteScript(f, script.data(), (int32_t)script.size()) && log.Write(f);
    if (f)
        fclose(f);
    Bytes file = ok ? readWholeFile(kInputFile) : Bytes();
    static SaveContents contents;
    if (savefileParse(file.data(), file.size(), &contents) != SAVE_OK)
        file.clear();   // a seed the reader refuses tests little: reported as not made
    return {file};
}

std::vector<Bytes> gameStateSeeds()
{
    GameState state;
    gameStateReset(&state);
    state.mode = GAMEMODE_SAVE;
    // The seed is the record's own memory, the form in which readGameState copies it back.
    const uint8_t* p = (const uint8_t*)&state;
    return {Bytes(p, p + sizeof state)};
}

std::vector<Bytes> messageSkipSeeds()
{
    CMessageSkip skip;
    skip.Check("SCENE01", 3, true);
    // 70000 does not fit in 16 bits, so the seed also has a message number beyond 65535.
    skip.Check("SCENE01", 70000, true);
    skip.Check("SCENE02", 1, true);
    if (!skip.SaveTo(".", kInputFile))
        return {Bytes()};
    return {readWholeFile(kInputFile)};
}

// One row per reader. The name does double duty: main matches its argument against it, and it
// becomes part of the name of the file that keeps the input, so two readers must not share one.
const Reader kReaders[] = {
    {"bmp", [] { return pictureSeeds(0); }, readBMP},
    {"png", [] { return pictureSeeds(1); }, readPNG},
    {"jpeg", [] { return pictureSeeds(2); }, readJPEG},
    {"glyphsheet", [] { return std::vector<Bytes>{MakeSheet(0, 2, sheetPixel)}; }, readGlyphSheet},
    {"mask", [] { return std::vector<Bytes>{mask_Build(21, 7, [](int x, int y) { return (x + y) % 3 == 0; })}; },
     readMask},
    {"cdd", [] { return std::vector<Bytes>{BuildCdd(CddSpec()).v}; }, readCdd},
    {"gani", [] { return std::vector<Bytes>{BuildGani(1, 4, 2, 4).v}; }, readGani},
    {"riff", riffSeeds, readRiff},
    {"mpeg", mpegSeeds, readMpeg},
    {"wdd", wddSeeds, readWdd},
    {"wddtext", wddTextSeeds, readWddText},
    {"yxasm", asmSeeds, readAsm},
    {"archive", archiveSeeds, readArchive},
    {"scrarc", scriptArchiveSeeds, readScriptArchive},
    {"savefile", saveFileSeeds, readSaveFile},
    {"gamestate", gameStateSeeds, readGameState},
    {"msglog", messageLogSeeds, readMessageLog},
    {"mskip", messageSkipSeeds, readMessageSkip},
};

// ---- mutation ----------------------------------------------------------------------------

struct Rng {
    // A linear congruential generator that wraps at 64 bits. Next drops the low 33 bits, since the
    // low bits of such a generator repeat after short periods, and so gives 31-bit numbers. The
    // same start value always gives the same sequence.
    uint64_t s;
    uint32_t Next()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t)(s >> 33);
    }
    // Gives 0 to n - 1, and 0 when n is 0, so callers must check for an empty range themselves
    // before they index.
    uint32_t Below(size_t n) { return n ? (uint32_t)(Next() % n) : 0; }
};

// Sizes and counts that readers get wrong: wraps, sign changes, past-the-end.
const uint32_t kInteresting[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFF8u,
                                 0xFFFFFFFFu, 0x10000, 16384, 16385, 1500000000u};

// Applies one to four changes in a row: flip a bit, set a byte, set a 32-bit field, cut the end,
// repeat a slice or remove one. The size is taken anew for each step because the earlier ones may
// have changed it. A buffer that becomes empty stays empty, and as a repeated slice can at most
// double the input, it grows to no more than 16 times its seed.
void mutate(Bytes* b, Rng* rng)
{
    int steps = 1 + (int)rng->Below(4);
    for (int i = 0; i < steps; ++i) {
        size_t n = b->size();
        switch (rng->Below(6)) {
        case 0:
            if (n)
                (*b)[rng->Below(n)] ^= (uint8_t)(1u << rng->Below(8));
            break;
        case 1:
            if (n)
                (*b)[rng->Below(n)] = (uint8_t)kInteresting[rng->Below(sizeof kInteresting / 4)];
            break;
        case 2:
            if (n >= 4) {
                uint32_t v = kInteresting[rng->Below(sizeof kInteresting / 4)];
                // The last start allowed is n - 4, so the four bytes fit; with n of 4 only offset
                // 0 is left.
                size_t at = rng->Below(n - 3);
                bool big = rng->Below(2) != 0;   // PNG and JPEG fields are big-endian
                for (int k = 0; k < 4; ++k)
                    (*b)[at + k] = (uint8_t)(v >> (8 * (big ? 3 - k : k)));
            }
            break;
        case 3:
            b->resize(rng->Below(n + 1));
            break;
        case 4:
            if (n) {
                // The length is 1 to n - from, so the slice is never empty and never runs past the
                // end.
                size_t from = rng->Below(n), len = 1 + rng->Below(n - from);
                // The slice is copied out first, because a vector may not insert a range of its
                // own elements.
                Bytes slice(b->begin() + (long)from, b->begin() + (long)(from + len));
                b->insert(b->begin() + (long)rng->Below(n + 1), slice.begin(), slice.end());
            }
            break;
        default:
            if (n) {
                size_t from = rng->Below(n);
                // Removes at least one byte and at most all from this point to the end.
                b->erase(b->begin() + (long)from, b->begin() + (long)(from + 1 + rng->Below(n - from)));
            }
            break;
        }
    }
}

// ---- the run -----------------------------------------------------------------------------

const char* gCurrentName = "";
// Points at the input in runReader while a reader works on it and is null between inputs, so that
// saveCurrent writes nothing when the process ends outside a reader.
const Bytes* gCurrent = nullptr;

std::string inputPath(const char* reader)
{
    return std::string("fuzz-") + reader + ".bin";
}

// Each input is written to the reader's file before it runs, so that a finding that ends the
// process without calling back (an undefined operation) still leaves it; a clean run removes it.
class InputRecord {
public:
    // If the file cannot be opened the descriptor is -1 and Keep does nothing; the run goes on
    // without the record.
    explicit InputRecord(const char* reader)
        : m_path(inputPath(reader)), m_fd(open(m_path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644)) {}
    // Writes over the file from its start and then cuts it to the new length. Without the cut, an
    // input of 300 bytes after one of 500 would keep 200 bytes of the older one. The calls bypass
    // stdio, so no data waits in a buffer that an abrupt end would lose. After a failed write the
    // record is given up.
    void Keep(const Bytes& input)
    {
        if (m_fd >= 0 && (pwrite(m_fd, input.data(), input.size(), 0) != (ssize_t)input.size() ||
                          ftruncate(m_fd, (off_t)input.size()) != 0)) {
            close(m_fd);
            m_fd = -1;
        }
    }
    // Called only after a run without a finding. No destructor does this, so an early return from
    // runReader leaves the file in place.
    void Remove()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
        unlink(m_path.c_str());
    }

private:
    std::string m_path;
    int m_fd;
};

// Writes the input to the same path as InputRecord, and so also covers the case where that one
// could not keep it.
void saveCurrent()
{
    if (!gCurrent)
        return;
    std::string path = inputPath(gCurrentName);
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(gCurrent->data(), 1, gCurrent->size(), f);
        fclose(f);
    }
    fprintf(stderr, "fuzz_readers: %s: the input is in %s\n", gCurrentName, path.c_str());
}

void onHang(int)
{
    fprintf(stderr, "fuzz_readers: %s: one input took more than %u s\n", gCurrentName, kHangSeconds);
    saveCurrent();
    // Leaves at once, without destructors or exit handlers, as the interrupted reader may be in
    // any state. Code 3 tells a hang from the 1 that main returns.
    _exit(3);
}

// Runs one reader for the given time; false on a finding.
bool runReader(const Reader& r, double seconds, uint64_t seed)
{
    // The seeds are made before the alarm and the allocation watch start, so the cost of making
    // them is not held against the reader.
    std::vector<Bytes> seeds = r.seeds();
    for (const Bytes& s : seeds) {
        if (s.empty()) {
            fprintf(stderr, "fuzz_readers: %s: a seed could not be made\n", r.name);
            return false;
        }
    }
    // Each reader starts from the same value, so running one alone by name goes through the same
    // inputs as in a full run. The time limit decides only how many of them are reached.
    Rng rng = {seed};
    gCurrentName = r.name;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long runs = 0;
    InputRecord record(r.name);
    do {
        // A fresh copy of a seed each time: changes do not pile up from one input to the next.
        Bytes input = seeds[rng.Below(seeds.size())];
        if (runs > 0)
            mutate(&input, &rng);   // the first run is a seed as it is
        // This must come before the read, or an input that ends the process would not be on disk.
        record.Keep(input);
        gCurrent = &input;
        // A new watch for each input, set up after the mutation and the record, so that only the
        // reader's own allocations are measured.
        CAllocWatch watch;
        alarm(kHangSeconds);
        r.read(input);
        // Cancels the pending alarm, so the time until the next input does not count.
        alarm(0);
        if (watch.LargestBytes() > kMaxAllocation) {
            fprintf(stderr, "fuzz_readers: %s: one allocation of %zu bytes\n", r.name, watch.LargestBytes());
            saveCurrent();
            return false;
        }
        gCurrent = nullptr;
        // The clock is looked at only after an input, so at least the unchanged seed runs even
        // when the time given is 0.
        ++runs;
    } while (std::chrono::steady_clock::now() < until);
    record.Remove();
    printf("%-12s %8ld inputs\n", r.name, runs);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? atof(argv[1]) : 2.0;
    const char* only = argc > 2 ? argv[2] : "";
    // Base 0 lets the seed be given in decimal or, with 0x in front, in hexadecimal.
    uint64_t seed = argc > 3 ? strtoull(argv[3], nullptr, 0) : 20261219u;
    // The handler must be in place before the first alarm, whose default action would end the
    // process without saving the input.
    signal(SIGALRM, onHang);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(saveCurrent);
#endif
    // The fixed table is copied into a list so that the two other files can append their readers
    // before the loop.
    std::vector<Reader> readers(kReaders, kReaders + sizeof kReaders / sizeof kReaders[0]);
    fuzzSoundReaders(&readers);
    fuzzScriptReaders(&readers);
    bool ok = true;
    for (const Reader& r : readers) {
        // A part of a name is enough, so "wdd" runs "wddtext" as well. runReader stands before the
        // && so that the remaining readers still run after one has a finding.
        if (strstr(r.name, only))
            ok = runReader(r, seconds, seed) && ok;
    }
    return ok ? 0 : 1;
}

/*
 * Finds the first MPEG audio frame in a memory image, decodes the frames from there to 16-bit
 * samples, and can wrap samples in a WAVE image. mpafileDecode calls mpafileFindFrame first, since
 * the header found there sets up the decoder and the format sizes the buffers. The decoder's state
 * is the shared mpaState, which mpafileCount reads right after a Layer III frame, before the next
 * decode changes it. Positions the decoder refuses are skipped by searching for the next sync.
 */
#include "tools/mpadec/MpaFile.h"

#include "mpadec/MpaState.h"
#include "sound/RiffWave.h"
#include "sound/SoundInput.h"

#include <string.h>

// Splits the four header bytes into fields without checking them; b must hold four bytes. bitrate
// and sampleRate are left for the caller, which looks them up in the rate tables.
static void mpafileParseHeader(const uint8_t* b, MpaFrameHeader* h)
{
    h->id = (b[1] >> 3) & 1;
    h->layerCode = (b[1] >> 1) & 3;
    h->protectionBit = b[1] & 1;
    h->bitrateIndex = b[2] >> 4;
    h->samplingRateIndex = (b[2] >> 2) & 3;
    h->paddingBit = (b[2] >> 1) & 1;
    h->privateBit = b[2] & 1;
    h->mode = b[3] >> 6;
    h->modeExtension = (b[3] >> 4) & 3;
    h->copyright = (b[3] >> 3) & 1;
    h->original = (b[3] >> 2) & 1;
    h->emphasis = b[3] & 3;
}

// The "data" chunk found by the game's own chunk walker, which stops at sizes past the end.
static bool mpafileFindRiffData(const uint8_t* data, size_t size, size_t* start, size_t* end)
{
    if (size > 0x7FFFFFFF) return false;
    SoundSourceIO io;
    sndioInitMemory(&io);
    RiffChunkHeader h;
    uint32_t at = 0;
    // The walker leaves the read position at the first byte of the chunk's contents, which Tell
    // turns into the start offset.
    bool found = io.Open(&io, data, uint32_t(size)) && riffFindData(&io, &h) && io.Tell(&io, &at);
    if (found) {
        *start = at;
        *end = at + size_t(riffChunkBytesHeld(&io, &h));
    }
    io.Close(&io);
    return found;
}

int mpafileFindFrame(const uint8_t* data, size_t size, MpaFileInfo* info)
{
    // The counters in info start from zero here, and stay zero if no frame is found.
    memset(info, 0, sizeof *info);
    if (size < 4) return 0;
    size_t end = size;
    // Leaves out a 128-byte ID3 version 1 tag at the end. For a RIFF file, the chunk's own end
    // replaces this value.
    if (size >= 128 && memcmp(data + size - 128, "TAG", 3) == 0) end -= 128;
    size_t start = 0;
    if (memcmp(data, "RIFF", 4) == 0) {
        if (!mpafileFindRiffData(data, size, &start, &end)) return 0;
    } else if (memcmp(data, "ID3", 3) == 0) {
        if (size < 10) return 0;
        // The tag size has seven bits per byte and leaves out the 10-byte tag header. Size bytes
        // 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the search starts at 267.
        start = 10 + ((data[6] & 0x7F) << 21 | (data[7] & 0x7F) << 14 | (data[8] & 0x7F) << 7 | (data[9] & 0x7F));
        if (start >= end) return 0;
    }
    // The first sync among the first 1024 bytes whose header is usable and whose frame is followed
    // by the next frame's sync (or ends the data): a stray 0xFFF inside other data is passed over.
    size_t window = end - start < 1024 ? end - start : 1024;
    MpaBitrateRows bitrates;
    MpaRateRows rates;
    mpaGetRateTables(&bitrates, &rates);
    for (size_t i = 0; i + 1 < window; i++) {
        const uint8_t* b = data + start + i;
        if (!(b[0] == 0xFF && (b[1] & 0xF0) == 0xF0) || start + i + 4 > end) continue;
        MpaFrameHeader h;
        mpafileParseHeader(b, &h);
        // Layer code 0 is reserved, and would index the bitrate table at -1 below.
        if (h.layerCode == 0) continue;
        h.bitrate = bitrates[h.id][h.layerCode - 1][h.bitrateIndex];
        h.sampleRate = rates[h.id][h.samplingRateIndex];
        MpaOutputFormat f;
        if (h.bitrate == 0 || h.sampleRate == 0 || !mpaGetOutputFormat(&h, &f)) continue;
        size_t next = start + i + size_t(f.frameBytes) + size_t(h.paddingBit ? f.frameBytesPadded - f.frameBytes : 0);
        // The next header must agree in version and layer; the mask drops only the protection bit,
        // which may differ. With fewer than two bytes left, the frame has to end exactly at the
        // end of the data.
        bool followed = next + 2 <= end ? data[next] == 0xFF && (data[next + 1] & 0xFE) == (b[1] & 0xFE)
                                        : next == end;
        if (!followed) continue;
        info->header = h;
        info->format = f;
        info->dataStart = start + i;
        info->dataEnd = end;
        return 1;
    }
    return 0;
}

// Reads the decoder's view of the Layer III frame just decoded.
static void mpafileCount(MpaFileInfo* info)
{
    const MpaDecoder& s = mpaState;
    if (s.resStart < 0) {
        info->silentFrames++;
        return;
    }
    info->midSideFrames += s.msOn;
    info->intensityFrames += s.isOn;
    // An MPEG-1 frame has two granules, the others one, so a stereo MPEG-1 frame adds four to
    // blockTypes in total.
    for (int gr = 0; gr < (info->header.id ? 2 : 1); gr++)
        for (int ch = 0; ch < info->format.channels; ch++) {
            const MpaL3SideInfo& si = s.side[gr][ch];
            // blockType only counts when window switching is on; otherwise the block is normal,
            // type 0.
            info->blockTypes[si.windowSwitching ? si.blockType : 0]++;
            info->mixedBlocks += si.windowSwitching && si.blockType == 2 && si.mixedBlock;
        }
}

int mpafileDecode(const uint8_t* data, size_t size, std::vector<int16_t>& pcm, MpaFileInfo* info)
{
    pcm.clear();
    if (!mpafileFindFrame(data, size, info) || !mpaInit(&info->header)) return 0;
    const MpaOutputFormat& f = info->format;
    size_t bytes = info->dataEnd - info->dataStart;
    // The decoder may look at one padding unit and two bytes behind a frame.
    std::vector<uint8_t> buf(bytes + size_t(f.frameBytesPadded) + 16, 0);
    memcpy(buf.data(), data + info->dataStart, bytes);
    std::vector<int16_t> frame(size_t(f.pcmBytesPerFrame) / 2);
    size_t pos = 0;
    // A tail shorter than an unpadded frame is dropped.
    while (pos + size_t(f.frameBytes) <= bytes) {
        uint64_t r = mpaDecodeFrame(buf.data() + pos, frame.data());
        // The low half of the result is the input bytes used, the high half the PCM bytes written.
        uint32_t consumed = uint32_t(r), produced = uint32_t(r >> 32);
        if (produced == 0 || consumed == 0) {
            // Not a frame here: look for the next sync.
            pos++;
            // Counts one per refused position, however many bytes the search below then passes.
            info->framesSkipped++;
            while (pos + 1 < bytes && !(buf[pos] == 0xFF && (buf[pos + 1] & 0xF0) == 0xF0)) pos++;
            continue;
        }
        pcm.insert(pcm.end(), frame.begin(), frame.begin() + produced / 2);
        info->framesDecoded++;
        if (info->header.layerCode == 1) mpafileCount(info);
        pos += consumed;
    }
    return 1;
}

// Appends x low byte first, whatever the byte order of the machine.
static void mpafilePut32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; i++) v.push_back(uint8_t(x >> (8 * i)));
}

std::vector<uint8_t> mpafileWav(const std::vector<int16_t>& pcm, int channels, int rate)
{
    std::vector<uint8_t> v;
    uint32_t dataBytes = uint32_t(pcm.size() * 2);
    v.insert(v.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36.
    mpafilePut32(v, 36 + dataBytes);
    v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    mpafilePut32(v, 16);
    // Two 16-bit fields in one write: format tag 1 (PCM) in the low half, channels in the high
    // half. Stereo gives 0x00020001.
    mpafilePut32(v, 1 | uint32_t(channels) << 16);
    mpafilePut32(v, uint32_t(rate));
    mpafilePut32(v, uint32_t(rate * channels * 2));
    // Block size and bits per sample, packed the same way: stereo gives 4 and 16.
    mpafilePut32(v, uint32_t(channels * 2) | 16u << 16);
    v.insert(v.end(), {'d', 'a', 't', 'a'});
    mpafilePut32(v, dataBytes);
    for (int16_t s : pcm) {
        v.push_back(uint8_t(uint16_t(s)));
        v.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return v;
}

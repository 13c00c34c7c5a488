/*
 * Wraps an Ogg Vorbis stream in a RIFF WAVE file without decoding the audio. OggWavDescribe walks
 * the Ogg pages with CStreamWalk to learn the format, the size of the headers and the length, and
 * fills an OggWavInfo. OggWavBuild then writes that description and the unchanged stream bytes as
 * chunks. The same data and size should go to both, because the description stores the stream's
 * size as well.
 */
#include "tools/oggwav/OggWav.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <string.h>

namespace {

// Below 2^31, so a size still fits a 32-bit signed long for libogg, and the RIFF size with its
// headers added cannot overflow 32 bits.
const uint32_t kMaxDataBytes = 0x7FFF0000u;

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back((uint8_t)(v & 0xFF));
    out.push_back((uint8_t)((v >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// id must have at least four characters; exactly four are copied, without the terminator.
void PutId(std::vector<uint8_t>& out, const char* id)
{
    out.insert(out.end(), id, id + 4);
}

// Walks the pages of the first Vorbis stream: its headers, where they end, its last position.
class CStreamWalk {
public:
    // m_stream is not set up here, because it needs the serial number of a page not yet read.
    CStreamWalk()
    {
        ogg_sync_init(&m_sync);
        vorbis_info_init(&m_info);
        vorbis_comment_init(&m_comment);
    }
    ~CStreamWalk()
    {
        if (m_streamReady)
            ogg_stream_clear(&m_stream);
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
        ogg_sync_clear(&m_sync);
    }

    // Meant for one call per object, as the stream state and counts are not reset. The results in
    // the public fields are complete only when it returns true; otherwise error holds the reason.
    bool Run(const uint8_t* data, size_t size, std::string* error)
    {
        char* buffer = ogg_sync_buffer(&m_sync, (long)size);
        if (!buffer)
            return Fail(error, "out of memory");
        memcpy(buffer, data, size);
        ogg_sync_wrote(&m_sync, (long)size);
        uint64_t offset = 0;
        for (;;) {
            ogg_page page;
            // Returns the size of a whole page, 0 when no further whole page is held, or minus the
            // number of bytes skipped to find a page start.
            long r = ogg_sync_pageseek(&m_sync, &page);
            if (r == 0)
                break;
            if (r < 0) {
                // Stray bytes are refused until the Vorbis stream is found. Later ones are passed
                // over but still counted, so offset stays a true position in the data.
                if (!m_streamReady)
                    return Fail(error, "the data does not begin with an Ogg page");
                offset += (uint64_t)-r;
                continue;
            }
            // Advanced before the call, so Page receives the offset just behind the page.
            offset += (uint64_t)r;
            if (!Page(page, offset, error))
                return false;
            if (m_ended)
                break;
        }
        if (m_headers < 3)
            return Fail(error, m_streamReady ? "the Vorbis headers are incomplete" : "no Vorbis stream");
        return true;
    }

    vorbis_info m_info;
    uint32_t m_headerBytes = 0;
    int64_t m_lastGranule = 0;

private:
    static bool Fail(std::string* error, const char* text)
    {
        *error = text;
        return false;
    }

    // Returns false only on an error; a page that is merely of no interest gives true.
    bool Page(ogg_page& page, uint64_t end, std::string* error)
    {
        if (!m_streamReady) {
            // In Ogg the first pages of all streams come before any other page, so a later kind of
            // page here means no Vorbis stream is coming.
            if (!ogg_page_bos(&page))
                return Fail(error, "no Vorbis stream among the first pages");
            // A Vorbis identification header starts with the byte 1 and "vorbis", seven bytes in
            // all. The first page of some other stream is skipped.
            if (page.body_len < 7 || page.body[0] != 1 || memcmp(page.body + 1, "vorbis", 6) != 0)
                return true;
            ogg_stream_init(&m_stream, ogg_page_serialno(&page));
            m_streamReady = true;
        }
        if (ogg_page_serialno(&page) != m_stream.serialno)
            return true;
        if (m_headers < 3) {
            ogg_stream_pagein(&m_stream, &page);
            ogg_packet packet;
            int r;
            // Headers may share a page or spread over several: 0 means the packet needs another
            // page, and a negative value means data was lost.
            while (m_headers < 3 && (r = ogg_stream_packetout(&m_stream, &packet)) != 0) {
                if (r < 0 || vorbis_synthesis_headerin(&m_info, &m_comment, &packet) != 0)
                    return Fail(error, "damaged Vorbis headers");
                // Vorbis audio begins on a fresh page after the third header, so the end of this
                // page is where the audio starts.
                if (++m_headers == 3)
                    m_headerBytes = (uint32_t)end;
            }
        }
        // A position of -1 marks a page on which no packet ends, so the last real position is
        // kept.
        if (ogg_page_granulepos(&page) >= 0 && m_headers == 3)
            m_lastGranule = ogg_page_granulepos(&page);
        if (ogg_page_eos(&page))
            m_ended = true;
        return true;
    }

    ogg_sync_state m_sync;
    // Valid only while m_streamReady is true; the destructor checks that before clearing it.
    ogg_stream_state m_stream;
    vorbis_comment m_comment;
    bool m_streamReady = false;
    bool m_ended = false;
    int m_headers = 0;
};

} // namespace

// On failure, error is set and info is left untouched.
bool OggWavDescribe(const uint8_t* data, size_t size, uint16_t tag, OggWavInfo* info, std::string* error)
{
    if (!OggWaveIsTag(tag)) {
        *error = "not an Ogg Vorbis format tag";
        return false;
    }
    if (size > kMaxDataBytes) {
        *error = "the stream is too large for a WAVE file";
        return false;
    }
    CStreamWalk walk;
    if (!walk.Run(data, size, error))
        return false;
    const vorbis_info& vi = walk.m_info;
    if (vi.channels < 1 || vi.channels > 2) {
        *error = "only mono and stereo streams are supported";
        return false;
    }
    const uint64_t frames = walk.m_lastGranule > 0 ? (uint64_t)walk.m_lastGranule : 0;
    // Bytes per second, rounded up: 160001 bytes over 441000 frames at 44100 Hz give 16001. The
    // product can pass 32 bits, hence the 64-bit arithmetic. With no known length, the nominal bit
    // rate divided by 8 stands in.
    uint64_t avg = frames ? ((uint64_t)size * (uint64_t)vi.rate + frames - 1) / frames
                          : (vi.bitrate_nominal > 0 ? (uint64_t)vi.bitrate_nominal / 8 : 0);
    memset(info, 0, sizeof(*info));
    info->format.wFormatTag = tag;
    info->format.nChannels = (uint16_t)vi.channels;
    info->format.nSamplesPerSec = (uint32_t)vi.rate;
    info->format.nAvgBytesPerSec = avg > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)avg;
    info->format.nBlockAlign = 1;
    info->format.wBitsPerSample = 16;
    info->format.cbSize = sizeof(OggWaveExtra);
    info->extra.dwHeaderBytes = walk.m_headerBytes;
    // A length that does not fit 32 bits is stored as 0, the same as an unknown one.
    info->extra.dwFrames = frames > 0xFFFFFFFFu ? 0 : (uint32_t)frames;
    info->extra.dwDataBytes = (uint32_t)size;
    return true;
}

std::vector<uint8_t> OggWavBuild(const OggWavInfo& info, const uint8_t* data, size_t size)
{
    // Has to equal the bytes written field by field below: 18 for the format and 12 for the extra
    // fields.
    const uint32_t fmtSize = sizeof(OggWaveFormat) + sizeof(OggWaveExtra);
    // RIFF chunks are padded to an even length. The pad byte counts in the RIFF size but not in
    // the data chunk's size: 5 stream bytes give a data size of 5 and a RIFF size of 56.
    const uint32_t pad = (uint32_t)(size & 1);
    std::vector<uint8_t> out;
    out.reserve(44 + fmtSize + size);
    PutId(out, "RIFF");
    Put32(out, 4 + 8 + fmtSize + 8 + (uint32_t)size + pad);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, fmtSize);
    const OggWaveFormat& f = info.format;
    Put16(out, f.wFormatTag);
    Put16(out, f.nChannels);
    Put32(out, f.nSamplesPerSec);
    Put32(out, f.nAvgBytesPerSec);
    Put16(out, f.nBlockAlign);
    Put16(out, f.wBitsPerSample);
    Put16(out, f.cbSize);
    Put32(out, info.extra.dwHeaderBytes);
    Put32(out, info.extra.dwFrames);
    Put32(out, info.extra.dwDataBytes);
    PutId(out, "data");
    Put32(out, (uint32_t)size);
    out.insert(out.end(), data, data + size);
    if (pad)
        out.push_back(0);
    return out;
}

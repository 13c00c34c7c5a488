#include "tools/vorbisacm/VorbisStream.h"

#include <math.h>
#include <string.h>
#include <algorithm>
#include <new>

namespace {

const uint32_t kMinSourceBytes = 256;         // smallest input worth a call
const uint32_t kMaxSourceBytes = 4u << 20;    // largest input recommended for one call
const uint32_t kPageSlack = 8192;             // room for the page that completes the estimate
const uint32_t kDefaultHeaderBytes = 65536;   // header allowance when the format gives none
const uint32_t kDefaultBytesPerSec = 16000;   // stream rate assumed when the format gives none
const uint32_t kMaxStreamBytes = 0x7FFF0000u; // the kept stream stays addressable in 32 bits
const size_t kQueueCompact = 1u << 20;        // delivered queue bytes dropped at this size
const unsigned kOggHeaderBytes = 27;          // fixed part of a page header
const uint32_t kSureMatchBytes = 64;          // matching bytes that no chance gives twice

bool AllZero(const uint8_t* p, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

bool IsVorbisIdentPage(const ogg_page& page)
{
    return page.body_len >= 7 && page.body[0] == 1 && memcmp(page.body + 1, "vorbis", 6) == 0;
}

int16_t ToSample(float v)
{
    long s = lrintf(v * 32768.f);
    if (s > 32767)
        s = 32767;
    else if (s < -32768)
        s = -32768;
    return (int16_t)s;
}

} // namespace

CVorbisStream::CVorbisStream(uint32_t rate, uint32_t channels, const VorbisHints& hints)
    : m_rate(rate), m_channels(channels), m_hints(hints)
{
    ogg_sync_init(&m_sync);
    InitDecoder();
}

CVorbisStream::~CVorbisStream()
{
    ClearDecoder();
    ogg_sync_clear(&m_sync);
}

void CVorbisStream::InitDecoder()
{
    vorbis_info_init(&m_info);
    vorbis_comment_init(&m_comment);
}

void CVorbisStream::ClearDecoder()
{
    if (m_dspReady) {
        vorbis_block_clear(&m_block);
        vorbis_dsp_clear(&m_dsp);
        m_dspReady = false;
    }
    vorbis_comment_clear(&m_comment);
    vorbis_info_clear(&m_info);
    if (m_streamReady) {
        ogg_stream_clear(&m_ogg);
        m_streamReady = false;
    }
}

void CVorbisStream::Reset()
{
    ClearDecoder();
    ogg_sync_clear(&m_sync);
    ogg_sync_init(&m_sync);
    InitDecoder();
    std::vector<uint8_t>().swap(m_bytes);
    std::vector<Page>().swap(m_pages);
    std::vector<CallRecord>().swap(m_calls);
    std::vector<uint8_t>().swap(m_queue);
    m_bytesClosed = m_dataEnded = false;
    m_dataEnd = 0;
    m_feedPos = m_scanPos = m_maxPageSize = 0;
    m_haveSerial = false;
    m_serial = 0;
    m_headers = 0;
    m_firstAudioPage = m_nextPage = m_queueHead = 0;
    m_ended = m_baseKnown = false;
    m_granuleBase = 0;
    m_decodedFrames = m_deliveredFrames = 0;
    m_error = VORBIS_OK;
}

VorbisResult CVorbisStream::Convert(const uint8_t* src, uint32_t srcSize, uint8_t* dst,
                                    uint32_t dstSize, uint32_t* produced)
{
    *produced = 0;
    if (m_error)
        return m_error;
    try {
        // Zero fill after the data's end is never a restart and never extends the records. It
        // comes in recommended amounts, so it marks where the data ended; a zero byte is data.
        const bool zero = AllZero(src, srcSize);
        if (zero && srcSize >= kMinSourceBytes && !m_dataEnded) {
            m_dataEnded = true;
            m_dataEnd = m_feedPos;
        }
        uint32_t at = m_feedPos;
        const CallRecord* found = nullptr;
        if (!Locate(src, srcSize, &at, zero ? nullptr : &found))
            return m_error = VORBIS_ERR_POSITION;
        const bool restart = found != nullptr;
        const CallRecord record = restart ? *found : CallRecord{0, 0, 0};
        const bool extends = !zero && !restart && !m_bytesClosed && at == m_bytes.size();

        VorbisResult result = Keep(src, srcSize, at);
        uint32_t limit = dstSize - dstSize % BlockAlign();
        if (result == VORBIS_OK && restart) {
            result = SeekFrame(record.outputFrame);
            limit = std::min(limit, record.delivered);
        }
        const uint64_t framesBefore = m_deliveredFrames;
        if (result == VORBIS_OK)
            result = DecodeUntil(limit);
        if (result != VORBIS_OK)
            return m_error = result;

        uint32_t n = std::min(Queued(), limit);
        Deliver(dst, n);
        *produced = n;
        if (extends)
            m_calls.push_back(CallRecord{at, framesBefore, n});
        uint64_t next = (uint64_t)at + srcSize;
        m_feedPos = next > kMaxStreamBytes ? kMaxStreamBytes : (uint32_t)next;
        return VORBIS_OK;
    } catch (const std::bad_alloc&) {
        return m_error = VORBIS_ERR_NOMEM;
    }
}

// Where the input belongs: the continuation of the last call, or the start of an earlier call
// that extended the stream (a restart; only when restart is given). Input that goes on beyond
// the kept bytes can hold anything, so a short one may begin like an earlier call by chance (the
// last byte of the data, say): such input is a restart only when it matches over
// kSureMatchBytes, or when it lies past the data's end, where nothing can continue the data.
bool CVorbisStream::Locate(const uint8_t* src, uint32_t size, uint32_t* at,
                           const CallRecord** restart) const
{
    const uint32_t kept = (uint32_t)m_bytes.size();
    const uint32_t overlap = m_feedPos < kept ? std::min(size, kept - m_feedPos) : 0;
    const bool continues = overlap == 0 || memcmp(src, &m_bytes[m_feedPos], overlap) == 0;
    if (continues && (overlap == size || overlap >= kSureMatchBytes)) {
        *at = m_feedPos;
        return true;
    }
    const bool pastDataEnd = m_dataEnded && m_feedPos + overlap >= m_dataEnd;
    const uint32_t proof = continues && !pastDataEnd ? kSureMatchBytes : 1;
    if (restart && size >= proof) {
        for (const CallRecord& call : m_calls) {
            uint32_t n = std::min(size, kept - call.inputStart);
            if (n >= proof && src[0] == m_bytes[call.inputStart] &&
                memcmp(src, &m_bytes[call.inputStart], n) == 0) {
                *at = call.inputStart;
                *restart = &call;
                return true;
            }
        }
    }
    *at = m_feedPos;
    return continues;
}

// Keeps the part of the input beyond the kept bytes and finds the pages in it.
VorbisResult CVorbisStream::Keep(const uint8_t* src, uint32_t size, uint32_t at)
{
    const uint32_t kept = (uint32_t)m_bytes.size();
    if (m_bytesClosed || (uint64_t)at + size <= kept)
        return VORBIS_OK;
    const uint32_t skip = kept - at;
    const uint32_t n = size - skip;
    if ((uint64_t)kept + n > kMaxStreamBytes)
        return VORBIS_ERR_NOMEM;
    m_bytes.insert(m_bytes.end(), src + skip, src + size);
    char* buffer = ogg_sync_buffer(&m_sync, (long)n);
    if (!buffer)
        return VORBIS_ERR_NOMEM;
    memcpy(buffer, src + skip, n);
    ogg_sync_wrote(&m_sync, (long)n);
    return ScanPages();
}

VorbisResult CVorbisStream::ScanPages()
{
    for (;;) {
        ogg_page page;
        long r = ogg_sync_pageseek(&m_sync, &page);
        if (r == 0)
            return VORBIS_OK;
        if (r < 0) {
            // The data must begin with the stream's first page; later damage is skipped.
            if (!m_haveSerial)
                return VORBIS_ERR_DAMAGED;
            m_scanPos += (uint32_t)-r;
            continue;
        }
        const uint32_t offset = m_scanPos;
        m_scanPos += (uint32_t)r;
        if (!m_haveSerial) {
            if (!ogg_page_bos(&page))
                return VORBIS_ERR_DAMAGED;
            if (!IsVorbisIdentPage(page))
                continue; // another logical stream in front of ours
            m_serial = ogg_page_serialno(&page);
            m_haveSerial = true;
            if (ogg_stream_init(&m_ogg, m_serial) != 0)
                return VORBIS_ERR_NOMEM;
            m_streamReady = true;
        }
        if (m_bytesClosed || ogg_page_serialno(&page) != m_serial)
            continue;
        const bool eos = ogg_page_eos(&page) != 0;
        m_pages.push_back(Page{offset, (uint32_t)r, ogg_page_granulepos(&page), eos});
        m_maxPageSize = std::max(m_maxPageSize, (uint32_t)r);
        if (eos) {
            // A chained or trailing part is not played: the kept stream ends with this page.
            m_bytesClosed = true;
            m_bytes.resize(m_scanPos);
        }
    }
}

VorbisResult CVorbisStream::DecodeUntil(uint32_t queuedBytes)
{
    while (Queued() < queuedBytes && !m_ended && m_nextPage < m_pages.size()) {
        VorbisResult r = DecodePage(m_nextPage++);
        if (r != VORBIS_OK)
            return r;
    }
    return VORBIS_OK;
}

VorbisResult CVorbisStream::DecodePage(size_t index)
{
    const Page page = m_pages[index];
    ogg_page og;
    og.header = &m_bytes[page.offset];
    og.header_len = kOggHeaderBytes + og.header[kOggHeaderBytes - 1];
    og.body = og.header + og.header_len;
    og.body_len = (long)page.size - og.header_len;
    if (ogg_stream_pagein(&m_ogg, &og) != 0)
        return VORBIS_OK;
    const int headersBefore = m_headers;
    for (;;) {
        ogg_packet packet;
        int r = ogg_stream_packetout(&m_ogg, &packet);
        if (r == 0)
            break;
        if (r < 0) {
            // A hole in the audio is passed over; one among the headers leaves nothing to decode.
            if (m_headers < 3)
                return VORBIS_ERR_DAMAGED;
            continue;
        }
        VorbisResult v = DecodePacket(&packet);
        if (v != VORBIS_OK)
            return v;
    }
    if (headersBefore < 3 && m_headers == 3)
        m_firstAudioPage = index + 1;
    if (m_headers == 3 && index >= m_firstAudioPage && page.granule >= 0 && !m_baseKnown) {
        m_granuleBase = page.granule - (int64_t)m_decodedFrames;
        m_baseKnown = true;
    }
    if (page.eos) {
        if (m_headers < 3)
            return VORBIS_ERR_DAMAGED;
        m_ended = true;
    }
    return VORBIS_OK;
}

VorbisResult CVorbisStream::DecodePacket(ogg_packet* packet)
{
    if (m_headers < 3) {
        if (vorbis_synthesis_headerin(&m_info, &m_comment, packet) != 0)
            return VORBIS_ERR_DAMAGED;
        if (++m_headers < 3)
            return VORBIS_OK;
        if ((uint32_t)m_info.rate != m_rate || (uint32_t)m_info.channels != m_channels)
            return VORBIS_ERR_FORMAT;
        if (vorbis_synthesis_init(&m_dsp, &m_info) != 0)
            return VORBIS_ERR_DAMAGED;
        vorbis_block_init(&m_dsp, &m_block);
        m_dspReady = true;
        return VORBIS_OK;
    }
    // A damaged audio packet is dropped, as players do; the stream goes on after it.
    if (vorbis_synthesis(&m_block, packet) == 0)
        vorbis_synthesis_blockin(&m_dsp, &m_block);
    TakePcm();
    return VORBIS_OK;
}

void CVorbisStream::TakePcm()
{
    float** pcm;
    int frames;
    while ((frames = vorbis_synthesis_pcmout(&m_dsp, &pcm)) > 0) {
        size_t old = m_queue.size();
        m_queue.resize(old + (size_t)frames * BlockAlign());
        uint8_t* out = &m_queue[old];
        for (int i = 0; i < frames; ++i) {
            for (uint32_t c = 0; c < m_channels; ++c) {
                uint16_t s = (uint16_t)ToSample(pcm[c][i]);
                *out++ = (uint8_t)(s & 0xFF);
                *out++ = (uint8_t)(s >> 8);
            }
        }
        vorbis_synthesis_read(&m_dsp, frames);
        m_decodedFrames += (uint64_t)frames;
    }
}

void CVorbisStream::Deliver(uint8_t* dst, uint32_t bytes)
{
    if (bytes)
        memcpy(dst, &m_queue[m_queueHead], bytes);
    m_queueHead += bytes;
    m_deliveredFrames += bytes / BlockAlign();
    if (m_queueHead == m_queue.size()) {
        m_queue.clear();
        m_queueHead = 0;
    } else if (m_queueHead >= kQueueCompact) {
        m_queue.erase(m_queue.begin(), m_queue.begin() + (ptrdiff_t)m_queueHead);
        m_queueHead = 0;
    }
}

void CVorbisStream::RestartDecoder(size_t page)
{
    ogg_stream_reset(&m_ogg);
    vorbis_synthesis_restart(&m_dsp);
    m_queue.clear();
    m_queueHead = 0;
    m_nextPage = page;
    m_ended = false;
    m_decodedFrames = 0;
}

// Puts the decoder at output frame `frame`: decoding starts two pages before the one that
// reaches it (the overlap of the blocks needs the packet before), or at the first audio page.
VorbisResult CVorbisStream::SeekFrame(uint64_t frame)
{
    if (m_headers < 3)
        return VORBIS_ERR_POSITION;
    size_t start = m_firstAudioPage;
    if (m_baseKnown) {
        size_t reach = m_pages.size();
        for (size_t i = m_firstAudioPage; i < m_pages.size(); ++i) {
            if (m_pages[i].granule >= 0 && PagePosition(m_pages[i]) >= (int64_t)frame) {
                reach = i;
                break;
            }
        }
        if (reach < m_pages.size() && reach >= m_firstAudioPage + 2)
            start = reach - 2;
    }
    bool reached = false;
    VorbisResult r = SeekFrom(start, frame, &reached);
    if (r == VORBIS_OK && !reached && start != m_firstAudioPage)
        r = SeekFrom(m_firstAudioPage, frame, &reached);
    if (r == VORBIS_OK && !reached)
        r = VORBIS_ERR_POSITION;
    return r;
}

VorbisResult CVorbisStream::SeekFrom(size_t firstPage, uint64_t frame, bool* reached)
{
    *reached = false;
    RestartDecoder(firstPage);
    // From the first audio page the frames count from 0; elsewhere a page's granule tells.
    bool located = firstPage == m_firstAudioPage;
    for (;;) {
        if (located) {
            const uint64_t queued = Queued() / BlockAlign();
            const uint64_t head = m_decodedFrames - queued;
            if (head < frame) {
                uint64_t drop = std::min(queued, frame - head);
                m_queueHead += (size_t)(drop * BlockAlign());
                if (m_queueHead == m_queue.size()) {
                    m_queue.clear();
                    m_queueHead = 0;
                }
            }
            if (m_decodedFrames >= frame)
                break;
        }
        if (m_ended || m_nextPage >= m_pages.size())
            return VORBIS_OK;
        const size_t index = m_nextPage++;
        VorbisResult r = DecodePage(index);
        if (r != VORBIS_OK)
            return r;
        if (!located && m_pages[index].granule >= 0) {
            const int64_t end = PagePosition(m_pages[index]);
            if (end < (int64_t)m_decodedFrames || (uint64_t)end - m_decodedFrames > frame)
                return VORBIS_OK;
            m_decodedFrames = (uint64_t)end;
            located = true;
        }
    }
    m_deliveredFrames = frame;
    *reached = true;
    return VORBIS_OK;
}

double CVorbisStream::BytesPerFrame() const
{
    if (m_baseKnown && m_firstAudioPage < m_pages.size()) {
        for (size_t i = m_pages.size(); i-- > m_firstAudioPage;) {
            const Page& p = m_pages[i];
            if (p.granule < 0)
                continue;
            int64_t frames = PagePosition(p);
            if (frames >= (int64_t)m_rate / 2)
                return (double)(p.offset + p.size - m_pages[m_firstAudioPage].offset) / (double)frames;
            break;
        }
    }
    uint32_t perSec = m_hints.avgBytesPerSec ? m_hints.avgBytesPerSec : kDefaultBytesPerSec;
    return (double)perSec / (double)(m_rate ? m_rate : 1);
}

uint32_t CVorbisStream::SourceBytesFor(uint32_t outputBytes) const
{
    if (m_error || m_bytesClosed)
        return kMinSourceBytes;
    // Aim at one call's output held in reserve after this call, so that a call whose input
    // completes no page still fills its destination.
    const uint64_t callFrames = (outputBytes + BlockAlign() - 1) / BlockAlign();
    const uint64_t want = m_deliveredFrames + 2 * callFrames;
    uint64_t knownEnd = 0;   // stream offset after the last kept page with a position
    uint64_t knownFrame = 0; // its position
    if (m_baseKnown) {
        for (size_t i = m_firstAudioPage; i < m_pages.size(); ++i) {
            const Page& p = m_pages[i];
            if (p.granule < 0)
                continue;
            knownEnd = (uint64_t)p.offset + p.size;
            int64_t pos = PagePosition(p);
            knownFrame = pos > 0 ? (uint64_t)pos : 0;
            if (knownFrame >= want)
                break;
        }
    } else if (m_headers == 3) {
        const Page& last = m_pages[m_firstAudioPage - 1];
        knownEnd = (uint64_t)last.offset + last.size;
    } else {
        knownEnd = m_hints.extra.dwHeaderBytes ? m_hints.extra.dwHeaderBytes : kDefaultHeaderBytes;
    }
    uint64_t target = knownEnd;
    if (knownFrame < want)
        target += (uint64_t)ceil((double)(want - knownFrame) * BytesPerFrame()) + std::max(kPageSlack, m_maxPageSize);
    if (target <= m_feedPos + (uint64_t)kMinSourceBytes)
        return kMinSourceBytes;
    return (uint32_t)std::min<uint64_t>(target - m_feedPos, kMaxSourceBytes);
}

uint32_t CVorbisStream::OutputBytesFor(uint32_t sourceBytes) const
{
    const OggWaveExtra& extra = m_hints.extra;
    uint64_t frames;
    if (extra.dwFrames && extra.dwDataBytes) {
        frames = sourceBytes >= extra.dwDataBytes
                     ? extra.dwFrames
                     : ((uint64_t)sourceBytes * extra.dwFrames + extra.dwDataBytes - 1) / extra.dwDataBytes;
    } else {
        // Without the stream's own figures, a quarter more than the average rate gives.
        frames = (uint64_t)ceil((double)sourceBytes / BytesPerFrame() * 1.25);
    }
    const uint64_t limit = 0xFFFFFFFFu - 0xFFFFFFFFu % BlockAlign();
    return (uint32_t)std::min<uint64_t>(frames * BlockAlign(), limit);
}

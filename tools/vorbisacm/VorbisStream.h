// One conversion stream of the codec: Ogg Vorbis bytes in, 16-bit little-endian PCM out at the
// stream's own rate and channels. Makes no platform call; the driver procedure wraps it.
//
// Contract of Convert, shaped by how the sound sources drive a codec:
// - Every call takes all of its input. Input is placed in the stream by content: it either
//   continues where the last call's input ended, or starts again at the start of an earlier
//   call's input (a loop restart); anything else is refused.
// - A restart delivers exactly what the earlier call delivered, byte for byte, and the calls
//   after it go on from there.
// - Output is held back only for want of room in the destination; what is held comes out in
//   later calls, also when their input is only zero fill after the end of the data.
// - Input fed in the amounts SourceBytesFor recommends fills every destination completely
//   until the sound's end.
// - The stream's bytes are kept while it is open so that a restart can decode again.
#pragma once

#include "tools/vorbisacm/OggWave.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <stdint.h>
#include <vector>

enum VorbisResult {
    VORBIS_OK = 0,
    VORBIS_ERR_NOMEM,     // out of memory
    VORBIS_ERR_DAMAGED,   // the data is no Ogg Vorbis stream, or its headers are damaged
    VORBIS_ERR_FORMAT,    // the stream's rate or channels differ from the format opened
    VORBIS_ERR_POSITION,  // input that neither continues the stream nor restarts a call
};

struct VorbisHints {
    uint32_t avgBytesPerSec; // from the wave format record; 0 unknown
    OggWaveExtra extra;      // all 0 when the format carries none
};

class CVorbisStream {
public:
    CVorbisStream(uint32_t rate, uint32_t channels, const VorbisHints& hints);
    ~CVorbisStream();
    CVorbisStream(const CVorbisStream&) = delete;
    CVorbisStream& operator=(const CVorbisStream&) = delete;

    // Decodes; writes at most dstSize bytes (whole frames) and reports them in *produced.
    // After an error every later call fails the same way.
    VorbisResult Convert(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t dstSize,
                         uint32_t* produced);

    // Input bytes recommended for a call that should fill outputBytes of destination.
    uint32_t SourceBytesFor(uint32_t outputBytes) const;
    // Output bytes that sourceBytes of the stream (from its start) decode to, at most.
    uint32_t OutputBytesFor(uint32_t sourceBytes) const;

    // Forgets everything: the next input is the start of a stream again.
    void Reset();

    uint32_t BlockAlign() const { return m_channels * 2; }

private:
    struct Page {
        uint32_t offset;
        uint32_t size;
        int64_t granule; // -1 when no packet ends on the page
        bool eos;
    };
    struct CallRecord { // one call whose input extended the kept bytes
        uint32_t inputStart;
        uint64_t outputFrame; // frames delivered before the call
        uint32_t delivered;   // bytes it delivered
    };

    void InitDecoder();
    void ClearDecoder();
    bool Locate(const uint8_t* src, uint32_t size, uint32_t* at, const CallRecord** restart) const;
    VorbisResult Keep(const uint8_t* src, uint32_t size, uint32_t at);
    VorbisResult ScanPages();
    VorbisResult DecodeUntil(uint32_t queuedBytes);
    VorbisResult DecodePage(size_t index);
    VorbisResult DecodePacket(ogg_packet* packet);
    void TakePcm();
    VorbisResult SeekFrame(uint64_t frame);
    VorbisResult SeekFrom(size_t firstPage, uint64_t frame, bool* reached);
    void RestartDecoder(size_t page);
    uint32_t Queued() const { return (uint32_t)(m_queue.size() - m_queueHead); }
    void Deliver(uint8_t* dst, uint32_t bytes);
    int64_t PagePosition(const Page& page) const { return page.granule - m_granuleBase; }
    double BytesPerFrame() const;

    const uint32_t m_rate;
    const uint32_t m_channels;
    const VorbisHints m_hints;

    // The stream's bytes as fed, and the pages of its Vorbis stream found in them.
    std::vector<uint8_t> m_bytes;
    bool m_bytesClosed = false; // the last page is kept; later input is not
    uint32_t m_feedPos = 0;     // stream offset where the next call's input is expected
    bool m_dataEnded = false;   // zero fill has come: the data ends at m_dataEnd
    uint32_t m_dataEnd = 0;
    ogg_sync_state m_sync;
    uint32_t m_scanPos = 0;     // stream offset of the next byte the page scan returns
    bool m_haveSerial = false;
    int m_serial = 0;
    std::vector<Page> m_pages;
    uint32_t m_maxPageSize = 0;
    std::vector<CallRecord> m_calls;

    // The decoder, which runs over m_pages from m_nextPage on.
    ogg_stream_state m_ogg;
    vorbis_info m_info;
    vorbis_comment m_comment;
    vorbis_dsp_state m_dsp;
    vorbis_block m_block;
    bool m_streamReady = false;
    bool m_dspReady = false;
    int m_headers = 0;
    size_t m_firstAudioPage = 0; // valid once the three headers are read
    size_t m_nextPage = 0;
    bool m_ended = false;        // the last page has been decoded
    bool m_baseKnown = false;
    int64_t m_granuleBase = 0;   // granule position of output frame 0
    uint64_t m_decodedFrames = 0;  // output frame at the end of the queue (during a seek: frames since the restart)
    uint64_t m_deliveredFrames = 0;

    std::vector<uint8_t> m_queue; // decoded PCM not yet delivered, from m_queueHead
    size_t m_queueHead = 0;

    VorbisResult m_error = VORBIS_OK;
};

/*
 * Runs one conversion step: asks the codec how much input the wanted output needs, reads it into a
 * temporary buffer and converts it.
 */
#include "sound/SoundCodec.h"

#include "sound/PcmSource.h"

#include <new>
#include <string.h>

int sndcodecStep(const SndCodec* codec, SndCodecStream stage, void* destination, uint32_t size, SndStepRead read,
                 void* context, SndStepInput* in, uint32_t* produced)
{
    // Cleared before the first return, so both results are defined even on an early failure.
    memset(in, 0, sizeof(*in));
    *produced = 0;
    uint32_t n = 0;
    uint32_t e = codec->SourceFor(stage, size, &n);
    if (e)
        return SNDSRC_CODEC_ERROR + (int)e;
    uint8_t* input = new (std::nothrow) uint8_t[n ? n : 1];
    if (!input)
        return SNDSRC_NO_MEMORY;
    int rc = read(context, input, n, in);
    uint32_t used = 0;
    if (rc == SNDSRC_OK && (in->length || (in->flags & SNDCODEC_CONVERT_END))) {
        // The length is cut to n, so a reader reporting too much cannot make the codec read past
        // the buffer.
        e = codec->Convert(stage, input, in->length < n ? in->length : n, destination, size, in->flags, &used);
        if (e) {
            rc = SNDSRC_CODEC_ERROR + (int)e;
            // A failed conversion counts as having taken no input.
            in->consumed = 0;
            used = 0;
        }
    }
    delete[] input;
    *produced = used < size ? used : size;
    return rc;
}

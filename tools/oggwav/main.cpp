// oggwav: wraps an Ogg Vorbis file into a RIFF WAVE file for the game's sound folders.
//   oggwav [-t TAG] input.ogg output.wav
// TAG is one of the six Ogg Vorbis format tags (hexadecimal, default 674F).
#include "tools/oggwav/OggWav.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

const uint16_t kDefaultTag = OGGWAVE_TAG_1;

int Usage()
{
    fprintf(stderr, "usage: oggwav [-t TAG] input.ogg output.wav\n"
                    "  TAG: 674F 6750 6751 676F 6770 6771 (hexadecimal; default 674F)\n");
    return 2;
}

bool ReadFile(const char* name, std::vector<uint8_t>* out)
{
    FILE* f = fopen(name, "rb");
    if (!f)
        return false;
    // The buffer only sets the chunk size; the loop below appends each chunk, so the file's length
    // need not be known beforehand.
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        out->insert(out->end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error, so ferror tells them apart. An empty file
    // reads successfully as no bytes.
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool WriteFile(const char* name, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(name, "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first in the condition so that it runs even after a short write; it also
    // reports errors from flushing buffered bytes.
    ok = fclose(f) == 0 && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    uint16_t tag = kDefaultTag;
    int arg = 1;
    if (arg + 1 < argc && strcmp(argv[arg], "-t") == 0) {
        char* end = nullptr;
        unsigned long value = strtoul(argv[arg + 1], &end, 16);
        // A character left over after the hexadecimal digits fails the parse, so "674Fx" ends in
        // the usage text.
        if (!end || *end || !OggWaveIsTag((unsigned)value))
            return Usage();
        tag = (uint16_t)value;
        arg += 2;
    }
    // With "-t 6750 a.ogg b.wav", argc is 5 and arg is now 3, which leaves exactly the two names.
    if (argc - arg != 2)
        return Usage();
    const char* input = argv[arg];
    const char* output = argv[arg + 1];

    std::vector<uint8_t> ogg;
    if (!ReadFile(input, &ogg)) {
        fprintf(stderr, "oggwav: cannot read %s\n", input);
        return 1;
    }
    OggWavInfo info;
    std::string error;
    if (!OggWavDescribe(ogg.data(), ogg.size(), tag, &info, &error)) {
        fprintf(stderr, "oggwav: %s: %s\n", input, error.c_str());
        return 1;
    }
    if (!WriteFile(output, OggWavBuild(info, ogg.data(), ogg.size()))) {
        fprintf(stderr, "oggwav: cannot write %s\n", output);
        remove(output);
        return 1;
    }
    return 0;
}

// scenetool cdd <text> <out.cdd>              a character definition from its text form
// scenetool gani <text> <out>                 background animation frames from their text form
// scenetool xhdr <seed> <in.wav> <out.wav>    a PCM WAVE file with its samples scrambled
// scenetool cue <start> <end> <in.wav> <out.wav>  a WAVE file that loops from frame start to end
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "tools/scenetool/SceneText.h"

namespace {

bool ReadAll(const char* path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

bool WriteAll(const char* path, const std::vector<uint8_t>& bytes)
{
    FILE* out = fopen(path, "wb");
    if (!out)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return fclose(out) == 0 && ok;
}

int Usage()
{
    fprintf(stderr, "usage: scenetool cdd <text> <out.cdd>\n"
                    "       scenetool gani <text> <out>\n"
                    "       scenetool xhdr <seed> <in.wav> <out.wav>\n"
                    "       scenetool cue <start> <end> <in.wav> <out.wav>\n");
    return 2;
}

// A number argument, or false.
bool Number(const char* text, uint32_t* out)
{
    char* end = nullptr;
    unsigned long v = strtoul(text, &end, 0);
    if (!*text || *end || *text == '-')
        return false;
    *out = (uint32_t)v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    bool scramble = strcmp(argv[1], "xhdr") == 0, loop = strcmp(argv[1], "cue") == 0;
    int numbers = scramble ? 1 : loop ? 2 : 0;
    if (argc != 4 + numbers)
        return Usage();
    const char* source = argv[2 + numbers];
    const char* target = argv[3 + numbers];
    uint32_t n[2] = { 0, 0 };
    for (int i = 0; i < numbers; ++i)
        if (!Number(argv[2 + i], &n[i]))
            return Usage();
    std::string in, error;
    if (!ReadAll(source, &in)) {
        fprintf(stderr, "scenetool: cannot read %s\n", source);
        return 1;
    }
    std::vector<uint8_t> bytes;
    bool ok;
    if (scramble) {
        ok = scenetextScrambleWave(std::vector<uint8_t>(in.begin(), in.end()), n[0], &bytes, &error);
    } else if (loop) {
        ok = scenetextLoopWave(std::vector<uint8_t>(in.begin(), in.end()), n[0], n[1], &bytes, &error);
    } else if (strcmp(argv[1], "cdd") == 0) {
        ok = scenetextCharacter(in, &bytes, &error);
    } else if (strcmp(argv[1], "gani") == 0) {
        ok = scenetextAnimation(in, &bytes, &error);
    } else {
        return Usage();
    }
    if (!ok) {
        fprintf(stderr, "scenetool: %s: %s\n", source, error.c_str());
        return 1;
    }
    if (!WriteAll(target, bytes)) {
        fprintf(stderr, "scenetool: cannot write %s\n", target);
        return 1;
    }
    return 0;
}

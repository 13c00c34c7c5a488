// scenetool cdd <text> <out.cdd>              a character definition from its text form
// scenetool gani <text> <out>                 background animation frames from their text form
// scenetool xhdr <seed> <in.wav> <out.wav>    a PCM WAVE file with its samples scrambled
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
                    "       scenetool xhdr <seed> <in.wav> <out.wav>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    bool scramble = strcmp(argv[1], "xhdr") == 0;
    if (scramble ? argc != 5 : argc != 4)
        return Usage();
    const char* source = argv[scramble ? 3 : 2];
    const char* target = argv[scramble ? 4 : 3];
    std::string in, error;
    if (!ReadAll(source, &in)) {
        fprintf(stderr, "scenetool: cannot read %s\n", source);
        return 1;
    }
    std::vector<uint8_t> bytes;
    bool ok;
    if (scramble) {
        char* end = nullptr;
        unsigned long seed = strtoul(argv[2], &end, 0);
        if (!*argv[2] || *end)
            return Usage();
        ok = scenetextScrambleWave(std::vector<uint8_t>(in.begin(), in.end()), (uint32_t)seed, &bytes, &error);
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

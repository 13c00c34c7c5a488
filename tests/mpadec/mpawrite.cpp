// mpawrite KIND FRAMES OUT: writes one of the test writer's streams to a file.
#include "tests/mpadec/MpaWriter.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Looks the kind up by name in a table, has mpawrStream build the stream in memory and writes it
// out in one call; exits 0 when written, 1 on a file error, 2 on a wrong argument count or an
// unknown kind.
int main(int argc, char** argv)
{
    static const struct { const char* name; MpaWriterKind kind; } kinds[] = {
        {"layer1", MPAWR_LAYER1_STEREO}, {"layer1-joint", MPAWR_LAYER1_JOINT},
        {"layer1-mono", MPAWR_LAYER1_MONO}, {"intensity", MPAWR_L3_INTENSITY},
        {"mixed", MPAWR_L3_MIXED}, {"lsf-intensity", MPAWR_L3_LSF_INTENSITY},
    };
    if (argc != 4) {
        fprintf(stderr, "usage: mpawrite layer1|layer1-joint|layer1-mono|intensity|mixed|lsf-intensity FRAMES OUT\n");
        return 2;
    }
    for (const auto& k : kinds) {
        if (strcmp(argv[1], k.name) != 0) continue;
        std::vector<uint8_t> s = mpawrStream(k.kind, atoi(argv[2]), 12345);
        FILE* f = fopen(argv[3], "wb");
        // fclose is checked too, since buffered bytes may fail only there.
        if (!f || fwrite(s.data(), 1, s.size(), f) != s.size() || fclose(f) != 0) return 1;
        return 0;
    }
    fprintf(stderr, "mpawrite: unknown kind %s\n", argv[1]);
    return 2;
}

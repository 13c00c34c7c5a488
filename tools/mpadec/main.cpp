// mpadec: decodes a file of raw MPEG audio frames (ID3 tags skipped) to a 16-bit PCM WAV file.
#include "tools/mpadec/MpaFile.h"
#include "mpadec/MpaState.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <vector>

// Appends the whole file to out. fread returns 0 both at the end and on an error, so ferror tells
// them apart; on failure, out may hold part of the file.
static bool mpadecReadFile(const char* path, std::vector<uint8_t>& out)
{
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// Chooses the decoder's arithmetic path by name (x87 or SSE); false when this build or
// processor has no such path.
static bool mpadecUsePath(const char* name)
{
    // The build's own path is compared first, so its name selects it without asking mpaHasPath.
    if (!strcasecmp(name, mpaPathsBuild.name)) {
        mpaUsePath(MPA_PATH_BUILD);
        return true;
    }
    if (!strcasecmp(name, "SSE") && mpaHasPath(MPA_PATH_SSE)) {
        mpaUsePath(MPA_PATH_SSE);
        return true;
    }
    return false;
}

// Returns 0 on success, 1 when reading, decoding or writing fails, and 2 for bad arguments.
int main(int argc, char** argv)
{
    bool verbose = false;
    // Options must come before the file names. A lone "-" is not an option and stays as a file
    // name.
    while (argc > 1 && argv[1][0] == '-' && argv[1][1]) {
        if (!strcmp(argv[1], "-v")) {
            verbose = true;
        } else if (!strcmp(argv[1], "-p") && argc > 2) {
            if (!mpadecUsePath(argv[2])) {
                fprintf(stderr, "mpadec: no %s arithmetic on this build or processor\n", argv[2]);
                return 2;
            }
            // Drops the value of -p; the shared step below drops the option itself.
            argv++;
            argc--;
        } else {
            // An unknown option, or -p with nothing after it, ends the option loop and is then
            // counted as a file name.
            break;
        }
        argv++;
        argc--;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: mpadec [-v] [-p x87|SSE] <input.mp1|mp2|mp3> <output.wav>\n");
        return 2;
    }
    std::vector<uint8_t> input;
    if (!mpadecReadFile(argv[1], input)) {
        fprintf(stderr, "mpadec: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<int16_t> pcm;
    MpaFileInfo info;
    if (!mpafileDecode(input.data(), input.size(), pcm, &info)) {
        fprintf(stderr, "mpadec: %s holds no MPEG audio stream this decoder can play\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> wav = mpafileWav(pcm, info.format.channels, info.format.sampleRate);
    FILE* f = fopen(argv[2], "wb");
    // fclose is part of the test because buffered bytes may fail to reach the disk only then.
    if (!f || fwrite(wav.data(), 1, wav.size(), f) != wav.size() || fclose(f) != 0) {
        fprintf(stderr, "mpadec: cannot write %s\n", argv[2]);
        return 1;
    }
    // Indexed by the header's layer code, which runs backwards: 1 is Layer III, 3 is Layer I.
    static const char* const layers[4] = {"?", "III", "II", "I"};
    printf("%s: MPEG-%d Layer %s, %d kbit/s, %d Hz, %d channel(s); %d frames, %d positions skipped\n",
           argv[1], info.header.id ? 1 : 2, layers[info.header.layerCode], info.header.bitrate,
           info.header.sampleRate, info.format.channels, info.framesDecoded, info.framesSkipped);
    // These counters are filled for Layer III frames only.
    if (verbose && info.header.layerCode == 1)
        printf("  silent %d, mid/side %d, intensity %d; blocks normal %d, start %d, short %d, stop %d, mixed %d\n",
               info.silentFrames, info.midSideFrames, info.intensityFrames, info.blockTypes[0], info.blockTypes[1],
               info.blockTypes[2], info.blockTypes[3], info.mixedBlocks);
    return 0;
}

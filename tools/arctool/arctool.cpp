// arctool: the data tool for the chunked archives (GRP.ARC, SND.ARC).
//   arctool list ARCHIVE                  name, size and position of each entry, tab-separated
//   arctool extract ARCHIVE NAME OUTFILE  the entry's bytes, found as the game finds them
//   arctool pack ARCHIVE FILE...          a new archive holding the files, named by file name
#include <stdio.h>
#include <string.h>

#include "core/ArcFile.h"
#include "core/ArcWriter.h"

namespace {

enum { EXIT_OK = 0, EXIT_FAILED = 1, EXIT_USAGE = 2 };

int usage()
{
    fprintf(stderr,
            "usage: arctool list ARCHIVE\n"
            "       arctool extract ARCHIVE NAME OUTFILE\n"
            "       arctool pack ARCHIVE FILE...\n");
    return EXIT_USAGE;
}

bool openArchive(CArcFile* arc, const char* path)
{
    if (arc->Open(path))
        return true;
    fprintf(stderr, "arctool: %s: %s\n", path, CArcFile::ErrorText(arc->GetLastError()));
    return false;
}

int listArchive(const char* path)
{
    CArcFile arc;
    if (!openArchive(&arc, path))
        return EXIT_FAILED;
    for (int i = 0; i < arc.GetCount(); ++i) {
        const ArcEntry* e = arc.GetEntry(i);
        printf("%s\t%u\t%u\n", e->name, (unsigned)e->size, (unsigned)e->offset);
    }
    return EXIT_OK;
}

int extractEntry(const char* path, const char* name, const char* outPath)
{
    CArcFile arc;
    if (!openArchive(&arc, path))
        return EXIT_FAILED;
    FILE* in = nullptr;
    int size = 0;
    if (!arc.Seek(name, &in, &size)) {
        fprintf(stderr, "arctool: %s: no entry matches \"%s\"\n", path, name);
        return EXIT_FAILED;
    }
    FILE* out = fopen(outPath, "wb");
    if (!out) {
        fprintf(stderr, "arctool: %s: cannot create\n", outPath);
        return EXIT_FAILED;
    }
    char buf[65536];
    int left = size;
    bool ok = true;
    while (ok && left > 0) {
        size_t want = left < (int)sizeof(buf) ? (size_t)left : sizeof(buf);
        size_t got = fread(buf, 1, want, in);
        ok = got == want && fwrite(buf, 1, got, out) == got;
        left -= (int)got;
    }
    if (fclose(out) != 0)
        ok = false;
    if (!ok) {
        fprintf(stderr, "arctool: %s: could not copy the entry to %s\n", path, outPath);
        remove(outPath);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

// The file name of a native path. Only '/' separates: a 0x5C byte is often the second byte of a
// Shift-JIS character ("ソ" is 83 5C).
const char* baseName(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int packFiles(const char* path, int count, char** files)
{
    CArcWriter writer;
    for (int i = 0; i < count; ++i) {
        const char* name = baseName(files[i]);
        if (!*name || strlen(name) >= ARC_NAME_SIZE) {
            fprintf(stderr, "arctool: %s: the entry name must be 1 to %d bytes\n", files[i],
                    ARC_NAME_SIZE - 1);
            return EXIT_FAILED;
        }
        if (!writer.AddFile(name, files[i])) {
            fprintf(stderr, "arctool: %s: cannot read\n", files[i]);
            return EXIT_FAILED;
        }
    }
    if (!writer.Write(path)) {
        fprintf(stderr, "arctool: %s: cannot write the archive\n", path);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const char* command = argv[1];
    if (strcmp(command, "list") == 0 && argc == 3)
        return listArchive(argv[2]);
    if (strcmp(command, "extract") == 0 && argc == 5)
        return extractEntry(argv[2], argv[3], argv[4]);
    if (strcmp(command, "pack") == 0 && argc >= 4)
        return packFiles(argv[2], argc - 3, argv + 3);
    return usage();
}

// scrarc: packs, lists and extracts the script archive SCR.ARC with the engine's own reader.
//   scrarc pack ARCHIVE FILE...         entries named by the files' names (at most 15 bytes)
//   scrarc list ARCHIVE                 name, size and offset of each entry, tab-separated
//   scrarc extract ARCHIVE NAME OUTFILE the entry's bytes (NAME without regard to ASCII case)
#include "script/ScrArcWriter.h"
#include "script/ScriptArchive.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

int Usage()
{
    fprintf(stderr,
            "usage: scrarc pack ARCHIVE FILE...\n"
            "       scrarc list ARCHIVE\n"
            "       scrarc extract ARCHIVE NAME OUTFILE\n");
    return 2;
}

bool ReadFile(const char* path, std::vector<unsigned char>* out)
{
    // Binary mode keeps the bytes unchanged where text mode would translate line ends.
    FILE* fp = fopen(path, "rb");
    if (!fp)
        return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), fp)) > 0)
        out->insert(out->end(), buf, buf + n);
    // Separates a read error from the normal end, since fread returns 0 for both.
    bool ok = !ferror(fp);
    fclose(fp);
    return ok;
}

// The writer is asked to write only after every input has been read and accepted, so one bad file
// ends the run before the archive path is used.
int Pack(const char* archive, int count, char** files)
{
    CScrArcWriter writer;
    for (int i = 0; i < count; ++i) {
        // Only '/' separates folders: "data/a.scr" is stored as "a.scr", and a name without a
        // slash is taken whole.
        const char* name = strrchr(files[i], '/');
        name = name ? name + 1 : files[i];
        std::vector<unsigned char> data;
        if (!ReadFile(files[i], &data)) {
            fprintf(stderr, "scrarc: cannot read %s\n", files[i]);
            return 1;
        }
        if (!writer.Add(name, data.data(), data.size())) {
            fprintf(stderr, "scrarc: %s: entry names hold 1 to 15 bytes\n", files[i]);
            return 1;
        }
    }
    if (!writer.Write(archive)) {
        fprintf(stderr, "scrarc: cannot write %s\n", archive);
        return 1;
    }
    return 0;
}

// The archive record in heap memory, or null with a message.
ScrArchive* OpenArchive(const char* path, std::vector<unsigned char>* memory)
{
    // Opening takes two steps, because the caller supplies the memory: first ask for the size,
    // then open into a buffer of that size. The vector must outlive the returned record and must
    // not be resized meanwhile. A size of zero or less and a failed open share one message.
    int size = scrarcGetDirSize(path);
    if (size > 0) {
        memory->resize((size_t)size);
        if (ScrArchive* archive = scrarcOpen(path, memory->data(), size))
            return archive;
    }
    fprintf(stderr, "scrarc: %s is missing or not a script archive (ARC1 directory)\n", path);
    return nullptr;
}

int List(const char* path)
{
    std::vector<unsigned char> memory;
    ScrArchive* archive = OpenArchive(path, &memory);
    if (!archive)
        return 1;
    for (int i = 0; i < archive->count; ++i)
        printf("%s\t%u\t%u\n", archive->entries[i].name, archive->entries[i].size,
               archive->entries[i].offset);
    scrarcClose(archive);
    return 0;
}

int Extract(const char* path, const char* name, const char* outFile)
{
    std::vector<unsigned char> memory;
    ScrArchive* archive = OpenArchive(path, &memory);
    if (!archive)
        return 1;
    long size = 0;
    char* data = scrarcReadEntry(archive, name, &size);
    // The entry's bytes are a separate block, released with free below, so the archive can be
    // closed before data is tested. One call then serves both outcomes.
    scrarcClose(archive);
    if (!data) {
        fprintf(stderr, "scrarc: no entry %s in %s\n", name, path);
        return 1;
    }
    FILE* fp = fopen(outFile, "wb");
    // A failed fopen makes ok false without reaching fwrite.
    bool ok = fp && fwrite(data, 1, (size_t)size, fp) == (size_t)size;
    // Closing comes first in the condition, so it happens after a short write too, and a failed
    // flush counts as a failed write.
    if (fp)
        ok = (fclose(fp) == 0) && ok;
    free(data);
    if (!ok) {
        fprintf(stderr, "scrarc: cannot write %s\n", outFile);
        remove(outFile);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Skips the program name, command and archive: "pack A x y" has argc 5 and passes two files
    // starting at argv[3].
    if (argc >= 3 && strcmp(argv[1], "pack") == 0)
        return Pack(argv[2], argc - 3, argv + 3);
    if (argc == 3 && strcmp(argv[1], "list") == 0)
        return List(argv[2]);
    if (argc == 5 && strcmp(argv[1], "extract") == 0)
        return Extract(argv[2], argv[3], argv[4]);
    // Unknown commands and wrong argument counts both end here.
    return Usage();
}

/*
 * Converts definition files between their text form and their bytes. Compiling gathers window
 * parts or a scroll bar from the statements and hands them to wddBuild or sbdBuild once the text
 * has been read. Describing picks the reader by the leading bytes and prints statements in the
 * same field order, so the two directions must change together.
 */
#include "WddText.h"

#include <stdio.h>
#include <string.h>

#include <sstream>

#include "ui/WddFile.h"

namespace {

// Fills a fixed-size name field. "-" leaves it all zero, and a name must be shorter than size, so
// at least one zero byte follows it.
bool CopyName(char* field, size_t size, const std::string& name)
{
    memset(field, 0, size);
    if (name == "-")
        return true;
    if (name.size() >= size)
        return false;
    memcpy(field, name.data(), name.size());
    return true;
}

// Reverses CopyName: an empty field prints as "-", since a missing word would shift the words
// after it when the text is read again.
std::string NameOf(const char* field)
{
    return field[0] ? field : "-";
}

// Parses the file through a temporary stream, as the game would.
template <class F> bool ReadWith(const std::vector<uint8_t>& file, F read)
{
    FILE* fp = tmpfile();
    if (!fp)
        return false;
    fwrite(file.data(), 1, file.size(), fp);
    // Without the rewind the reader would start at the end of what was just written.
    rewind(fp);
    bool ok = read(fp, (long)file.size());
    fclose(fp);
    return ok;
}

} // namespace

bool wddtextCompile(const std::string& text, std::vector<uint8_t>* out, std::string* error)
{
    std::istringstream in(text);
    std::string line;
    int lineNo = 0, version = 2;
    std::vector<WddRecord> records;
    bool sbd = false;
    SbdDef def;
    memset(&def, 0, sizeof def);
    // Returns false so that callers can report and leave in one statement; lineNo is captured by
    // reference and gives the current line.
    auto fail = [&](const char* what) {
        *error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        if (word == "version") {
            if (!(words >> version) || (version != 1 && version != 2))
                return fail("version must be 1 or 2");
        } else if (word == "part") {
            WddRecord r;
            memset(&r, 0, sizeof r);
            std::string name;
            if (!(words >> r.id >> r.type >> r.x >> r.y >> r.w >> r.h >> r.originX >> r.originY >> r.parentId >> name))
                return fail("part needs id type x y w h originX originY parent name");
            // CopyName wants the name shorter than the limit, so the + 1 lets a version 1 name
            // fill all WDD_NAME_V1_SIZE bytes.
            size_t limit = version == 1 ? WDD_NAME_V1_SIZE + 1 : WDD_NAME_SIZE;
            if (!CopyName(r.name, limit, name))
                return fail("name too long");
            records.push_back(r);
        } else if (word == "sbd") {
            std::string a, track, b, thumb;
            if (!(words >> def.vertical >> def.buttonA >> def.buttonB >> a >> track >> b >> thumb))
                return fail("sbd needs vertical buttonA buttonB and four images");
            if (!CopyName(def.buttonAImage, SBD_IMAGE_SIZE, a) || !CopyName(def.trackImage, SBD_IMAGE_SIZE, track) ||
                !CopyName(def.buttonBImage, SBD_IMAGE_SIZE, b) || !CopyName(def.thumbImage, SBD_IMAGE_SIZE, thumb))
                return fail("image name too long");
            sbd = true;
        } else {
            return fail("unknown statement");
        }
    }
    // The two sides are equal when both kinds were given (true, true) or neither was (false,
    // false).
    if (sbd == !records.empty())
        return fail(sbd ? "both parts and sbd" : "no parts");
    *out = sbd ? sbdBuild(def) : wddBuild(version, records);
    return true;
}

bool wddtextDescribe(const std::vector<uint8_t>& file, std::string* text)
{
    std::ostringstream o;
    std::vector<WddRecord> records;
    SbdDef def;
    // Four bytes are compared, so the zero that ends the literal must be in the file too.
    if (file.size() >= 4 && memcmp(file.data(), "SBD", 4) == 0) {
        if (!ReadWith(file, [&](FILE* fp, long size) { return sbdRead(fp, size, &def) == WDD_OK; }))
            return false;
        o << "sbd " << def.vertical << ' ' << def.buttonA << ' ' << def.buttonB << ' ' << NameOf(def.buttonAImage)
          << ' ' << NameOf(def.trackImage) << ' ' << NameOf(def.buttonBImage) << ' ' << NameOf(def.thumbImage) << '\n';
    } else {
        if (!ReadWith(file, [&](FILE* fp, long size) { return wddRead(fp, size, &records) == WDD_OK; }))
            return false;
        // The reader hands back just the records, so the version is taken from the byte at offset
        // 4.
        o << "version " << (int)file[4] << '\n';
        for (const WddRecord& r : records)
            o << "part " << r.id << ' ' << r.type << ' ' << r.x << ' ' << r.y << ' ' << r.w << ' ' << r.h << ' '
              << r.originX << ' ' << r.originY << ' ' << r.parentId << ' ' << NameOf(r.name) << '\n';
    }
    *text = o.str();
    return true;
}

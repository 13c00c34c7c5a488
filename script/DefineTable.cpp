/*
 * Fills a map of names and values from #define lines: Load fetches the text from the archive,
 * LoadText splits it into lines and tokens, and Define stores each pair for Lookup.
 */
#include "script/DefineTable.h"

#include <stdlib.h>

#include "script/TextSceneUtil.h"
#include "script/Tokenizer.h"

namespace {
const char kDefineFile[] = "tcharid.h";
const char kDefineWord[] = "#define";
} // namespace

const char* CDefineTable::Lookup(const char* name)
{
    // operator[] enters an unknown name with defined false, so a later Define can still fill it.
    Entry& entry = m_map[name ? name : ""];
    return entry.defined ? entry.value.c_str() : nullptr;
}

bool CDefineTable::Define(const char* name, const char* value)
{
    Entry& entry = m_map[name];
    if (entry.defined)
        return false;
    entry.defined = true;
    entry.value = value;
    tsCutText(&entry.value, TS_SPEAKERS_MAX);
    return true;
}

void CDefineTable::LoadText(const char* text, size_t size)
{
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        const std::string piece(text + start, end - start);
        CTokenizer tokens(piece.c_str(), " \t");
        // A line needs a third token as its value; further tokens are ignored.
        if (tokens.GetCount() >= 3 && asciiEqualNoCase(tokens.GetToken(0), kDefineWord))
            Define(tokens.GetToken(1), tokens.GetToken(2));
        start = end + 1;
    }
}

bool CDefineTable::Load(ScrArchive* archive)
{
    long size = 0;
    char* text = scrarcReadEntry(archive, kDefineFile, &size);
    if (!text)
        return false;
    LoadText(text, (size_t)size);
    // The text belongs to this function; the table keeps its own copies.
    free(text);
    return true;
}

/*
 * Keeps picture names with their flag numbers, using Normalize to bring different spellings of a
 * name to one key. Adding forces a PNG extension while looking up keeps the given one, so only a
 * lookup with a PNG extension finds an added picture.
 */
#include "ui/ExtraData.h"

#include <string.h>

#include "ui/SystemData.h"
#include "core/PathUtil.h"
#include "core/SjisText.h"

namespace {

bool IsPngExtension(const std::string& ext)
{
    static const char kPng[] = ".png";
    if (ext.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if ((ext[i] | 0x20) != kPng[i] && ext[i] != kPng[i])
            return false;
    return true;
}

} // namespace

std::string CExtraData::Normalize(const char* name, bool png)
{
    if (!name)
        name = "";
    size_t start, dot;
    pathNameParts(name, &start, &dot);
    std::string file(name + start);
    if (png) {
        // dot counts from the start of the whole name, file from its last part, hence the
        // subtraction.
        size_t d = dot == kNoDot ? file.size() : dot - start;
        std::string ext = file.substr(d);
        if (!IsPngExtension(ext))
            file = file.substr(0, d) + ".png";
    }
    // Runs after the extension is set, so "bg01.bmp" becomes "BG01.PNG". Two-byte characters are
    // skipped whole, since their trail byte may equal a lower-case letter.
    for (size_t i = 0; i < file.size(); ++i) {
        unsigned char c = (unsigned char)file[i];
        if (sjisIsLeadByte(c) && i + 1 < file.size()) {
            ++i;
            continue;
        }
        if (c >= 'a' && c <= 'z')
            file[i] = (char)(c - 'a' + 'A');
    }
    return file;
}

bool CExtraData::Load(const char* name)
{
    return true;
}

bool CExtraData::Save(const char* name)
{
    sysdataSave(kSystemDataFile);
    return true;
}

int CExtraData::FindGraphic(const char* name)
{
    auto it = m_map.find(Normalize(name, false));
    return it == m_map.end() ? 0 : it->second;
}

void CExtraData::AddGraphic(const char* name, int flag)
{
    m_map.emplace(Normalize(name, true), flag);
}

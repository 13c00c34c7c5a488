/*
 * Collects the parts of a compiled script in memory and lays them out as one little-endian file
 * image. The Add methods for blocks, names and strings return the number or offset by which the
 * part is found again, and SetBlock can put finished code under a block number that was given out
 * earlier. Build only reads what was collected, so it can be called again after more parts are
 * added.
 */
#include "script/YxWriter.h"

#include "script/YxFile.h"
#include "core/LittleEndian.h"

#include <string.h>

int CYxWriter::AddBlock(const std::vector<uint8_t>& code)
{
    m_blocks.push_back(code);
    return (int)m_blocks.size() - 1;
}

bool CYxWriter::SetBlock(int block, const std::vector<uint8_t>& code)
{
    if (block < 0 || block >= (int)m_blocks.size())
        return false;
    m_blocks[block] = code;
    return true;
}

bool CYxWriter::AddLabel(const char* name, int block)
{
    // The block need not exist yet: its number is only checked to fit the 16 bits it has in the
    // label table.
    if (!name || strlen(name) >= YX_NAME_SIZE || block < 0 || block > 0xFFFF)
        return false;
    m_labels.push_back(Label{ name, (uint16_t)block });
    return true;
}

int CYxWriter::AddName(const char* name)
{
    // A null name is given the length limit, so the one test below refuses it as well.
    size_t length = name ? strlen(name) : (size_t)YX_NAME_SIZE;
    if (length >= YX_NAME_SIZE)
        return -1;
    // Reuse an equal name that starts at a name boundary.
    for (size_t at = 0; at < m_names.size(); at += strlen((const char*)&m_names[at]) + 1)
        if (strcmp((const char*)&m_names[at], name) == 0)
            return (int)at;
    int offset = (int)m_names.size();
    // The NUL is stored too, because the search above steps from name to name by it.
    m_names.insert(m_names.end(), name, name + length + 1);
    return offset;
}

int CYxWriter::AddString(const void* data, size_t size)
{
    // Built with an explicit size, so data with NUL bytes inside is kept and compared whole.
    std::string text((const char*)data, size);
    for (size_t i = 0; i < m_strings.size(); ++i)
        if (m_strings[i] == text)
            return (int)i;
    m_strings.push_back(text);
    return (int)m_strings.size() - 1;
}

std::vector<uint8_t> CYxWriter::Build() const
{
    // The header starts as zeros and is filled in as each section's position becomes known.
    // out.data() is fetched anew for each write, since appending may move the buffer.
    std::vector<uint8_t> out(YX_HEADER_SIZE, 0);
    memcpy(out.data(), YX_MAGIC, 4);

    leWrite32(out.data() + offsetof(YxHeader, blockTable), (uint32_t)out.size());
    leWrite32(out.data() + offsetof(YxHeader, blockCount), (uint32_t)m_blocks.size());
    // Starts count from the code area: blocks of 8 and 12 bytes give (0, 8) and (8, 12), and start
    // ends as the code size, 20.
    uint32_t start = 0;
    for (const std::vector<uint8_t>& code : m_blocks) {
        leAppend32(out, start);
        leAppend32(out, (uint32_t)code.size());
        start += (uint32_t)code.size();
    }

    leWrite32(out.data() + offsetof(YxHeader, labelTable), (uint32_t)out.size());
    leWrite32(out.data() + offsetof(YxHeader, labelCount), (uint32_t)m_labels.size());
    // Entries vary in length: "main" takes 4 + 1 + 2 = 7 bytes.
    for (const Label& label : m_labels) {
        out.insert(out.end(), label.name.begin(), label.name.end());
        out.push_back(0);
        leAppend16(out, label.block);
    }

    leWrite32(out.data() + offsetof(YxHeader, codeArea), (uint32_t)out.size());
    leWrite32(out.data() + offsetof(YxHeader, codeSize), start);
    for (const std::vector<uint8_t>& code : m_blocks)
        out.insert(out.end(), code.begin(), code.end());

    leWrite32(out.data() + offsetof(YxHeader, nameArea), (uint32_t)out.size());
    leWrite32(out.data() + offsetof(YxHeader, nameSize), (uint32_t)m_names.size());
    out.insert(out.end(), m_names.begin(), m_names.end());

    leWrite32(out.data() + offsetof(YxHeader, stringIndex), (uint32_t)out.size());
    leWrite32(out.data() + offsetof(YxHeader, stringCount), (uint32_t)m_strings.size());
    // Offsets count from the string data. No terminator is written there, so the size in the index
    // is what ends a string.
    uint32_t offset = 0;
    for (const std::string& s : m_strings) {
        leAppend32(out, offset);
        leAppend32(out, (uint32_t)s.size());
        offset += (uint32_t)s.size();
    }
    leWrite32(out.data() + offsetof(YxHeader, stringData), (uint32_t)out.size());
    for (const std::string& s : m_strings)
        out.insert(out.end(), s.begin(), s.end());

    leWrite32(out.data() + offsetof(YxHeader, fileSize), (uint32_t)out.size());
    return out;
}

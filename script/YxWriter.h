// Writer of compiled script files (".YX", "YX02" layout in script/YxFile.h): blocks of code,
// the label table, the name area and the strings, laid out as header, block table, label table,
// code area, name area, string index, string data.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>
#include <vector>

class CYxWriter {
public:
    // Appends a block of code; its number (blocks are numbered in order from 0).
    int AddBlock(const std::vector<uint8_t>& code);
    // Replaces a block's code (its number stays).
    bool SetBlock(int block, const std::vector<uint8_t>& code);
    // A label-table entry for the block; false for a name of 32 bytes or more.
    bool AddLabel(const char* name, int block);
    // Offset of the name in the name area (equal names share one), or -1 when it is 32 bytes
    // or longer.
    int AddName(const char* name);
    // Number of the string (equal strings share one).
    int AddString(const void* data, size_t size);

    int GetBlockCount() const { return (int)m_blocks.size(); }
    size_t GetNameAreaSize() const { return m_names.size(); }
    // The whole file.
    std::vector<uint8_t> Build() const;

private:
    struct Label {
        std::string name;
        uint16_t block;
    };
    std::vector<std::vector<uint8_t>> m_blocks;
    std::vector<Label> m_labels;
    std::vector<uint8_t> m_names;
    std::vector<std::string> m_strings;
};

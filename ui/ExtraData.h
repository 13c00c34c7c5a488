// The script driver's extra data: the seen-graphics map (normalised picture name -> the flag
// variable that showing the picture sets) and the hook that writes the system variables to
// save\system.dat whenever the driver closes.
#pragma once

#include <string>

#include "ui/NameTable.h"

class CArcFile;

class CExtraData : public CNameTable {
public:
    // Both arguments are ignored; the map starts empty.
    CExtraData(CArcFile* archive, const char* name) {}
    ~CExtraData() override {}

    bool Load(const char* name);   // nothing to read: true
    bool Save(const char* name);   // variables 6000-7999 to save\system.dat; always true
    // The flag number of the name (its extension kept), 0 when unknown.
    int FindGraphic(const char* name);
    // The name with its extension made ".png"; the first flag number of a name stays.
    void AddGraphic(const char* name, int flag);

    // File name and extension only, ASCII upper case; with png set the extension becomes ".png"
    // unless it already is one in any case.
    static std::string Normalize(const char* name, bool png);
};

// An archive folder that opens its own archive from a path and owns it; without a readable
// archive it simply has none and opens nothing.
#pragma once

#include "core/FolderArc.h"

class CFolderArcCreate : public CFolderArc {
public:
    explicit CFolderArcCreate(const char* path);
    ~CFolderArcCreate() override;
};

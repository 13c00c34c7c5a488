// A folder that opens files by name: a directory on disk (CFolderDir), an archive (CFolderArc,
// CFolderArcCreate) or a list of folders tried in order (CFolderList), so that a loose file takes
// precedence over the archive entry of the same name. Files open as CVFile and must be deleted
// before their folder. Every path made here fits in 260 bytes with its NUL.
#pragma once

#include "core/VFile.h"

enum { VFOLDER_PATH_SIZE = 260 };   // bytes of every path buffer, NUL included

class CVFolder {
public:
    explicit CVFolder(const char* path);
    virtual ~CVFolder();

    virtual CVFile* Open(const char* fileName) { return OpenFile(fileName, "rb"); }
    virtual CVFile* OpenFile(const char* fileName, const char* mode);

    const char* GetDir() const { return m_pszDir; }     // null when the path did not split
    const char* GetName() const { return m_pszName; }
    void SetDir(const char* text);
    void SetName(const char* text);

    // Path helpers; every buffer holds VFOLDER_PATH_SIZE bytes.
    // Appends part to path with one backslash at the joint; -1 (path unchanged) for a null path,
    // a part holding ':' or a result that does not fit; else the new length.
    static int AppendPath(char* path, const char* part);
    // Joins first and the further parts up to a null: the length; -1 when first is null or
    // empty; 0 when a join fails.
    static int MakePath(char* out, const char* first, ...);
    // Directory (before the last run of backslashes) and name (after it).
    static bool SplitPath(const char* path, char* dir, char* name);
    // Stem and extension (with its dot); a dot before the last backslash is no extension.
    static bool SplitExt(const char* path, char* stem, char* ext);

protected:
    char* m_pszDir;
    char* m_pszName;
};

#include "core/FolderDir.h"
#include "core/FolderArc.h"
#include "core/FolderList.h"

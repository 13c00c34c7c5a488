// A file opened through a virtual folder: a small stream interface over a plain file (CFileDir)
// or an archive entry (CFileArc). Positions p run from 0 to the size s; Read and Write move whole
// items only, and an item size or count of 0 moves nothing.
#pragma once

#include <stdio.h>

class CVFolder;

class CVFile {
public:
    explicit CVFile(CVFolder* folder);
    virtual ~CVFile();

    // Items read (whole items between p and s, at most count).
    virtual int Read(void* buffer, int itemSize, int count);
    // Items written; the base and archive entries write nothing.
    virtual int Write(const void* buffer, int itemSize, int count);
    virtual bool SeekCur(long offset);
    virtual bool SeekSet(long offset);
    virtual bool SeekEnd(long offset);
    virtual long Tell();
    virtual bool IsEOF();
    virtual int GetSize();
    virtual FILE* GetFP();

    CVFolder* GetFolder() const { return m_pFolder; }
    const char* GetName() const { return m_pszName; }        // without extension
    const char* GetExtension() const { return m_pszExt; }    // with its dot

    // Splits path into the name (without directory and extension) and the extension.
    bool SetNameFromPath(const char* path);

    // Whole items that fit between position and size, at most count; 0 for bad arguments.
    static int ItemsThatFit(long position, long size, int itemSize, int count);

protected:
    CVFolder* m_pFolder;   // not owned
    char* m_pszName;
    char* m_pszExt;
    int m_nSize;           // size in bytes when opened
};

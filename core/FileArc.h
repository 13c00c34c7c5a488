// An archive entry opened through a CFolderArc, read through a stream of its own so that several
// entries can be read at once. Positions count from the entry's first byte, and no seek leaves the
// entry.
#pragma once

#include "core/VFile.h"

class CArcFile;

class CFileArc : public CVFile {
public:
    CFileArc(CVFolder* folder, CArcFile* archive);
    ~CFileArc() override;

    // Opens the own stream on archivePath and places it on the entry; false on any failure.
    bool OpenEntry(const char* name, const char* archivePath);

    int Read(void* buffer, int itemSize, int count) override;
    bool SeekCur(long offset) override;
    bool SeekSet(long offset) override;
    bool SeekEnd(long offset) override;
    long Tell() override;
    bool IsEOF() override;
    int GetSize() override { return m_nSize; }
    FILE* GetFP() override { return m_fp; }

private:
    bool SeekTo(long long position);

    CArcFile* m_pArchive;   // not owned
    FILE* m_fp;             // own stream on the archive file
    long m_lEntryPos;       // entry's first byte in the archive file
};

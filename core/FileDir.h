// A plain file on disk opened through a CFolderDir.
#pragma once

#include "core/VFile.h"

class CFileDir : public CVFile {
public:
    // Takes ownership of the stream.
    CFileDir(CVFolder* folder, FILE* fp);
    ~CFileDir() override;

    int Read(void* buffer, int itemSize, int count) override;
    // Writes only within the size at opening: a file never grows.
    int Write(const void* buffer, int itemSize, int count) override;
    bool SeekCur(long offset) override;
    bool SeekSet(long offset) override;
    bool SeekEnd(long offset) override;
    long Tell() override;
    bool IsEOF() override;
    int GetSize() override;   // the file's current length
    FILE* GetFP() override { return m_fp; }

private:
    FILE* m_fp;
};

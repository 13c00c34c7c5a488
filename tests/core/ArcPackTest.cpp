// Reads an archive that the native arctool packed (made by arcfixture.sh before the test).
#include <gtest/gtest.h>

#include <string>

#include "core/ArcFile.h"
#include "core/VFolder.h"

namespace {

// Collects the file in pieces of up to 64 bytes. A result of 0 or less ends the loop, so a read
// error looks like the end of the file.
std::string readAll(CVFile* file)
{
    std::string text;
    char buf[64];
    int n;
    while ((n = file->Read(buf, 1, sizeof(buf))) > 0)
        text.append(buf, n);
    return text;
}

// The marker tells a failed open from an empty file. The caller owns the opened file and deletes
// it.
std::string openAndRead(CVFolder* folder, const char* name)
{
    CVFile* file = folder->Open(name);
    if (!file)
        return "<none>";
    std::string text = readAll(file);
    delete file;
    return text;
}

} // namespace

TEST(ArcPack, ToolArchiveReadsThroughTheFolders)
{
    CArcFile arc;
    ASSERT_TRUE(arc.Open(".\\Data\\SND.ARC")) << CArcFile::ErrorText(arc.GetLastError());
    ASSERT_EQ(3, arc.GetCount());
    // The trail byte of this character is a backslash, which must not be taken for a folder
    // separator.
    EXPECT_EQ(2, arc.Find("ソ.txt"));
    EXPECT_EQ(2, arc.Find("ソ"));

    CFolderList list(&arc);
    // The archive has this name too; the loose file wins.
    EXPECT_EQ("loose se01", openAndRead(&list, "se01.txt"));
    EXPECT_EQ("only in the archive", openAndRead(&list, "SE02.TXT"));
    EXPECT_EQ("katakana so", openAndRead(&list, "ソ.txt"));
    EXPECT_EQ("<none>", openAndRead(&list, "se03.txt"));

    CFolderArc archived(&arc);
    EXPECT_EQ("archived se01", openAndRead(&archived, "se01"));
}

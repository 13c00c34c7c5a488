// The tree copy: newer files only, every subfolder (empty ones too), errors counted while the
// copy goes on, and no copy into the source itself.
#include <gtest/gtest.h>

#include "FakeFiles.h"
#include "update/UpdCopy.h"

namespace {

const char* const SRC = "C:\\pkg";
const char* const DST = "D:\\Game";

// A package and an installed game with every kind of case side by side.
void MakeTrees(CFakeFiles& fs)
{
  fs.Folder("C:");
  fs.Folder(SRC);
  // The times decide the outcome. Against the installed files below, newer.txt is 50 to 20 and is
  // copied, older.txt is 10 to 40 and same.txt 30 to 30, so both stay.
  fs.File("C:\\pkg\\new.txt", 50, "new");
  fs.File("C:\\pkg\\newer.txt", 50, "pkg newer");
  fs.File("C:\\pkg\\older.txt", 10, "pkg older");
  fs.File("C:\\pkg\\same.txt", 30, "pkg same");
  fs.Folder("C:\\pkg\\empty");
  fs.Folder("C:\\pkg\\sub");
  fs.Folder("C:\\pkg\\sub\\deep");
  fs.File("C:\\pkg\\sub\\deep\\s.txt", 5, "deep");
  // The second byte of this name is 5C, the code of a backslash; a bytewise search for separators
  // would split the name there.
  fs.File("C:\\pkg\\表", 5, "trail byte 5C");
  fs.Folder("D:");
  fs.Folder(DST);
  fs.File("D:\\Game\\newer.txt", 20, "game old");
  fs.File("D:\\Game\\older.txt", 40, "game new");
  fs.File("D:\\Game\\same.txt", 30, "game same");
  // Only sub exists in the game; its subfolder deep has to be made before s.txt can arrive.
  fs.Folder("D:\\Game\\sub");
}

}  // namespace

TEST(UpdCopy, NewerFilesAndEveryFolderArrive)
{
  CFakeFiles fs;
  MakeTrees(fs);
  UpdCopyStats stats;
  EXPECT_EQ(UPD_COPY_OK, updCopyTree(fs, SRC, DST, &stats));
  EXPECT_EQ("new", fs.At("D:\\Game\\new.txt").content);
  EXPECT_EQ("pkg newer", fs.At("D:\\Game\\newer.txt").content);
  EXPECT_EQ(50u, fs.At("D:\\Game\\newer.txt").time);
  EXPECT_EQ("game new", fs.At("D:\\Game\\older.txt").content);
  EXPECT_EQ("game same", fs.At("D:\\Game\\same.txt").content);
  EXPECT_TRUE(fs.At("D:\\Game\\empty").isFolder);
  EXPECT_EQ("deep", fs.At("D:\\Game\\sub\\deep\\s.txt").content);
  EXPECT_EQ("trail byte 5C", fs.At("D:\\Game\\表").content);
  // Copied are new.txt, newer.txt, s.txt and the file with the 5C trail byte; older.txt and
  // same.txt count as up to date. Folders are not counted.
  EXPECT_EQ(4, stats.copied);
  EXPECT_EQ(2, stats.upToDate);
  EXPECT_EQ(0, stats.failed);

  // A second run finds everything up to date and still succeeds.
  int copies = fs.m_nCopies;
  EXPECT_EQ(UPD_COPY_OK, updCopyTree(fs, SRC, DST, &stats));
  EXPECT_EQ(copies, fs.m_nCopies);
  // The 4 files copied before plus the 2 left alone. A total of 8 would mean that the counters
  // carried over from the first run.
  EXPECT_EQ(6, stats.upToDate);
}

TEST(UpdCopy, ErrorsAreCountedAndTheCopyGoesOn)
{
  // Each case damages a fresh pair of trees through spoil, whose lambdas capture nothing and so
  // convert to a plain function pointer.
  struct Case {
    const char* name;
    void (*spoil)(CFakeFiles&);
    int failed;
    const char* stillCopied;  // a file that arrives in spite of the error
  };
  // A folder that cannot be made or read counts as one failure, and the files beneath it are not
  // added: with deep refused, s.txt is lost too but failed stays 1.
  const Case cases[] = {
    {"file where a folder goes", [](CFakeFiles& fs) { fs.File("D:\\Game\\empty", 1, "x"); }, 1,
     "D:\\Game\\sub\\deep\\s.txt"},
    {"folder where a file goes", [](CFakeFiles& fs) { fs.Folder("D:\\Game\\new.txt"); }, 1,
     "D:\\Game\\newer.txt"},
    {"copy refused", [](CFakeFiles& fs) { fs.m_failCopy.insert("D:\\Game\\newer.txt"); }, 1,
     "D:\\Game\\new.txt"},
    {"folder not made", [](CFakeFiles& fs) { fs.m_failMake.insert("D:\\Game\\sub\\deep"); }, 1,
     "D:\\Game\\表"},
    {"folder unreadable", [](CFakeFiles& fs) { fs.m_failList.insert("C:\\pkg\\sub"); }, 1,
     "D:\\Game\\new.txt"},
  };
  for (const Case& c : cases) {
    CFakeFiles fs;
    MakeTrees(fs);
    c.spoil(fs);
    UpdCopyStats stats;
    EXPECT_EQ(UPD_COPY_FAILED, updCopyTree(fs, SRC, DST, &stats)) << c.name;
    EXPECT_EQ(c.failed, stats.failed) << c.name;
    EXPECT_TRUE(fs.Has(c.stillCopied)) << c.name;
  }
}

TEST(UpdCopy, UnreadableSourceFails)
{
  CFakeFiles fs;
  MakeTrees(fs);
  EXPECT_EQ(UPD_COPY_FAILED, updCopyTree(fs, "C:\\missing", DST, nullptr));
}

TEST(UpdCopy, NoCopyIntoTheSourceItself)
{
  // The source itself, the same folder in other letter case with a trailing separator, and a
  // folder inside it.
  const char* const targets[] = {"C:\\pkg", "c:\\PKG\\", "C:\\pkg\\sub"};
  for (const char* target : targets) {
    CFakeFiles fs;
    MakeTrees(fs);
    UpdCopyStats stats;
    EXPECT_EQ(UPD_COPY_FAILED, updCopyTree(fs, SRC, target, &stats)) << target;
    EXPECT_EQ(0, fs.m_nCopies) << target;
    // Copying pkg into its own sub would create this folder, and the copy could then meet its own
    // output.
    EXPECT_FALSE(fs.Has("C:\\pkg\\sub\\sub")) << target;
  }
  // The package inside the game folder is an ordinary update.
  CFakeFiles fs;
  MakeTrees(fs);
  // Only a target inside the source is refused; the reverse, a source inside the target, has to
  // work.
  fs.Folder("D:\\Game\\pkg");
  fs.File("D:\\Game\\pkg\\p.txt", 1, "p");
  EXPECT_EQ(UPD_COPY_OK, updCopyTree(fs, "D:\\Game\\pkg", DST, nullptr));
  EXPECT_EQ("p", fs.At("D:\\Game\\p.txt").content);
}

TEST(UpdCopy, OverlongPathsFailOneByOne)
{
  CFakeFiles fs;
  MakeTrees(fs);
  // With a path size of 260 the name has 252 characters. Under C:\pkg the path is 259 long and
  // fits with its NUL; under D:\Game it is 260 and does not, so only the target path is too long.
  std::string longName(UPD_PATH_SIZE - std::string(DST).size() - 1, 'n');
  fs.File(std::string(SRC) + "\\" + longName, 1, "long");
  UpdCopyStats stats;
  EXPECT_EQ(UPD_COPY_FAILED, updCopyTree(fs, SRC, DST, &stats));
  EXPECT_EQ(1, stats.failed);
  EXPECT_FALSE(fs.Has(std::string(DST) + "\\" + longName));
  EXPECT_TRUE(fs.Has("D:\\Game\\new.txt"));
}

TEST(UpdCopy, OutOfMemoryIsItsOwnResult)
{
  CFakeFiles fs;
  MakeTrees(fs);
  fs.m_bOutOfMemory = true;
  // The fake's List throws bad_alloc; the copy must turn that into a result instead of letting it
  // escape, and must not report it as an ordinary failure.
  EXPECT_EQ(UPD_COPY_NO_MEMORY, updCopyTree(fs, SRC, DST, nullptr));
}

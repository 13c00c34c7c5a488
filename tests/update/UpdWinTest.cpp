// The updater's Windows calls under Wine: the registry value, the copy on real folders with
// times and attributes, the host's folder checks, and the program's own resources.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "update/UpdCopy.h"
#include "update/UpdPath.h"
#include "update/UpdWin.h"
#include "update/WinUpdateFiles.h"
#include "update/WinUpdateHost.h"

namespace {

const char* const TEST_MAKER = "MarrowlightTest";
const char* const TEST_PRODUCT = "UpdateRegistry";

// Creates the key if needed and stores exactly the given number of bytes, so a test can leave out
// the NUL or use a type that is not text. The key path must spell out the same maker and product
// names as the constants above, since updReadInstallPath is given those.
void SetValue(const char* name, DWORD type, const void* data, DWORD bytes)
{
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\MarrowlightTest\\UpdateRegistry", 0,
                                           NULL, 0, KEY_SET_VALUE, NULL, &key, NULL));
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), bytes));
  RegCloseKey(key);
}

// A folder of the test's work folder (the tests empty it first).
std::string WorkFolder(const char* name)
{
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof(cwd), cwd);
  // Starting from the current directory gives an absolute path, which the host's folder check
  // requires.
  return updJoinPath(cwd, name);
}

// Deletes depth first, because RemoveDirectoryA removes only empty folders. If the folder does not
// exist, the search fails and nothing happens, so a first run needs no special case.
void RemoveTree(const std::string& folder)
{
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(updJoinPath(folder, "*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // Following these two entries would recurse into the folder itself and its parent.
      if (!std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, ".."))
        continue;
      std::string path = updJoinPath(folder, found.cFileName);
      // DeleteFileA fails on read-only files, which the copy test leaves in its source tree.
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(find, &found));
    // An open search handle can keep the folder in use, so it is closed before the folder is
    // removed.
    FindClose(find);
  }
  // The result is not checked here; a folder left behind makes the test's next CreateDirectoryA
  // fail, and that is asserted.
  RemoveDirectoryA(folder.c_str());
}

// A file with the given text, last written on day (days after 2020-01-01).
void PutFile(const std::string& path, const std::string& text, int day, DWORD attributes = 0)
{
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, file) << path;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, NULL);
  // File times count steps of 100 nanoseconds, 864000000000 to a day, so day 10 lies 8640000000000
  // steps after day 0. The sum needs 64 bits and is split into low and high halves below.
  ULONGLONG ticks = 132223104000000000ULL + static_cast<ULONGLONG>(day) * 864000000000ULL;
  FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // Set after the text is written, since writing would move the time to now.
  SetFileTime(file, NULL, NULL, &time);
  CloseHandle(file);
  // Attributes come last: a file that is already read-only could not be opened for writing.
  if (attributes) {
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
  }
}

// A missing file gives a marker text, so it cannot be mistaken for an empty one. Only the first
// 256 bytes are returned, enough for the short texts used here.
std::string GetFile(const std::string& path)
{
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE)
    return "<missing>";
  char buffer[256];
  DWORD got = 0;
  ::ReadFile(file, buffer, sizeof(buffer), &got, NULL);
  CloseHandle(file);
  return std::string(buffer, got);
}

// A missing path gives INVALID_FILE_ATTRIBUTES, which has all bits set, so a single flag looks
// present; compare with that value first where existence matters.
DWORD Attributes(const std::string& path)
{
  return GetFileAttributesA(path.c_str());
}

}  // namespace

TEST(UpdRegistry, ValueTexts)
{
  char buffer[UPD_PATH_SIZE];
  const char plain[] = "C:\\Game";
  // sizeof counts the terminating NUL, the usual way to store a REG_SZ value.
  SetValue("plain", REG_SZ, plain, sizeof(plain));
  ASSERT_TRUE(updReadInstallPath(TEST_MAKER, TEST_PRODUCT, "plain", buffer, sizeof(buffer)));
  EXPECT_STREQ(plain, buffer);

  const char japanese[] = "C:\\ソフト\\表示";
  SetValue("japanese", REG_SZ, japanese, sizeof(japanese));
  ASSERT_TRUE(updReadInstallPath(TEST_MAKER, TEST_PRODUCT, "japanese", buffer, sizeof(buffer)));
  EXPECT_STREQ(japanese, buffer);

  // Stored without its NUL: the text ends where the data ends.
  SetValue("unterminated", REG_BINARY, "C:\\Game", 7);
  // The 7 stored bytes are just the characters of C:\Game, so the reader has to add the NUL.
  ASSERT_TRUE(updReadInstallPath(TEST_MAKER, TEST_PRODUCT, "unterminated", buffer, sizeof(buffer)));
  EXPECT_STREQ("C:\\Game", buffer);
  char eight[8];
  // Eight characters without a NUL fill the buffer exactly and leave no room for a terminator; the
  // read must fail and not return a cut path.
  SetValue("fills", REG_BINARY, "C:\\Games", 8);
  EXPECT_FALSE(updReadInstallPath(TEST_MAKER, TEST_PRODUCT, "fills", eight, sizeof(eight)));

  // The 7 bytes are C:\A, a NUL, B and the literal's own NUL. The text ends at the first NUL and
  // the B is dropped.
  SetValue("inner nul", REG_BINARY, "C:\\A\0B", 7);
  ASSERT_TRUE(updReadInstallPath(TEST_MAKER, TEST_PRODUCT, "inner nul", buffer, sizeof(buffer)));
  EXPECT_STREQ("C:\\A", buffer);

  // The type is not checked and nothing is expanded.
  const char expand[] = "%WINDIR%";
  SetValue("expand", REG_EXPAND_SZ, expand, sizeof(expand));
  ASSERT_TRUE(updReadInstallPath(TEST_MAKER, TEST_PRODUCT, "expand", buffer, sizeof(buffer)));
  EXPECT_STREQ(expand, buffer);

  const char empty[] = "";
  // An empty value is read successfully; that it names no folder is for the caller to decide, and
  // updRun then asks the user.
  SetValue("empty", REG_SZ, empty, sizeof(empty));
  ASSERT_TRUE(updReadInstallPath(TEST_MAKER, TEST_PRODUCT, "empty", buffer, sizeof(buffer)));
  EXPECT_STREQ("", buffer);
}

TEST(UpdRegistry, MissingOrTooLong)
{
  char buffer[UPD_PATH_SIZE] = "stale";
  EXPECT_FALSE(updReadInstallPath(TEST_MAKER, TEST_PRODUCT, "no such value", buffer, sizeof(buffer)));
  EXPECT_FALSE(updReadInstallPath("NoSuchMakerForTests", TEST_PRODUCT, "path", buffer, sizeof(buffer)));
  // 270 characters exceed the 260-byte buffer, so the call reports failure and not a shortened
  // path.
  std::string longValue(UPD_PATH_SIZE + 10, 'x');
  SetValue("long", REG_SZ, longValue.c_str(), static_cast<DWORD>(longValue.size() + 1));
  EXPECT_FALSE(updReadInstallPath(TEST_MAKER, TEST_PRODUCT, "long", buffer, sizeof(buffer)));
  // Registry key names are limited to 255 characters, so a maker name of 300 cannot exist and must
  // end in a plain failure.
  std::string maker(300, 'm');
  EXPECT_FALSE(updReadInstallPath(maker.c_str(), TEST_PRODUCT, "plain", buffer, sizeof(buffer)));
}

TEST(UpdWinCopy, RealFoldersWithTimesAndAttributes)
{
  std::string root = WorkFolder("copy");
  RemoveTree(root);
  std::string src = updJoinPath(root, "pkg"), dst = updJoinPath(root, "game");
  ASSERT_TRUE(CreateDirectoryA(root.c_str(), NULL));
  ASSERT_TRUE(CreateDirectoryA(src.c_str(), NULL));
  ASSERT_TRUE(CreateDirectoryA(dst.c_str(), NULL));
  CreateDirectoryA((src + "\\empty").c_str(), NULL);
  CreateDirectoryA((src + "\\sub").c_str(), NULL);
  // Both characters of this folder name end in byte 5C, so listing, joining and creating folders
  // are tried on a real path of that kind.
  CreateDirectoryA((src + "\\sub\\ソ表").c_str(), NULL);
  PutFile(src + "\\new.txt", "new", 10);
  PutFile(src + "\\newer.txt", "pkg newer", 10);
  PutFile(src + "\\older.txt", "pkg older", 10);
  PutFile(src + "\\hidden.txt", "hidden", 10, FILE_ATTRIBUTE_HIDDEN);
  PutFile(src + "\\system.txt", "system", 10, FILE_ATTRIBUTE_SYSTEM);
  PutFile(src + "\\readonly.txt", "pkg readonly", 10);
  // Here the source is read-only; readonly.txt covers the other side, a read-only file already in
  // the game.
  PutFile(src + "\\locked.txt", "locked", 10, FILE_ATTRIBUTE_READONLY);
  PutFile(src + "\\sub\\ソ表\\deep.txt", "deep", 10);
  PutFile(dst + "\\newer.txt", "game older", 5);
  PutFile(dst + "\\older.txt", "game newer", 20);
  // CopyFile refuses to overwrite a read-only or hidden file, so the copy has to deal with the
  // attributes of these two targets first.
  PutFile(dst + "\\readonly.txt", "game readonly", 5, FILE_ATTRIBUTE_READONLY);
  PutFile(dst + "\\hidden.txt", "game hidden", 5, FILE_ATTRIBUTE_HIDDEN);

  CWinUpdateFiles files;
  UpdCopyStats stats;
  EXPECT_EQ(UPD_COPY_OK, updCopyTree(files, src, dst, &stats));
  EXPECT_EQ("new", GetFile(dst + "\\new.txt"));
  EXPECT_EQ("pkg newer", GetFile(dst + "\\newer.txt"));
  EXPECT_EQ("game newer", GetFile(dst + "\\older.txt"));
  EXPECT_EQ("hidden", GetFile(dst + "\\hidden.txt"));
  EXPECT_EQ("system", GetFile(dst + "\\system.txt"));
  EXPECT_EQ("pkg readonly", GetFile(dst + "\\readonly.txt"));
  EXPECT_EQ("deep", GetFile(dst + "\\sub\\ソ表\\deep.txt"));
  DWORD empty = Attributes(dst + "\\empty");
  // The first comparison is needed because the value for a missing path would pass the directory
  // test too.
  EXPECT_TRUE(empty != INVALID_FILE_ATTRIBUTES && (empty & FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_TRUE(Attributes(dst + "\\hidden.txt") & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(Attributes(dst + "\\system.txt") & FILE_ATTRIBUTE_SYSTEM);
  // Hidden and system are carried over, but read-only is not, whether it was set on the old target
  // or on the package file. A missing file would fail these two checks as well, since its value
  // has all bits set.
  EXPECT_FALSE(Attributes(dst + "\\readonly.txt") & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(Attributes(dst + "\\locked.txt") & FILE_ATTRIBUTE_READONLY);
  // Of the 8 package files only older.txt is left alone, because the game's copy is from day 20
  // and the package's from day 10.
  EXPECT_EQ(7, stats.copied);
  EXPECT_EQ(1, stats.upToDate);
  EXPECT_EQ(0, stats.failed);

  // The copies carry the package's times, so a second run copies nothing.
  EXPECT_EQ(UPD_COPY_OK, updCopyTree(files, src, dst, &stats));
  EXPECT_EQ(0, stats.copied);
  EXPECT_EQ(8, stats.upToDate);
}

TEST(UpdWinCopy, FailureIsReportedAndTheRestArrives)
{
  std::string root = WorkFolder("clash");
  RemoveTree(root);
  std::string src = updJoinPath(root, "pkg"), dst = updJoinPath(root, "game");
  ASSERT_TRUE(CreateDirectoryA(root.c_str(), NULL));
  ASSERT_TRUE(CreateDirectoryA(src.c_str(), NULL));
  ASSERT_TRUE(CreateDirectoryA(dst.c_str(), NULL));
  PutFile(src + "\\a.txt", "a", 10);
  PutFile(src + "\\b.txt", "b", 10);
  CreateDirectoryA((src + "\\sub").c_str(), NULL);
  PutFile(src + "\\sub\\c.txt", "c", 10);
  CreateDirectoryA((dst + "\\a.txt").c_str(), NULL);  // a folder where a file goes
  PutFile(dst + "\\sub", "file where a folder goes", 1);

  CWinUpdateFiles files;
  UpdCopyStats stats;
  EXPECT_EQ(UPD_COPY_FAILED, updCopyTree(files, src, dst, &stats));
  // One failure for a.txt and one for sub. The file c.txt below sub is not counted separately, as
  // its folder is not entered.
  EXPECT_EQ(2, stats.failed);
  EXPECT_EQ("b", GetFile(dst + "\\b.txt"));
}

TEST(UpdWinHost, FolderChecksAndAliases)
{
  std::string root = WorkFolder("host");
  RemoveTree(root);
  ASSERT_TRUE(CreateDirectoryA(root.c_str(), NULL));
  CreateDirectoryA((root + "\\sub").c_str(), NULL);
  PutFile(root + "\\file.txt", "f", 1);
  CWinUpdateHost host;
  EXPECT_TRUE(host.IsFolder(root.c_str()));
  EXPECT_TRUE(host.IsFolder((root + "\\").c_str()));
  EXPECT_FALSE(host.IsFolder((root + "\\file.txt").c_str()));
  EXPECT_FALSE(host.IsFolder((root + "\\missing").c_str()));
  EXPECT_FALSE(host.IsFolder(""));
  // The current directory and the folder host inside it do exist, so these two are refused for
  // being relative.
  EXPECT_FALSE(host.IsFolder("."));
  EXPECT_FALSE(host.IsFolder("host"));

  // The same folder under another spelling is still the source: nothing is copied into it.
  EXPECT_EQ(UPD_COPY_FAILED, host.CopyTree(root, root + "\\sub\\..\\"));
  // Another letter case names the same folder on Windows, so this target lies inside the source
  // just like the spelling with dots above.
  EXPECT_EQ(UPD_COPY_FAILED, host.CopyTree(root, root + "\\SUB"));
  // The value for a missing path shows that no copy of sub was made inside sub.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, Attributes(root + "\\sub\\sub"));

  std::string source;
  ASSERT_TRUE(host.SourceFolder(source));
  char module[MAX_PATH];
  GetModuleFileNameA(NULL, module, sizeof(module));
  // The source folder is the one holding the running program, without a trailing separator, which
  // is why the test adds one before the file name.
  EXPECT_EQ(source + "\\test_update_win.exe", std::string(module));
}

namespace {

// Wine maps the Unix root to drive Z:, so /home/x.exe becomes Z:\home\x.exe. A path that does not
// begin with a slash only has its slashes turned.
std::string WindowsPath(const char* unixPath)
{
  std::string path = unixPath[0] == '/' ? std::string("Z:") + unixPath : std::string(unixPath);
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

}  // namespace

TEST(UpdResources, ThirtyTwoBitGuiProgram)
{
  HANDLE file = CreateFileA(WindowsPath(ML_UPDATE_EXE).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL,
                            OPEN_EXISTING, 0, NULL);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  // The first 4096 bytes are enough as long as both headers lie within them; the checks below make
  // sure of that before the bytes are read as structures.
  char head[4096];
  DWORD got = 0;
  ::ReadFile(file, head, sizeof(head), &got, NULL);
  CloseHandle(file);
  ASSERT_GE(got, sizeof(IMAGE_DOS_HEADER));
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head);
  ASSERT_EQ(IMAGE_DOS_SIGNATURE, dos->e_magic);
  // e_lfanew comes from the file, so the end of the NT headers is compared with the bytes actually
  // read before the pointer is formed.
  ASSERT_LE(dos->e_lfanew + sizeof(IMAGE_NT_HEADERS32), got);
  const IMAGE_NT_HEADERS32* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(head + dos->e_lfanew);
  EXPECT_EQ(IMAGE_NT_SIGNATURE, nt->Signature);
  // The 32-bit header layout used here fits only a 32-bit program, which this check confirms.
  EXPECT_EQ(IMAGE_FILE_MACHINE_I386, nt->FileHeader.Machine);
  EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_GUI, nt->OptionalHeader.Subsystem);
}

TEST(UpdResources, ManifestIconAndVersionAreJapanese)
{
  // Loaded as data: none of the program's code is run, and only its resources are looked at.
  HMODULE exe = LoadLibraryExA(WindowsPath(ML_UPDATE_EXE).c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_TRUE(exe != NULL) << ML_UPDATE_EXE;
  const WORD japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

  // Resource type 24 is the application manifest, and id 1 is the one Windows uses for a program.
  HRSRC manifest = FindResourceExA(exe, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), japanese);
  ASSERT_TRUE(manifest != NULL);
  // Resource data carries no NUL, so the length comes from SizeofResource. The text is copied and
  // does not depend on the module staying loaded.
  std::string text(static_cast<const char*>(LockResource(LoadResource(exe, manifest))), SizeofResource(exe, manifest));
  EXPECT_NE(std::string::npos, text.find("requestedExecutionLevel level=\"asInvoker\""));

  HRSRC group = FindResourceExA(exe, RT_GROUP_ICON, MAKEINTRESOURCEA(1), japanese);
  ASSERT_TRUE(group != NULL);
  const BYTE* dir = static_cast<const BYTE*>(LockResource(LoadResource(exe, group)));
  ASSERT_TRUE(dir != NULL);
  // An icon group begins with three 16-bit words, and the third, at bytes 4 and 5 with the low
  // byte first, is the number of images.
  EXPECT_EQ(2, dir[4] | (dir[5] << 8));  // 32x32 and 16x16

  EXPECT_TRUE(FindResourceExA(exe, RT_VERSION, MAKEINTRESOURCEA(1), japanese) != NULL);
  // Must come after the last use of dir, which points into the loaded module.
  FreeLibrary(exe);

  // The UTF-8 resource script's Japanese text arrives intact.
  std::string path = WindowsPath(ML_UPDATE_EXE);
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  // The version calls open the file by path themselves, so the module freed above is not needed.
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, &block[0]));
  char* description = NULL;
  UINT length = 0;
  // The block name is the language 0411, Japanese, followed by code page 03a4, which is 932 in
  // decimal. The description pointer leads into block, so block has to stay alive and unchanged
  // until the comparison.
  ASSERT_TRUE(VerQueryValueA(&block[0], "\\StringFileInfo\\041103a4\\FileDescription",
                             reinterpret_cast<void**>(&description), &length));
  EXPECT_STREQ("Marrowlight アップデート", description);
}

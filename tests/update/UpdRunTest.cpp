// One run of the updater against a scripted host: which boxes appear, in which order, with which
// texts, and what is copied where.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "update/UpdMain.h"
#include "update/UpdPath.h"

namespace {

// The box texts are compared in full, line breaks included, so a change of wording in the updater
// has to be made here as well.
const char* const NO_INFO =
  "インストール情報が取得できませんでした。\nOKを押して「Marrowlight」をインストールしたフォルダを選択して下さい。";
const char* const CANCELLED = "アップデートを中断します。";
const char* const NO_MEMORY =
  "メモリが確保できませんでした。\nWindowsのメモリ設定をご確認下さい。\nアップデートを中断します。";
const char* const DONE = "アップデートが完了しました。";
const char* const FAILED = "コマンドを実行できませんでした。\nアップデートを中断します。";
const char* const NOT_FOUND = "インストール先が見つかりません。\nアップデートを中断します。";

// Builds the expected question with the folder in it, which shows that the folder found is the one
// the user is asked about.
std::string Confirmation(const std::string& folder)
{
  return "アップデートを実行します。\nアップデート先：" + folder + "\n";
}

struct Box {
  std::string text;
  unsigned type;
};

// Plays the user and the system for one run. The fields up to m_answers are the script and are set
// before updRun; the later ones record what the updater did. By default there is no registry value
// and no folder chosen, while the source folder is found and the copy succeeds.
class CScriptedHost : public CUpdateHost {
public:
  bool m_bRegistry = false;
  std::string m_registryValue;
  bool m_bBrowse = false;
  std::string m_browseValue;
  std::vector<std::string> m_folders = {"C:\\Game", "D:\\Chosen"};
  bool m_bSource = true;
  UpdCopyResult m_copyResult = UPD_COPY_OK;
  std::deque<int> m_answers;  // OK unless told otherwise

  std::vector<Box> m_boxes;
  std::string m_browseTitle;
  std::vector<std::string> m_copies;  // "src>dst"

  int Ask(const char* text, unsigned type) override
  {
    m_boxes.push_back(Box{text, type});
    // Answers are used up in order, one per box, and OK follows when they run out. A test that
    // cancels the first box therefore scripts a single answer.
    if (m_answers.empty())
      return UPD_ID_OK;
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }
  bool ReadInstallPath(char* buffer, size_t size) override { return Fill(m_bRegistry, m_registryValue, buffer, size); }
  bool BrowseForFolder(const char* title, char* buffer, size_t size) override
  {
    m_browseTitle = title;
    return Fill(m_bBrowse, m_browseValue, buffer, size);
  }
  // Compares the text exactly, without folding case or trimming, so the updater must pass the path
  // in the same spelling as listed in m_folders.
  bool IsFolder(const char* path) override
  {
    for (const std::string& folder : m_folders)
      if (folder == path)
        return true;
    return false;
  }
  // The folder is filled in even when the call reports failure, so a run that ignored the result
  // would show up as a recorded copy.
  bool SourceFolder(std::string& folder) override
  {
    folder = "E:\\pkg";
    return m_bSource;
  }
  UpdCopyResult CopyTree(const std::string& src, const std::string& dst) override
  {
    m_copies.push_back(src + ">" + dst);
    return m_copyResult;
  }

private:
  static bool Fill(bool have, const std::string& value, char* buffer, size_t size)
  {
    // A value as long as the buffer is refused, as its NUL would not fit: 259 characters go into
    // 260 bytes, 260 do not.
    if (!have || value.size() >= size)
      return false;
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return true;
  }
};

// A failed ASSERT here leaves only this helper, not the calling test. It also keeps the loop from
// indexing past the recorded boxes.
void ExpectBoxes(const CScriptedHost& host, const std::vector<Box>& want, const char* name)
{
  ASSERT_EQ(want.size(), host.m_boxes.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].text, host.m_boxes[i].text) << name << " box " << i;
    EXPECT_EQ(want[i].type, host.m_boxes[i].type) << name << " box " << i;
  }
}

}  // namespace

TEST(UpdRun, RegistryFolderIsUpdated)
{
  CScriptedHost host;
  host.m_bRegistry = true;
  host.m_registryValue = "C:\\Game";
  EXPECT_EQ(0, updRun(host));
  ExpectBoxes(host, {{Confirmation("C:\\Game"), UPD_MB_OKCANCEL}, {DONE, UPD_MB_OK}}, "registry");
  ASSERT_EQ(1u, host.m_copies.size());
  EXPECT_EQ("E:\\pkg>C:\\Game", host.m_copies[0]);
}

TEST(UpdRun, CopyOutcomes)
{
  struct Case { const char* name; UpdCopyResult result; bool source; const char* last; };
  // In the last case the scripted copy would succeed, so the failure text can only come from the
  // missing source folder.
  const Case cases[] = {
    {"failed copy", UPD_COPY_FAILED, true, FAILED},
    {"no memory", UPD_COPY_NO_MEMORY, true, NO_MEMORY},
    {"no source folder", UPD_COPY_OK, false, FAILED},
  };
  for (const Case& c : cases) {
    CScriptedHost host;
    host.m_bRegistry = true;
    host.m_registryValue = "C:\\Game";
    host.m_copyResult = c.result;
    host.m_bSource = c.source;
    // The exit value stays 0 for failures and cancels as well; the outcome is told by the last box
    // alone.
    EXPECT_EQ(0, updRun(host));
    ExpectBoxes(host, {{Confirmation("C:\\Game"), UPD_MB_OKCANCEL}, {c.last, UPD_MB_OK}}, c.name);
  }
}

TEST(UpdRun, CancelledConfirmationCopiesNothing)
{
  CScriptedHost host;
  host.m_bRegistry = true;
  host.m_registryValue = "C:\\Game";
  host.m_answers = {UPD_ID_CANCEL};
  EXPECT_EQ(0, updRun(host));
  ExpectBoxes(host, {{Confirmation("C:\\Game"), UPD_MB_OKCANCEL}, {CANCELLED, UPD_MB_OK}}, "cancel");
  // Cancelling still shows a closing message, but the copy must not have been started.
  EXPECT_TRUE(host.m_copies.empty());
}

// Registry values that name no usable folder lead to the folder question; the folder chosen there
// is the one updated.
TEST(UpdRun, UnusableRegistryValueAsksForTheFolder)
{
  struct Case { const char* name; bool have; const char* value; };
  // C:\Uninstalled is well formed but not among the scripted folders, while Game is not absolute.
  // Both are treated like a missing value and not as an error.
  const Case cases[] = {
    {"missing", false, ""},
    {"empty", true, ""},
    {"pointing nowhere", true, "C:\\Uninstalled"},
    {"relative", true, "Game"},
  };
  for (const Case& c : cases) {
    CScriptedHost host;
    host.m_bRegistry = c.have;
    host.m_registryValue = c.value;
    host.m_bBrowse = true;
    host.m_browseValue = "D:\\Chosen";
    EXPECT_EQ(0, updRun(host));
    ExpectBoxes(host, {{NO_INFO, UPD_MB_OKCANCEL}, {Confirmation("D:\\Chosen"), UPD_MB_OKCANCEL}, {DONE, UPD_MB_OK}},
                c.name);
    EXPECT_EQ("「Marrowlight」をインストールしたフォルダを選択して下さい。", host.m_browseTitle) << c.name;
    ASSERT_EQ(1u, host.m_copies.size()) << c.name;
    EXPECT_EQ("E:\\pkg>D:\\Chosen", host.m_copies[0]) << c.name;
  }
}

TEST(UpdRun, NoFolderEndsWithNotFound)
{
  // asked tells whether the folder question should appear before the final message.
  struct Case {
    const char* name;
    bool registry;
    const char* value;
    std::deque<int> answers;
    bool browse;
    const char* chosen;
    bool asked;
  };
  // A registry value with a percent sign or a quote ends the run at once, without the folder
  // question, even though a usable folder is scripted for the dialog. A bad choice in the dialog
  // ends it as well; the question is not repeated.
  const Case cases[] = {
    {"question cancelled", false, "", {UPD_ID_CANCEL}, true, "D:\\Chosen", true},
    {"dialog cancelled", false, "", {}, false, "", true},
    {"chosen folder gone", false, "", {}, true, "D:\\Gone", true},
    {"chosen folder with a percent sign", false, "", {}, true, "D:\\100%", true},
    {"registry value with a percent sign", true, "C:\\%GAME%", {}, true, "D:\\Chosen", false},
    {"registry value with a quote", true, "C:\\Ga\"me", {}, true, "D:\\Chosen", false},
    {"registry value with a quote and an option", true, "C:\\Game\" /Q", {}, true, "D:\\Chosen", false},
  };
  for (const Case& c : cases) {
    CScriptedHost host;
    host.m_bRegistry = c.registry;
    host.m_registryValue = c.value;
    host.m_answers = c.answers;
    host.m_bBrowse = c.browse;
    host.m_browseValue = c.chosen;
    // These two folders are made to exist, so the percent sign is the only reason left to refuse
    // them.
    host.m_folders.push_back("C:\\%GAME%");
    host.m_folders.push_back("D:\\100%");
    EXPECT_EQ(0, updRun(host));
    if (c.asked)
      ExpectBoxes(host, {{NO_INFO, UPD_MB_OKCANCEL}, {NOT_FOUND, UPD_MB_OK}}, c.name);
    else
      ExpectBoxes(host, {{NOT_FOUND, UPD_MB_OK}}, c.name);
    EXPECT_TRUE(host.m_copies.empty()) << c.name;
  }
}

TEST(UpdRun, LongestFolderIsShownWhole)
{
  std::string folder = "C:\\" + std::string(UPD_PATH_SIZE - 4, 'g');
  ASSERT_EQ(259u, folder.size());
  CScriptedHost host;
  host.m_bRegistry = true;
  host.m_registryValue = folder;
  host.m_folders.push_back(folder);
  // Cancelling ends the run after the first box, the only one whose text matters here.
  host.m_answers = {UPD_ID_CANCEL};
  updRun(host);
  ASSERT_FALSE(host.m_boxes.empty());
  EXPECT_EQ(Confirmation(folder), host.m_boxes[0].text);
}

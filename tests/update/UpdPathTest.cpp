// Path text: Shift-JIS characters whose trail byte is a backslash or a letter must not be taken
// for separators or folded as letters.
#include <gtest/gtest.h>

#include "update/UpdPath.h"

TEST(UpdPath, AbsoluteAndRefused)
{
  // The two answers are independent: a path may be absolute and still hold a refused character.
  struct Case { const char* path; bool absolute; bool refused; };
  // A drive counts as absolute only with a separator after the colon, and a network path only with
  // both a server and a share name. Quotes and percent signs are refused.
  const Case cases[] = {
    {"C:\\Game", true, false},
    {"c:/Game", true, false},
    {"C:\\", true, false},
    {"C:", false, false},
    {"C:Game", false, false},
    {"Game", false, false},
    {"", false, false},
    {"\\Game", false, false},
    {"\\\\server\\share", true, false},
    {"\\\\server\\share\\Game", true, false},
    {"\\\\server", false, false},
    {"\\\\server\\", false, false},
    {"\\\\\\share", false, false},
    {"C:\\Ga\"me", true, true},
    {"C:\\100%", true, true},
    {"C:\\ソフト表", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.absolute, updIsAbsolutePath(c.path)) << c.path;
    EXPECT_EQ(c.refused, updHasRefusedChar(c.path)) << c.path;
  }
}

TEST(UpdPath, ComponentsAreFoundAtCharacterBoundaries)
{
  struct Case { const char* path; const char* stripped; const char* trimmed; };
  // Stripping cuts at the last separator only, so a doubled one leaves C:\Game\, while trimming
  // removes both. A drive root keeps its separator, since C: alone is not absolute.
  const Case cases[] = {
    {"C:\\Game\\update.exe", "C:\\Game", "C:\\Game\\update.exe"},
    {"C:\\update.exe", "C:\\", "C:\\update.exe"},
    {"C:\\ソ\\表", "C:\\ソ", "C:\\ソ\\表"},   // 83 5C and 95 5C end in a backslash byte
    {"C:\\ソ\\", "C:\\ソ", "C:\\ソ"},
    {"C:\\能", "C:\\", "C:\\能"},
    {"C:\\Game\\\\", "C:\\Game\\", "C:\\Game"},
    {"\\\\srv\\share\\", "\\\\srv\\share", "\\\\srv\\share"},
  };
  for (const Case& c : cases) {
    std::string stripped = c.path;
    ASSERT_TRUE(updStripLastComponent(stripped)) << c.path;
    EXPECT_EQ(c.stripped, stripped) << c.path;
    std::string trimmed = c.path;
    updTrimSeparator(trimmed);
    EXPECT_EQ(c.trimmed, trimmed) << c.path;
  }
  // Nothing is left to strip from a root, and a bare name has no separator; both report false.
  std::string root = "C:\\";
  EXPECT_FALSE(updStripLastComponent(root));
  std::string bare = "表";
  EXPECT_FALSE(updStripLastComponent(bare));
  // Each of these characters ends in byte 5C, yet none of them is a separator.
  EXPECT_EQ(std::string::npos, updLastSeparator("ソ表能"));
}

TEST(UpdPath, Join)
{
  EXPECT_EQ("C:\\Game\\a.txt", updJoinPath("C:\\Game", "a.txt"));
  EXPECT_EQ("C:\\a.txt", updJoinPath("C:\\", "a.txt"));
  EXPECT_EQ("C:\\ソ\\a.txt", updJoinPath("C:\\ソ", "a.txt"));
  EXPECT_EQ("C:\\Game\\a.txt", updJoinPath("C:\\Game\\", "a.txt"));
}

TEST(UpdPath, Within)
{
  struct Case { const char* inner; const char* outer; bool within; };
  // A folder lies within itself; letter case, slash direction and a trailing separator do not
  // matter. The match must end at a component boundary, so C:\Game2 is not within C:\Game,
  // although the text begins the same.
  const Case cases[] = {
    {"C:\\Game", "C:\\Game", true},
    {"c:\\game\\", "C:\\GAME", true},
    {"C:/Game/Sub", "C:\\Game", true},
    {"C:\\Game\\Sub", "C:\\Game\\", true},
    {"C:\\Game2", "C:\\Game", false},
    {"C:\\Gam", "C:\\Game", false},
    {"C:\\Game", "C:\\Game\\Sub", false},
    {"D:\\Game", "C:\\Game", false},
    {"C:\\Game", "C:\\", true},
    {"C:\\ア", "C:\\ヂ", false},        // 83 41 and 83 61: trail bytes are no letters
    {"C:\\ソ\\x", "C:\\ソ", true},
    {"C:\\ソx", "C:\\ソ", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.within, updPathIsWithin(c.inner, c.outer)) << c.inner << " in " << c.outer;
}

/*
 * Takes paths apart, joins them and compares them as text alone, without asking the disk.
 * updLastSeparator is the base for trimming, stripping and joining: it finds separators by whole
 * characters, and the others test its offset against the end of the text.
 */
#include "update/UpdPath.h"

#include <cstring>

#include "core/SjisText.h"

bool updIsSeparator(char c)
{
  return c == '\\' || c == '/';
}

bool updHasRefusedChar(const char* path)
{
  // Neither byte can be the trail byte of a double-byte character.
  return std::strpbrk(path, "\"%") != nullptr;
}

static bool IsDriveLetter(char c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool updIsAbsolutePath(const char* path)
{
  // Each test runs only when the one before held, so a short text is not read past its NUL.
  if (IsDriveLetter(path[0]) && path[1] == ':' && updIsSeparator(path[2]))
    return true;
  if (!updIsSeparator(path[0]) || !updIsSeparator(path[1]))
    return false;
  // UNC: a server name, a separator, a share name.
  const char* p = path + 2;
  size_t server = std::strcspn(p, "\\/");
  if (server == 0 || p[server] == '\0')
    return false;
  const char* share = p + server + 1;
  return share[0] != '\0' && !updIsSeparator(share[0]);
}

size_t updLastSeparator(const std::string& path)
{
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    // A lead byte takes its trail byte with it: in 0x83 0x5C the 0x5C is skipped, not taken for a
    // separator.
    if (sjisIsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size())
      ++i;
    else if (updIsSeparator(path[i]))
      last = i;
  }
  return last;
}

static bool IsDriveRoot(const std::string& path)
{
  return path.size() == 3 && IsDriveLetter(path[0]) && path[1] == ':' && updIsSeparator(path[2]);
}

void updTrimSeparator(std::string& path)
{
  // The empty test comes first because npos equals size() - 1 for an empty text, and erase would
  // then throw.
  while (!path.empty() && !IsDriveRoot(path) && updLastSeparator(path) == path.size() - 1)
    path.erase(path.size() - 1);
}

bool updStripLastComponent(std::string& path)
{
  size_t sep = updLastSeparator(path);
  if (sep == std::string::npos)
    return false;
  bool root = sep == 2 && path[1] == ':';
  // A bare "C:\" has nothing after its separator, so there is no component to remove.
  if (root && sep + 1 == path.size())
    return false;
  path.erase(root ? sep + 1 : sep);
  return true;
}

std::string updJoinPath(const std::string& folder, const std::string& name)
{
  std::string out = folder;
  if (out.empty() || updLastSeparator(out) != out.size() - 1)
    out += '\\';
  return out + name;
}

// One character folded for comparison: ASCII letters to upper case, '/' to '\'; trail bytes untouched.
static char FoldAscii(char c)
{
  if (c >= 'a' && c <= 'z')
    return static_cast<char>(c - 'a' + 'A');
  return c == '/' ? '\\' : c;
}

bool updPathIsWithin(const std::string& inner, const std::string& outer)
{
  std::string base = outer;
  updTrimSeparator(base);
  if (base.empty() || inner.size() < base.size())
    return false;
  for (size_t i = 0; i < base.size(); ++i) {
    bool lead = sjisIsLeadByte(static_cast<unsigned char>(base[i])) && i + 1 < base.size();
    if (lead) {
      // Both bytes must match exactly, since folding a trail byte in the letter range would make
      // different characters equal. inner is at least as long as base, so i + 1 stays inside it.
      if (inner[i] != base[i] || inner[i + 1] != base[i + 1])
        return false;
      ++i;
    } else if (FoldAscii(inner[i]) != FoldAscii(base[i])) {
      return false;
    }
  }
  if (inner.size() == base.size())
    return true;
  // The base must end at a component boundary: "C:\Game" does not hold "C:\Game2".
  return updLastSeparator(base) == base.size() - 1 || updIsSeparator(inner[base.size()]);
}

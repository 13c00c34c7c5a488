/*
 * Reads one text value from the current user's registry and makes sure it holds a NUL before
 * reporting success.
 */
#include <cstdio>
#include <cstring>

#include "update/UpdWin.h"

bool updReadInstallPath(const char* maker, const char* product, const char* valueName, char* buffer,
                        DWORD size)
{
  if (size == 0)
    return false;
  buffer[0] = '\0';
  char keyName[MAX_PATH];
  int n = std::snprintf(keyName, sizeof(keyName), "Software\\%s\\%s", maker, product);
  // snprintf returns the length it needed, so a cut key name is refused rather than opened.
  if (n < 0 || n >= static_cast<int>(sizeof(keyName)))
    return false;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0;
  DWORD bytes = size;
  LONG status = RegQueryValueExA(key, valueName, NULL, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || bytes > size)
    return false;
  if (std::memchr(buffer, '\0', bytes) != NULL)
    return true;
  // No NUL was stored and none fits: 260 bytes in a 260-byte buffer fail, while 259 get one at
  // index 259.
  if (bytes == size) {
    buffer[0] = '\0';
    return false;
  }
  buffer[bytes] = '\0';
  return true;
}

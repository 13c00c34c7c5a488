#include <windows.h>
#include <objbase.h>

#include "update/UpdMain.h"
#include "update/WinUpdateHost.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
  // The folder dialog needs COM on this thread.
  HRESULT com = CoInitialize(NULL);
  CWinUpdateHost host;
  updRun(host);
  if (SUCCEEDED(com))
    CoUninitialize();
  return 0;
}

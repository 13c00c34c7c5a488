// Small questions to the system that subsystems ask: the desktop's size and colour depth, and
// whether a file or folder is there.
#pragma once

unsigned GetDisplayWidth();
unsigned GetDisplayHeight();
unsigned GetDisplayBpp();
bool FileExists(const char* path);
bool DirExists(const char* path);
// True when the folder is there afterwards (made now or already there).
bool CreateDir(const char* path);

// The script's movie and web commands: a movie of the Movie folder played in the main window,
// and a page of the Html folder or of the web opened in the browser window. Names and local
// pages from the script must be relative and without "..".
#pragma once

#include "script/ScriptDriver.h"

enum {
    MEDIA_NAME_SIZE = 1024,      // the script's movie name and address
    WEB_LOCAL_PAGE = 0,          // webOpen kind of a page in the Html folder
};

// Plays .\Movie\<name>.mpg; false (with an error-log line) when it does not start. The script
// and the frames wait while it plays.
bool moviePlay(const char* name);
// Writes the page's address into browserUrl and asks the main window to open the browser;
// false when the address is refused.
bool webOpen(int kind, const char* address);

int cmdMoviePlay(YxContext* machine, int command, int count, CScriptDriver* driver);
int cmdWebOpen(YxContext* machine, int command, int count, CScriptDriver* driver);

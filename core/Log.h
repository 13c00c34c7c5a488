// The two text logs of the current directory: REPORT.log (progress) and ERRORLOG.TXT (errors).
// Every line is appended with the file opened, flushed and closed, so both logs are complete when
// the program stops abruptly. Appends are serialised, because the sound threads write REPORT.log too.
#pragma once

#include <stdarg.h>

// Empties REPORT.log (opened for writing, closed again).
void ClearReportLog();

// Appends printf-formatted text to REPORT.log; the caller supplies the line feed.
// Returns the number of bytes written, or -1 when the log could not be written.
int ReportLog(const char* format, ...)
#if defined(__GNUC__) && !defined(__MINGW32__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
int ReportLogV(const char* format, va_list args);

// Appends text as it stands to REPORT.log (the sound driver's own writer goes through this).
int ReportLogText(const char* text);

// Appends a line formatted by the wsprintf rules (no floating-point fields) to ERRORLOG.TXT.
// Output longer than 1023 bytes is cut. Returns the number of bytes written, or -1.
int ErrorLog(const char* format, ...);
int ErrorLogV(const char* format, va_list args);

// Deletes ERRORLOG.TXT.
void ClearErrorLog();

// Folder that holds both logs; null or "" means the current directory. The start-up sets the
// program's own folder here so a start from elsewhere never touches foreign files.
// False (the paths unchanged) when the folder is too long.
bool LogSetFolder(const char* folder);

// The full paths of the two logs as they are used now.
const char* ReportLogPath();
const char* ErrorLogPath();

// Size of the error log's format buffer (the text plus its terminating NUL).
enum { ERRORLOG_BUFFER_SIZE = 1024 };

#include "core/Log.h"

#include <mutex>
#include <new>
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

const char kReportName[] = "REPORT.log";
const char kErrorName[] = "ERRORLOG.TXT";
enum { LOG_PATH_SIZE = 300 };

#ifdef _WIN32
const char kSeparator = '\\';
#else
const char kSeparator = '/';
#endif

// One lock for both logs: the main thread and the sound threads append to REPORT.log.
// Never destroyed: global destructors (the sound buffers under the task root) still log at exit.
std::mutex& logLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

char reportPath[LOG_PATH_SIZE] = "REPORT.log";
char errorPath[LOG_PATH_SIZE] = "ERRORLOG.TXT";

// False, out untouched, when the path does not fit.
bool makeLogPath(char* out, const char* folder, const char* name)
{
    char path[LOG_PATH_SIZE];
    int n;
    if (!folder || !*folder) {
        n = snprintf(path, sizeof(path), "%s", name);
    } else {
        size_t len = strlen(folder);
        bool hasSep = folder[len - 1] == '\\' || folder[len - 1] == '/';
        if (hasSep)
            n = snprintf(path, sizeof(path), "%s%s", folder, name);
        else
            n = snprintf(path, sizeof(path), "%s%c%s", folder, kSeparator, name);
    }
    if (n < 0 || n >= (int)sizeof(path))
        return false;
    memcpy(out, path, (size_t)n + 1);
    return true;
}

// Appends len bytes in text mode with the file opened, flushed and closed. Caller holds the lock.
int appendLocked(const char* path, const char* text, size_t len)
{
    FILE* fp = fopen(path, "at");
    if (!fp)
        return -1;
    size_t written = fwrite(text, 1, len, fp);
    fflush(fp);
    fclose(fp);
    return written == len ? (int)len : -1;
}

} // namespace

bool LogSetFolder(const char* folder)
{
    std::lock_guard<std::mutex> guard(logLock());
    char report[LOG_PATH_SIZE], error[LOG_PATH_SIZE];
    if (!makeLogPath(report, folder, kReportName) || !makeLogPath(error, folder, kErrorName))
        return false;
    memcpy(reportPath, report, sizeof(report));
    memcpy(errorPath, error, sizeof(error));
    return true;
}

const char* ReportLogPath() { return reportPath; }
const char* ErrorLogPath() { return errorPath; }

void ClearReportLog()
{
    std::lock_guard<std::mutex> guard(logLock());
    FILE* fp = fopen(reportPath, "wt");
    if (fp)
        fclose(fp);
}

void ClearErrorLog()
{
    std::lock_guard<std::mutex> guard(logLock());
    remove(errorPath);
}

int ReportLogV(const char* format, va_list args)
{
    if (!format)
        return -1;
    // Formatted first, so the line goes out in one piece under the lock.
    char small[1024];
    va_list copy;
    va_copy(copy, args);
    int need = vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (need < 0)
        return -1;
    if ((size_t)need < sizeof(small))
        return ReportLogText(small);
    char* big = new (std::nothrow) char[(size_t)need + 1];
    if (!big)
        return -1;
    vsnprintf(big, (size_t)need + 1, format, args);
    int result = ReportLogText(big);
    delete[] big;
    return result;
}

int ReportLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = ReportLogV(format, args);
    va_end(args);
    return result;
}

int ReportLogText(const char* text)
{
    if (!text)
        return -1;
    std::lock_guard<std::mutex> guard(logLock());
    return appendLocked(reportPath, text, strlen(text));
}

int ErrorLogV(const char* format, va_list args)
{
    if (!format)
        return -1;
    char buffer[ERRORLOG_BUFFER_SIZE];
#ifdef _WIN32
    wvsprintfA(buffer, format, args);
#else
    vsnprintf(buffer, sizeof(buffer), format, args);
#endif
    // The formatter's result is not the length written when it cuts; the text is.
    buffer[sizeof(buffer) - 1] = 0;
    size_t len = strlen(buffer);
    std::lock_guard<std::mutex> guard(logLock());
    return appendLocked(errorPath, buffer, len);
}

int ErrorLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = ErrorLogV(format, args);
    va_end(args);
    return result;
}

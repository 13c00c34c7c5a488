/*
 * Checks the report log and the error log by writing through them and comparing the exact bytes of
 * the files. The fixture goes back to the default folder and clears both logs before each test, so
 * the expected text holds only what the test itself wrote. Japanese text is expected as two bytes
 * per character, and a line feed in the platform's own form, kEol.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "TestFiles.h"

namespace {

#ifdef _WIN32
const char kEol[] = "\r\n";   // text mode
#else
const char kEol[] = "\n";
#endif

class Logs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset before the clears, so that they work on the default folder whatever folder was set
        // before.
        LogSetFolder(nullptr);
        ClearReportLog();
        ClearErrorLog();
    }
    // Runs even when a test stops at a failed ASSERT, so a folder chosen by one test does not
    // carry over to the next.
    void TearDown() override { LogSetFolder(nullptr); }
};

} // namespace

TEST_F(Logs, ReportLinesAppendInTextMode)
{
    EXPECT_TRUE(readText("REPORT.log").empty());
    // The result counts the formatted text with its line feed as one character: "step 1 of two" is
    // 13 and the feed makes 14, even where the file gets two bytes for it.
    EXPECT_EQ(14, ReportLog("step %d of %s\n", 1, "two"));
    ReportLog("ratio %.2f\n", 0.5);
    ReportLog("%s", "システムは正常に終了しました。\n");
    std::string expected = std::string("step 1 of two") + kEol + "ratio 0.50" + kEol +
                           "\x83\x56\x83\x58\x83\x65\x83\x80\x82\xCD\x90\xB3\x8F\xED\x82\xC9"
                           "\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42" + kEol;
    EXPECT_EQ(expected, readText("REPORT.log"));
    ClearReportLog();
    EXPECT_TRUE(fileExists("REPORT.log"));
    EXPECT_TRUE(readText("REPORT.log").empty());
}

TEST_F(Logs, ErrorLinesKeepPercentSignsOfArguments)
{
    EXPECT_FALSE(fileExists("ERRORLOG.TXT"));
    ErrorLog("CDIB32::Load失敗。%s\n", "100%_bg.png");
    ErrorLog("ＴＣＢレジスト：%s\n", "SetupMsgPut()");
    std::string text = readText("ERRORLOG.TXT");
    // The literal is split before "100%" because a hex escape takes in every hex digit that
    // follows it; joined up, the digits 100 would become part of \x42.
    EXPECT_EQ(std::string("CDIB32::Load\x8E\xB8\x94\x73\x81\x42" "100%_bg.png") + kEol +
                  "\x82\x73\x82\x62\x82\x61\x83\x8C\x83\x57\x83\x58\x83\x67\x81\x46SetupMsgPut()" + kEol,
              text);
    ClearErrorLog();
    EXPECT_FALSE(fileExists("ERRORLOG.TXT"));
}

TEST_F(Logs, ErrorLineIsCutAt1023Bytes)
{
    std::string longName(2000, 'x');
    int written = ErrorLog("%s\n", longName.c_str());
    EXPECT_EQ(ERRORLOG_BUFFER_SIZE - 1, written);   // what was written, not what the formatter said
    std::string text = readText("ERRORLOG.TXT");
    EXPECT_EQ(std::string(1023, 'x'), text);        // the cut takes the line feed too
    // 1022 characters and the line feed make exactly 1023, so this line fits whole. It follows the
    // x's directly, since their line feed was cut.
    ErrorLog("%s\n", std::string(1022, 'y').c_str());
    EXPECT_EQ(std::string(1023, 'x') + std::string(1022, 'y') + kEol, readText("ERRORLOG.TXT"));
}

TEST_F(Logs, ConcurrentLinesNeverInterleave)
{
    const int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t]() {
            // Each thread repeats a letter of its own, so a line mixed from two threads fails the
            // check that all 300 characters equal the first.
            std::string body(300, (char)('a' + t));
            for (int i = 0; i < kLines; ++i) {
                // Odd and even lines use different calls, which also tests the two calls against
                // each other.
                if (i % 2)
                    ReportLog("%s\n", body.c_str());
                else
                    ReportLogText((body + "\n").c_str());
            }
        });
    }
    for (auto& th : threads)
        th.join();
    std::string text = readText("REPORT.log");
    size_t lines = 0, pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        ASSERT_NE(std::string::npos, end);
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ASSERT_EQ(300u, line.size());
        ASSERT_EQ(std::string(300, line[0]), line);
        ++lines;
        pos = end + 1;
    }
    EXPECT_EQ((size_t)(kThreads * kLines), lines);
}

TEST_F(Logs, FolderOfTheLogs)
{
    makeDir("logs");
    ASSERT_TRUE(LogSetFolder(localPath("logs").c_str()));
    ClearReportLog();
    ClearErrorLog();
    ReportLog("here\n");
    ErrorLog("there\n");
    EXPECT_EQ(std::string("here") + kEol, readText(localPath("logs\\REPORT.log").c_str()));
    EXPECT_EQ(std::string("there") + kEol, readText(localPath("logs\\ERRORLOG.TXT").c_str()));
    EXPECT_TRUE(readText("REPORT.log").empty());
    LogSetFolder((localPath("logs\\")).c_str());
    EXPECT_EQ(localPath("logs\\REPORT.log"), ReportLogPath());
    // A folder name of 400 characters is refused, and the next check shows that the refusal leaves
    // the earlier path in force.
    EXPECT_FALSE(LogSetFolder(std::string(400, 'd').c_str()));
    EXPECT_EQ(localPath("logs\\REPORT.log"), ReportLogPath());
    EXPECT_TRUE(LogSetFolder(nullptr));
    EXPECT_STREQ("ERRORLOG.TXT", ErrorLogPath());
    EXPECT_EQ(-1, ReportLog(nullptr));
}

// The movie player on its own: the volume table, a missing or unusable file, and a real
// one-second MPEG-1 file (made by the test's fixture step) played to its end.
#include "program/MovieManager.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <objbase.h>
#include <tlhelp32.h>
#include <string>

namespace {

class ComScope : public ::testing::Environment {
public:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};
::testing::Environment* const comScope = ::testing::AddGlobalTestEnvironment(new ComScope);

const char kMovie[] = "tiny.mpg";

bool FileThere(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// An 800x600 window (not shown: unmapping waits for a window manager) that receives the graph's events.
class MovieWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hWnd = CreateWindowExA(0, "STATIC", "movie", WS_POPUP, 0, 0, MOVIE_WIDTH,
                                 MOVIE_HEIGHT, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_hWnd, nullptr);
    }
    void TearDown() override { DestroyWindow(m_hWnd); }

    // Pumps messages until the graph posts an event that CheckEvent finds decisive.
    int WaitForEnd(CMovieManager& movie, DWORD timeoutMs)
    {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < timeoutMs) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_MOVIE_EVENT && msg.hwnd == m_hWnd) {
                    int result = movie.CheckEvent();
                    if (result != MOVIE_EVENT_NONE)
                        return result;
                    continue;
                }
                DispatchMessageA(&msg);
            }
            Sleep(10);
        }
        return 0;
    }

    HWND m_hWnd = nullptr;
};

TEST(MovieVolume, TableFollowsTheRuleWithItsTwoExceptions)
{
    EXPECT_EQ(movieVolumeTable[0], -10000);
    EXPECT_EQ(movieVolumeTable[1], -4209);
    EXPECT_EQ(movieVolumeTable[106], -158);
    EXPECT_EQ(movieVolumeTable[127], 0);
    EXPECT_EQ(movieVolumeTable[64], -596);
    EXPECT_EQ(movieVolumeTable[100], -208);
    EXPECT_EQ(movieVolumeTable[120], -50);
    for (int i = 2; i < 127; ++i) {
        if (i == 106)
            continue;
        double exact = 2000.0 * log10(i / 127.0);
        // Rounded down: never above the exact value, never a whole step below it.
        EXPECT_LE(movieVolumeTable[i], exact + 1e-6) << i;
        EXPECT_GT(movieVolumeTable[i], exact - 1.0) << i;
        EXPECT_LT(movieVolumeTable[i - 1], movieVolumeTable[i]) << i;
    }
}

TEST(MovieManager, WithoutAGraphNothingHappens)
{
    CMovieManager movie;
    EXPECT_EQ(movie.GetState(), MOVIE_STOPPED);
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_EQ(movie.Run(), S_OK);
    EXPECT_EQ(movie.Pause(), S_OK);
    EXPECT_EQ(movie.Stop(), S_OK);
    EXPECT_EQ(movie.GetState(), MOVIE_STOPPED);
    EXPECT_EQ(movie.SetVolume(64), E_FAIL);
    EXPECT_EQ(movie.CheckEvent(), MOVIE_EVENT_NONE);
    movie.Close();
    EXPECT_FALSE(movie.IsOpen());
}

TEST_F(MovieWindow, UnusableFilesFailAndLeaveNoGraph)
{
    std::string tooLong = ".\\Movie\\" + std::string(300, 'a') + ".mpg";
    const char* cases[] = { ".\\Movie\\missing.mpg", tooLong.c_str(), "", nullptr };
    for (const char* path : cases) {
        CMovieManager movie;
        HRESULT hr = movie.Open(m_hWnd, path);
        EXPECT_TRUE(FAILED(hr)) << (path ? path : "(null)");
        EXPECT_FALSE(movie.IsOpen());
        EXPECT_EQ(movie.GetState(), MOVIE_STOPPED);
        // The graph is gone: the control calls do nothing, the volume has no audio.
        EXPECT_EQ(movie.Run(), S_OK);
        EXPECT_EQ(movie.GetState(), MOVIE_STOPPED);
        EXPECT_EQ(movie.SetVolume(127), E_FAIL);
    }
}

TEST_F(MovieWindow, PlaysToTheEndAndClosesItself)
{
    ASSERT_TRUE(FileThere(kMovie)) << "the fixture step makes " << kMovie;
    CMovieManager movie;
    ASSERT_EQ(movie.Open(m_hWnd, kMovie), S_OK);
    EXPECT_TRUE(movie.IsOpen());
    EXPECT_EQ(movie.GetState(), MOVIE_PAUSED);
    EXPECT_EQ(movie.SetVolume(0), S_OK);
    EXPECT_EQ(movie.SetVolume(127), S_OK);
    EXPECT_EQ(movie.SetVolume(500), S_OK);   // kept in range
    EXPECT_EQ(movie.SetVolume(-3), S_OK);
    ASSERT_EQ(movie.Run(), S_OK);
    EXPECT_EQ(movie.GetState(), MOVIE_RUNNING);
    // The video is a child of the window.
    HWND video = GetWindow(m_hWnd, GW_CHILD);
    EXPECT_NE(video, nullptr);
    EXPECT_EQ(WaitForEnd(movie, 15000), MOVIE_EVENT_COMPLETE);
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_EQ(movie.GetState(), MOVIE_STOPPED);
    EXPECT_EQ(movie.CheckEvent(), MOVIE_EVENT_NONE);
}

int ThreadsOfThisProcess()
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return -1;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snap, &entry); more; more = Thread32Next(snap, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snap);
    return count;
}

// A movie with picture and sound, played to its end again and again, leaves no thread behind
// (the sound device of each one did, under Wine, while its renderer was the graph's clock).
TEST_F(MovieWindow, PlayingAgainLeavesNoThreadBehind)
{
    ASSERT_TRUE(FileThere(kMovie));
    auto playOnce = [&] {
        CMovieManager movie;
        ASSERT_EQ(movie.Open(m_hWnd, kMovie), S_OK);
        ASSERT_EQ(movie.Run(), S_OK);
        ASSERT_EQ(WaitForEnd(movie, 15000), MOVIE_EVENT_COMPLETE);
    };
    // The first play starts the threads that the media libraries keep for the process's life.
    playOnce();
    int before = ThreadsOfThisProcess();
    ASSERT_GT(before, 0);
    const int kPlays = 3;
    for (int i = 0; i < kPlays; ++i)
        playOnce();
    // A closed graph's threads end soon after, not at once.
    int after = ThreadsOfThisProcess();
    for (DWORD start = GetTickCount(); after > before && GetTickCount() - start < 3000; Sleep(50))
        after = ThreadsOfThisProcess();
    EXPECT_LE(after, before) << "threads after " << kPlays << " more plays";
}

// Writes `size` bytes: the start of `from`, or text when there is no source.
bool WriteDamaged(const char* path, const char* from, size_t size)
{
    std::string bytes;
    if (from) {
        FILE* in = fopen(from, "rb");
        if (!in)
            return false;
        bytes.resize(size);
        bytes.resize(fread(&bytes[0], 1, size, in));
        fclose(in);
    } else {
        while (bytes.size() < size)
            bytes += "not a movie at all. ";
    }
    FILE* out = fopen(path, "wb");
    if (!out)
        return false;
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    return true;
}

TEST_F(MovieWindow, DamagedFilesEndWithoutHarm)
{
    ASSERT_TRUE(FileThere(kMovie));
    ASSERT_TRUE(WriteDamaged("text.mpg", nullptr, 4096));
    ASSERT_TRUE(WriteDamaged("cut.mpg", kMovie, 6000));
    ASSERT_TRUE(WriteDamaged("empty.mpg", nullptr, 0));
    for (const char* path : { "text.mpg", "cut.mpg", "empty.mpg" }) {
        CMovieManager movie;
        HRESULT hr = movie.Open(m_hWnd, path);
        if (FAILED(hr)) {
            EXPECT_FALSE(movie.IsOpen()) << path;
            continue;
        }
        // What renders at all plays out or aborts; either way the movie closes itself.
        ASSERT_EQ(movie.Run(), S_OK) << path;
        int end = WaitForEnd(movie, 15000);
        EXPECT_TRUE(end == MOVIE_EVENT_COMPLETE || end == MOVIE_EVENT_ABORTED) << path << " " << end;
        EXPECT_FALSE(movie.IsOpen()) << path;
    }
}

TEST_F(MovieWindow, ReopenAndCloseWhileRunning)
{
    ASSERT_TRUE(FileThere(kMovie));
    CMovieManager movie;
    ASSERT_EQ(movie.Open(m_hWnd, kMovie), S_OK);
    ASSERT_EQ(movie.Run(), S_OK);
    // Opening again replaces the running graph.
    ASSERT_EQ(movie.Open(m_hWnd, kMovie), S_OK);
    EXPECT_EQ(movie.GetState(), MOVIE_PAUSED);
    ASSERT_EQ(movie.Run(), S_OK);
    movie.Close();
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_EQ(movie.GetState(), MOVIE_STOPPED);
    // No window of the old graph stays behind.
    EXPECT_FALSE(IsWindowVisible(GetWindow(m_hWnd, GW_CHILD)));
}

}  // namespace

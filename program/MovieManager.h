// The movie player: one DirectShow filter graph that renders an MPEG file into a child window of
// the main window. Its events arrive at that window as the private message WM_MOVIE_EVENT, where
// CheckEvent reads them. movieManager is the one instance (created by the set-up, deleted at
// shutdown). Main thread only; DirectShow's own threads reach the game only through the message.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "core/win/GameActions.h"
#include "core/VolumeTable.h"

struct IGraphBuilder;
struct IMediaControl;
struct IVideoWindow;
struct IMediaEventEx;
struct IBasicVideo;
struct IBasicAudio;

enum {
    WM_MOVIE_EVENT = 0x8001,     // the graph's event notification to the main window
    MOVIE_WIDTH = 800,
    MOVIE_HEIGHT = 600,
    MOVIE_PATH_CHARS = 260,      // UTF-16 characters of a path handed to the graph
};

// State of the graph.
enum { MOVIE_RUNNING = 0, MOVIE_STOPPED = 1, MOVIE_PAUSED = 2 };

// What CheckEvent found.
enum { MOVIE_EVENT_COMPLETE = 1, MOVIE_EVENT_ABORTED = 2, MOVIE_EVENT_NONE = 3 };

class CMovieManager {
public:
    CMovieManager();
    ~CMovieManager();

    HRESULT CreateGraph();
    void ReleaseGraph();
    // Renders the file into a child window of `videoParent` (by default `window`), cued on its
    // first frame (paused); events and the input over the picture go to `window`.
    HRESULT Open(HWND window, const char* path, HWND videoParent = nullptr);
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    // Volume index 0 to 127 (kept in range); E_FAIL without an audio interface.
    HRESULT SetVolume(int volume);
    void SetVideoPos();
    void Close();
    // Takes every waiting event; MOVIE_EVENT_COMPLETE or _ABORTED closes the movie.
    int CheckEvent();

    int GetState() const { return m_nState; }
    bool IsOpen() const { return m_bOpen != 0; }

private:
    IGraphBuilder* m_pGraph;
    IMediaControl* m_pControl;
    IVideoWindow* m_pVideoWindow;
    IMediaEventEx* m_pEvent;
    IBasicVideo* m_pVideo;       // obtained with the others, not used further
    IBasicAudio* m_pAudio;
    int32_t m_nState;
    int32_t m_bOpen;
};

extern CMovieManager* movieManager;

// Set-up and shutdown of the one instance: "メモリが足りません。" when it cannot be made.
CMovieManager* InitMovieManager(const char* title);
void CleanupMovieManager();

// movieStart, the program's side of PlayMovie (core/win/GameActions.h), starts a movie; StopMovie
// ends it.
bool movieStart(const char* path);
// Ends the movie and restores sound and display. False only when the display device could not
// be rebuilt, which the caller reports as a failed recovery.
bool StopMovie();
// StopMovie for the main window's handlers: a display that cannot be rebuilt is reported
// ("アプリケーションの復旧に失敗しました。") and ends the game through DestroyWindow.
void StopMovieOrQuit(HWND window);

#include "program/MovieManager.h"

#include <dshow.h>

CMovieManager* movieManager = nullptr;


namespace {

template <class T> void ReleaseAndNull(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

template <class T> HRESULT Query(IUnknown* from, REFIID iid, T** out)
{
    *out = nullptr;
    HRESULT hr = from->QueryInterface(iid, reinterpret_cast<void**>(out));
    if (FAILED(hr))
        *out = nullptr;
    return hr;
}

// The plain video renderer, put into the graph before the file is rendered so that the graph
// builder connects the picture to it. It draws with GDI into its window; the renderers that draw
// through Direct3D show nothing under Wine when their window is a child window, which the game's
// movie window always is. A file without a picture leaves it unconnected, and it goes again.
IBaseFilter* AddGdiVideoRenderer(IGraphBuilder* graph)
{
    IBaseFilter* renderer = nullptr;
    if (FAILED(CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&renderer))))
        return nullptr;
    if (FAILED(graph->AddFilter(renderer, L"Video Renderer"))) {
        renderer->Release();
        return nullptr;
    }
    return renderer;
}

bool IsConnected(IBaseFilter* filter)
{
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)))
        return false;
    bool connected = false;
    IPin* pin = nullptr;
    while (!connected && pins->Next(1, &pin, nullptr) == S_OK) {
        IPin* peer = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
            connected = true;
            peer->Release();
        }
        pin->Release();
    }
    pins->Release();
    return connected;
}

// The graph runs on the system clock, not on the one the sound renderer offers. Under Wine a
// sound renderer that is the clock of a graph that also draws a picture is never freed: each
// such movie left its sound device behind, with a thread and four descriptors. Without a
// system clock the graph keeps the one it chose.
void UseSystemClock(IGraphBuilder* graph)
{
    IReferenceClock* clock = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                                reinterpret_cast<void**>(&clock))))
        return;
    IMediaFilter* timing = nullptr;
    if (SUCCEEDED(Query(graph, IID_IMediaFilter, &timing))) {
        timing->SetSyncSource(clock);
        timing->Release();
    }
    clock->Release();
}

void DropIfUnconnected(IGraphBuilder* graph, IBaseFilter*& renderer)
{
    if (!renderer)
        return;
    if (!IsConnected(renderer))
        graph->RemoveFilter(renderer);
    renderer->Release();
    renderer = nullptr;
}

}  // namespace

CMovieManager::CMovieManager()
    : m_pGraph(nullptr), m_pControl(nullptr), m_pVideoWindow(nullptr), m_pEvent(nullptr),
      m_pVideo(nullptr), m_pAudio(nullptr), m_nState(MOVIE_STOPPED), m_bOpen(0)
{
}

CMovieManager::~CMovieManager()
{
    Close();
}

HRESULT CMovieManager::CreateGraph()
{
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                  IID_IGraphBuilder, reinterpret_cast<void**>(&m_pGraph));
    if (FAILED(hr)) {
        m_pGraph = nullptr;
        return hr;
    }
    if (FAILED(hr = Query(m_pGraph, IID_IMediaControl, &m_pControl)))
        return hr;
    if (FAILED(hr = Query(m_pGraph, IID_IVideoWindow, &m_pVideoWindow)))
        return hr;
    if (FAILED(hr = Query(m_pGraph, IID_IMediaEventEx, &m_pEvent)))
        return hr;
    if (FAILED(hr = Query(m_pGraph, IID_IBasicVideo, &m_pVideo)))
        return hr;
    return Query(m_pGraph, IID_IBasicAudio, &m_pAudio);
}

void CMovieManager::ReleaseGraph()
{
    // The window must not keep a graph that no longer exists as its owner's child.
    if (m_pVideoWindow) {
        m_pVideoWindow->put_Visible(OAFALSE);
        m_pVideoWindow->put_MessageDrain(0);
        m_pVideoWindow->put_Owner(0);
    }
    if (m_pEvent)
        m_pEvent->SetNotifyWindow(0, 0, 0);
    ReleaseAndNull(m_pAudio);
    ReleaseAndNull(m_pVideo);
    ReleaseAndNull(m_pEvent);
    ReleaseAndNull(m_pVideoWindow);
    ReleaseAndNull(m_pControl);
    ReleaseAndNull(m_pGraph);
}

HRESULT CMovieManager::Open(HWND window, const char* path, HWND videoParent)
{
    if (!videoParent)
        videoParent = window;
    if (m_bOpen) {
        if (m_nState != MOVIE_STOPPED)
            Stop();
        ReleaseGraph();
        m_bOpen = 0;
    }
    HRESULT hr = E_INVALIDARG;
    WCHAR widePath[MOVIE_PATH_CHARS];
    // A path that does not fit is refused: the graph must never see a cut or unterminated name.
    if (path && MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, widePath, MOVIE_PATH_CHARS)) {
        hr = CreateGraph();
        IBaseFilter* renderer = SUCCEEDED(hr) ? AddGdiVideoRenderer(m_pGraph) : nullptr;
        if (SUCCEEDED(hr))
            hr = m_pGraph->RenderFile(widePath, nullptr);
        if (m_pGraph)
            DropIfUnconnected(m_pGraph, renderer);
        if (SUCCEEDED(hr))
            UseSystemClock(m_pGraph);
        if (SUCCEEDED(hr))
            hr = m_pEvent->SetNotifyWindow(reinterpret_cast<OAHWND>(window), WM_MOVIE_EVENT, 0);
        if (SUCCEEDED(hr))
            hr = m_pVideoWindow->put_Owner(reinterpret_cast<OAHWND>(videoParent));
        if (SUCCEEDED(hr))
            hr = m_pVideoWindow->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
        // Mouse and key messages over the picture go to the main window, which stops the movie.
        if (SUCCEEDED(hr))
            hr = m_pVideoWindow->put_MessageDrain(reinterpret_cast<OAHWND>(window));
        if (SUCCEEDED(hr)) {
            SetVideoPos();
            // Pausing cues the first frame.
            hr = m_pControl->Pause();
        }
    }
    if (FAILED(hr)) {
        ReleaseGraph();
        m_nState = MOVIE_STOPPED;
        m_bOpen = 0;
        return hr;
    }
    m_nState = MOVIE_PAUSED;
    m_bOpen = 1;
    return S_OK;
}

HRESULT CMovieManager::Run()
{
    if (!m_pControl)
        return S_OK;
    HRESULT hr = m_pControl->Run();
    if (SUCCEEDED(hr))
        m_nState = MOVIE_RUNNING;
    return hr;
}

HRESULT CMovieManager::Pause()
{
    if (!m_pControl)
        return S_OK;
    HRESULT hr = m_pControl->Pause();
    if (SUCCEEDED(hr))
        m_nState = MOVIE_PAUSED;
    return hr;
}

HRESULT CMovieManager::Stop()
{
    if (!m_pControl)
        return S_OK;
    HRESULT hr = m_pControl->Stop();
    if (SUCCEEDED(hr))
        m_nState = MOVIE_STOPPED;
    return hr;
}

HRESULT CMovieManager::SetVolume(int volume)
{
    if (!m_pAudio)
        return E_FAIL;
    if (volume < 0)
        volume = 0;
    if (volume > MOVIE_VOLUME_MAX)
        volume = MOVIE_VOLUME_MAX;
    return m_pAudio->put_Volume(movieVolumeTable[volume]);
}

void CMovieManager::SetVideoPos()
{
    if (m_pVideoWindow)
        m_pVideoWindow->SetWindowPosition(0, 0, MOVIE_WIDTH, MOVIE_HEIGHT);
}

void CMovieManager::Close()
{
    if (m_nState == MOVIE_RUNNING || m_nState == MOVIE_PAUSED)
        Stop();
    ReleaseGraph();
    // Without a graph nothing runs, whatever Stop answered.
    m_nState = MOVIE_STOPPED;
    m_bOpen = 0;
}

int CMovieManager::CheckEvent()
{
    if (!m_pEvent)
        return MOVIE_EVENT_NONE;
    long code;
    LONG_PTR param1;
    LONG_PTR param2;
    while (m_pEvent && m_pEvent->GetEvent(&code, &param1, &param2, 0) == S_OK) {
        m_pEvent->FreeEventParams(code, param1, param2);
        if (code == EC_COMPLETE) {
            Close();
            return MOVIE_EVENT_COMPLETE;
        }
        if (code == EC_USERABORT || code == EC_ERRORABORT) {
            Close();
            return MOVIE_EVENT_ABORTED;
        }
    }
    return MOVIE_EVENT_NONE;
}

/*
 * Gives each window of the two host classes its own control site and exposes the hosted control to
 * the rest of the program. The window procedure drives the lifetime: WM_CREATE allocates the
 * HostData, stores it in the window's user data and creates the control, WM_SIZE passes the new
 * size on, and WM_NCDESTROY takes everything down. Outside callers reach the same data through
 * FindHost, which checks the window class first. The advise functions use no window at all; they
 * work on any COM object with connection points.
 */
#include "program/axhost/AxHost.h"

#include "program/axhost/AxSite.h"

#include <new>
#include <ocidl.h>

const char kAxHostClass[] = "AtlAxWin71";
const char kAxHostLicClass[] = "AtlAxWinLic71";

namespace {

// What a host window keeps: its site (with the control) and how creating the control went.
struct HostData {
    // Holds the reference the site is constructed with; OnDestroy gives it up.
    CAxSite* site;
    HRESULT created;
};

// Does not check the class, so it is for the window procedure and FindHost only. Null before
// OnCreate has stored the data and after OnDestroy has cleared it.
HostData* GetHostData(HWND window)
{
    return reinterpret_cast<HostData*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

bool IsHostClass(const char* name)
{
    return lstrcmpiA(name, kAxHostClass) == 0 || lstrcmpiA(name, kAxHostLicClass) == 0;
}

// The data of a host window; null for any other window, whose user data means something else.
HostData* FindHost(HWND window)
{
    // A longer class name arrives cut to 31 characters, which cannot match: the longest host class
    // name has 13.
    char name[32];
    if (!IsWindow(window) || !GetClassNameA(window, name, sizeof(name)) || !IsHostClass(name))
        return nullptr;
    return GetHostData(window);
}

// Returning -1 makes the window creation fail. The user data is still null on those paths, so the
// later WM_NCDESTROY finds nothing to free.
LRESULT OnCreate(HWND window, const CREATESTRUCTA* cs)
{
    HostData* data = new (std::nothrow) HostData;
    if (!data)
        return -1;
    data->site = new (std::nothrow) CAxSite(window);
    if (!data->site) {
        delete data;
        return -1;
    }
    // Stored before the control is created, so a WM_SIZE sent during activation already finds the
    // site.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
    // A window without a control stays, as an empty host: the caller learns it from GetControl.
    data->created = data->site->CreateControl(cs->lpszName);
    return 0;
}

void OnDestroy(HWND window)
{
    HostData* data = GetHostData(window);
    if (!data)
        return;
    // Cleared first, so a message that arrives while the control shuts down no longer finds the
    // data.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    // Called explicitly because the control may hold references to the site; the Release below
    // need not be the last one until those are dropped.
    data->site->DestroyControl();
    data->site->Release();
    delete data;
}

LRESULT CALLBACK AxHostWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_SIZE:
        if (HostData* data = GetHostData(window))
            data->site->Resize();
        return 0;
    case WM_ERASEBKGND:
        // The control paints all of the client area.
        if (HostData* data = GetHostData(window))
            if (data->created == S_OK)
                return 1;
        break;
    case WM_NCDESTROY:
        OnDestroy(window);
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterHostClass(HINSTANCE instance, const char* name)
{
    WNDCLASSEXA wc = {};
    if (GetClassInfoExA(instance, name, &wc))
        return true;
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = AxHostWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // A class brush may be a system colour index plus one; no brush object has to be created or
    // freed.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClassExA(&wc) != 0;
}

// On success the caller owns a reference to the point; on failure the point is null.
HRESULT FindPoint(IUnknown* source, REFIID iid, IConnectionPoint** point)
{
    *point = nullptr;
    if (!source)
        return E_POINTER;
    IConnectionPointContainer* container = nullptr;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer,
                                        reinterpret_cast<void**>(&container));
    if (FAILED(hr))
        return hr;
    hr = container->FindConnectionPoint(iid, point);
    container->Release();
    if (FAILED(hr))
        *point = nullptr;
    return hr;
}

}  // namespace

bool axhostRegister(HINSTANCE instance)
{
    return RegisterHostClass(instance, kAxHostClass) && RegisterHostClass(instance, kAxHostLicClass);
}

// Windows refuses to unregister a class that still has windows, so the host windows must be gone
// by now.
void axhostUnregister(HINSTANCE instance)
{
    UnregisterClassA(kAxHostClass, instance);
    UnregisterClassA(kAxHostLicClass, instance);
}

HRESULT axhostGetControl(HWND host, IUnknown** control)
{
    if (!control)
        return E_POINTER;
    *control = nullptr;
    HostData* data = FindHost(host);
    if (!data)
        return E_FAIL;
    return data->site->GetControl(control);
}

HRESULT axhostGetCreateResult(HWND host)
{
    HostData* data = FindHost(host);
    return data ? data->created : E_FAIL;
}

// Keep the cookie together with the same source and iid: axhostUnadvise looks the connection point
// up again from them.
HRESULT axhostAdvise(IUnknown* source, IUnknown* sink, REFIID iid, DWORD* cookie)
{
    if (!cookie || !sink)
        return E_POINTER;
    *cookie = 0;
    IConnectionPoint* point = nullptr;
    HRESULT hr = FindPoint(source, iid, &point);
    if (FAILED(hr))
        return hr;
    hr = point->Advise(sink, cookie);
    point->Release();
    if (FAILED(hr))
        *cookie = 0;
    return hr;
}

HRESULT axhostUnadvise(IUnknown* source, REFIID iid, DWORD cookie)
{
    IConnectionPoint* point = nullptr;
    HRESULT hr = FindPoint(source, iid, &point);
    if (FAILED(hr))
        return hr;
    hr = point->Unadvise(cookie);
    point->Release();
    return hr;
}

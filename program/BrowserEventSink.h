// Receives the WebBrowser control's events (the DWebBrowserEvents2 dispatch interface) for the
// browser window. A page shown in the game may not open windows of its own: every request for a
// new window is refused. It may not lead the browser out of the web or the game's Html folder
// either: navigations to other schemes (programs registered for a protocol) and to local files
// elsewhere are cancelled. Reference-counted; the browser window owns one reference.
#pragma once
#include <windows.h>
#include <oaidl.h>

enum { BROWSER_FOLDER_CHARS = 260 };

// True when the browser may go to `url`: http, https, about and javascript addresses, and local
// files inside `htmlFolder` (a full path ending in a backslash), after "..", slashes and percent
// escapes are resolved. Everything else is refused.
bool browserNavigationAllowed(const WCHAR* url, const WCHAR* htmlFolder);

class CBrowserEventSink final : public IDispatch {
public:
    CBrowserEventSink();

    // Connects to the control's event source once; the owner is the window the browser sits in.
    HRESULT Advise(IUnknown* control, HWND owner);
    // Disconnects with the kept cookie; the sink then counts as unconnected.
    HRESULT Unadvise(IUnknown* control);
    bool IsConnected() const { return m_dwCookie != 0; }
    HWND GetOwner() const { return m_hWndOwner; }

    // The folder whose files may be shown; Advise takes "<current directory>\Html\".
    void SetHtmlFolder(const WCHAR* folder);

    // DISPID_NEWWINDOW2 (251): *cancel = VARIANT_TRUE.
    void OnNewWindow2(IDispatch** window, VARIANT_BOOL* cancel);
    // DISPID_BEFORENAVIGATE2 (250): cancels an address that browserNavigationAllowed refuses.
    void OnBeforeNavigate2(const WCHAR* url, VARIANT_BOOL* cancel);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IDispatch: events come by number only, so there is no type information.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                               DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* exception, UINT* badArg) override;

private:
    ~CBrowserEventSink() {}

    LONG m_nRef;
    HWND m_hWndOwner;
    DWORD m_dwCookie;
    WCHAR m_szHtmlFolder[BROWSER_FOLDER_CHARS];
};

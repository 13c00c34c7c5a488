// Receives the WebBrowser control's events (the DWebBrowserEvents2 dispatch interface) for the
// browser window. Only the request for a new window is answered, and always refused: a page
// shown in the game may not open windows of its own. Reference-counted; the browser window owns
// one reference.
#pragma once
#include <windows.h>
#include <oaidl.h>

class CBrowserEventSink final : public IDispatch {
public:
    CBrowserEventSink();

    // Connects to the control's event source once; the owner is the window the browser sits in.
    HRESULT Advise(IUnknown* control, HWND owner);
    // Disconnects with the kept cookie; the sink then counts as unconnected.
    HRESULT Unadvise(IUnknown* control);
    bool IsConnected() const { return m_dwCookie != 0; }
    HWND GetOwner() const { return m_hWndOwner; }

    // DISPID_NEWWINDOW2 (251): *cancel = VARIANT_TRUE.
    void OnNewWindow2(IDispatch** window, VARIANT_BOOL* cancel);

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
};

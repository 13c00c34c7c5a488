/*
 * Answers one browser event, the request for a new window, by cancelling it; other events are
 * accepted and ignored. Advise connects the object to a control and keeps the cookie, which
 * doubles as the connected flag that Unadvise clears. Events then arrive through Invoke, which
 * picks out the arguments with Arg and hands them to OnNewWindow2. The object starts with one
 * reference and deletes itself when Release drops the last.
 */
#include "shell/BrowserEventSink.h"

#include "shell/axhost/AxHost.h"

#include <exdisp.h>
#include <exdispid.h>

namespace {

// Arguments arrive last first: for NewWindow2, rgvarg[1] is the window and rgvarg[0] the flag.
VARIANT* Arg(DISPPARAMS* params, UINT fromLast, VARTYPE type)
{
    if (!params || !params->rgvarg || params->cArgs <= fromLast)
        return nullptr;
    VARIANT* v = &params->rgvarg[fromLast];
    // The exact type match is what makes it valid for the caller to read the matching union
    // member.
    return v->vt == type ? v : nullptr;
}

}  // namespace

CBrowserEventSink::CBrowserEventSink() : m_nRef(1), m_hWndOwner(nullptr), m_dwCookie(0)
{
}

HRESULT CBrowserEventSink::Advise(IUnknown* control, HWND owner)
{
    m_hWndOwner = owner;
    if (!control)
        return E_POINTER;
    // A second call makes no second connection, though the owner has already been replaced.
    if (m_dwCookie)
        return S_OK;
    return axhostAdvise(control, static_cast<IDispatch*>(this), DIID_DWebBrowserEvents2, &m_dwCookie);
}

HRESULT CBrowserEventSink::Unadvise(IUnknown* control)
{
    if (!m_dwCookie)
        return S_FALSE;
    HRESULT hr = control ? axhostUnadvise(control, DIID_DWebBrowserEvents2, m_dwCookie) : E_POINTER;
    // Cleared even when the disconnect fails, so Advise can connect anew.
    m_dwCookie = 0;
    return hr;
}

void CBrowserEventSink::OnNewWindow2(IDispatch** window, VARIANT_BOOL* cancel)
{
    if (cancel)
        *cancel = VARIANT_TRUE;
}

STDMETHODIMP CBrowserEventSink::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CBrowserEventSink::AddRef()
{
    return InterlockedIncrement(&m_nRef);
}

STDMETHODIMP_(ULONG) CBrowserEventSink::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    LONG n = InterlockedDecrement(&m_nRef);
    if (n == 0)
        delete this;
    return n;
}

STDMETHODIMP CBrowserEventSink::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP CBrowserEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP CBrowserEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CBrowserEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                       EXCEPINFO*, UINT*)
{
    if (id == DISPID_NEWWINDOW2) {
        VARIANT* cancel = Arg(params, 0, VT_BOOL | VT_BYREF);
        VARIANT* window = Arg(params, 1, VT_DISPATCH | VT_BYREF);
        // The flag is required, but a missing window is only passed on as null.
        if (!cancel || !cancel->pboolVal)
            return DISP_E_PARAMNOTFOUND;
        OnNewWindow2(window ? window->ppdispVal : nullptr, cancel->pboolVal);
    }
    // Every other event is of no interest.
    return S_OK;
}

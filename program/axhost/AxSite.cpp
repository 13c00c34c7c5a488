/*
 * Creates a COM control from its name and plays the container for it. CreateControl makes the
 * object, hands it this site and asks it to activate in place; during that call the control comes
 * back through the interface methods for its window, frame and rectangles. Resize then keeps it on
 * the host's client area. DestroyControl reverses the steps and must run while the creator still
 * holds its reference, because control and site can refer to each other. Container features not
 * offered here are refused or answered with a plain S_OK.
 */
#include "program/axhost/AxSite.h"

#include <ocidl.h>

namespace {

// Counts the terminating null, so at most 259 wide characters of name fit.
enum { kNameChars = 260 };

// Accepts null, so teardown can run after a partial creation or a second time.
template <class T> void ReleaseAndNull(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// A ProgID or a CLSID in braces, taken as ANSI text of the game's code page.
HRESULT ClassFromName(const char* name, CLSID* clsid)
{
    if (!name || !*name)
        return E_INVALIDARG;
    WCHAR wide[kNameChars];
    // A name that does not fit is refused rather than cut: a cut name could name another class.
    if (!MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide, kNameChars))
        return E_INVALIDARG;
    // The first character decides: "{...}" is parsed as a CLSID, while "Shell.Explorer.2" is
    // looked up in the registry as a ProgID.
    if (wide[0] == L'{')
        return CLSIDFromString(wide, clsid);
    return CLSIDFromProgID(wide, clsid);
}

}  // namespace

// The count starts at 1 for the creator, who ends it with Release and not with delete.
CAxSite::CAxSite(HWND host)
    : m_nRef(1), m_hWnd(host), m_pControl(nullptr), m_pOleObject(nullptr), m_pInPlace(nullptr),
      m_pActive(nullptr)
{
}

// Reached from Release at count zero. After an earlier DestroyControl the pointers are null and
// this does nothing.
CAxSite::~CAxSite()
{
    DestroyControl();
}

// Holds one control at a time. Each failure after the first check leaves the pointers null, so
// another attempt is possible.
HRESULT CAxSite::CreateControl(const char* name)
{
    if (m_pControl)
        return E_UNEXPECTED;
    CLSID clsid;
    HRESULT hr = ClassFromName(name, &clsid);
    if (FAILED(hr))
        return hr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(&m_pControl));
    if (FAILED(hr)) {
        m_pControl = nullptr;
        return hr;
    }
    // An object without OLE embedding is kept as it is: the caller can still reach it.
    if (FAILED(m_pControl->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_pOleObject)))) {
        m_pOleObject = nullptr;
        return S_OK;
    }
    // The site is set before initialisation and activation, since the control may query its
    // container during either.
    hr = m_pOleObject->SetClientSite(static_cast<IOleClientSite*>(this));
    if (SUCCEEDED(hr)) {
        // Puts a control that supports it into its default state, as there is no saved state to
        // load. The result is ignored; the activation below decides success.
        IPersistStreamInit* init = nullptr;
        if (SUCCEEDED(m_pControl->QueryInterface(IID_IPersistStreamInit,
                                                 reinterpret_cast<void**>(&init)))) {
            init->InitNew();
            init->Release();
        }
        RECT rc;
        GetClientRect(m_hWnd, &rc);
        hr = m_pOleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                                  static_cast<IOleClientSite*>(this), 0, m_hWnd, &rc);
    }
    // Covers a refused site as well as a failed activation; afterwards GetControl reports E_FAIL.
    if (FAILED(hr)) {
        DestroyControl();
        return hr;
    }
    // Usually OnInPlaceActivate has set the pointer during DoVerb. Querying again then would
    // overwrite it and leak a reference.
    if (!m_pInPlace &&
        FAILED(m_pControl->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlace))))
        m_pInPlace = nullptr;
    Resize();
    return S_OK;
}

void CAxSite::DestroyControl()
{
    // The control may call OnInPlaceDeactivate from inside this call, which already releases the
    // pointer; the release below then meets null.
    if (m_pInPlace)
        m_pInPlace->InPlaceDeactivate();
    ReleaseAndNull(m_pInPlace);
    ReleaseAndNull(m_pActive);
    if (m_pOleObject) {
        // Nothing is saved, as the site offers no storage. Taking the site away afterwards makes
        // the control drop its reference to it, which breaks the cycle.
        m_pOleObject->Close(OLECLOSE_NOSAVE);
        m_pOleObject->SetClientSite(nullptr);
    }
    ReleaseAndNull(m_pOleObject);
    ReleaseAndNull(m_pControl);
}

void CAxSite::Resize()
{
    if (!m_pInPlace)
        return;
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    // Position and clip are the same rectangle, in the host's client coordinates, so the control
    // is shown whole.
    m_pInPlace->SetObjectRects(&rc, &rc);
}

HRESULT CAxSite::GetControl(IUnknown** control)
{
    if (!control)
        return E_POINTER;
    *control = m_pControl;
    if (!m_pControl)
        return E_FAIL;
    m_pControl->AddRef();
    return S_OK;
}

STDMETHODIMP CAxSite::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    // Each of the three bases carries its own IUnknown. IUnknown is answered through
    // IOleClientSite every time, because COM compares that pointer to tell whether two interfaces
    // belong to one object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
        *out = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite))
        *out = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame))
        *out = static_cast<IOleInPlaceFrame*>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CAxSite::AddRef()
{
    return InterlockedIncrement(&m_nRef);
}

STDMETHODIMP_(ULONG) CAxSite::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    LONG n = InterlockedDecrement(&m_nRef);
    if (n == 0)
        delete this;
    return n;
}

// IOleClientSite: the control has no storage and no container document.
STDMETHODIMP CAxSite::SaveObject() { return E_NOTIMPL; }
STDMETHODIMP CAxSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker)
        *moniker = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP CAxSite::GetContainer(IOleContainer** container)
{
    if (container)
        *container = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP CAxSite::ShowObject() { return S_OK; }
STDMETHODIMP CAxSite::OnShowWindow(BOOL) { return S_OK; }
STDMETHODIMP CAxSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// One body serves both the in-place site and the frame, so both report the host window.
STDMETHODIMP CAxSite::GetWindow(HWND* window)
{
    if (!window)
        return E_POINTER;
    *window = m_hWnd;
    return S_OK;
}
STDMETHODIMP CAxSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// IOleInPlaceSite: the control always fills the host's client area.
STDMETHODIMP CAxSite::CanInPlaceActivate() { return S_OK; }
// The control calls this while DoVerb runs. The null test keeps a pointer already held from being
// replaced without a release.
STDMETHODIMP CAxSite::OnInPlaceActivate()
{
    if (!m_pInPlace && m_pControl &&
        FAILED(m_pControl->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&m_pInPlace))))
        m_pInPlace = nullptr;
    return S_OK;
}
STDMETHODIMP CAxSite::OnUIActivate() { return S_OK; }
// The frame is this same object, returned with a reference the control must release. A null
// document tells the control that the frame window is also the document window.
STDMETHODIMP CAxSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                       LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    if (!frame || !document || !position || !clip || !info)
        return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    *document = nullptr;
    GetClientRect(m_hWnd, position);
    GetClientRect(m_hWnd, clip);
    info->fMDIApp = FALSE;
    // A host without a parent serves as its own frame window.
    info->hwndFrame = GetParent(m_hWnd) ? GetParent(m_hWnd) : m_hWnd;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}
STDMETHODIMP CAxSite::Scroll(SIZE) { return E_NOTIMPL; }
STDMETHODIMP CAxSite::OnUIDeactivate(BOOL) { return S_OK; }
STDMETHODIMP CAxSite::OnInPlaceDeactivate()
{
    // Resize does nothing from here until the next activation; the control itself stays loaded.
    ReleaseAndNull(m_pInPlace);
    return S_OK;
}
STDMETHODIMP CAxSite::DiscardUndoState() { return S_OK; }
STDMETHODIMP CAxSite::DeactivateAndUndo() { return S_OK; }
STDMETHODIMP CAxSite::OnPosRectChange(LPCRECT position)
{
    // The host decides the size; the control is told the client area again.
    Resize();
    return S_OK;
}

// IOleInPlaceUIWindow and IOleInPlaceFrame: no border tools, no shared menu.
STDMETHODIMP CAxSite::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP CAxSite::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP CAxSite::SetBorderSpace(LPCBORDERWIDTHS) { return OLE_E_INVALIDRECT; }
STDMETHODIMP CAxSite::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR)
{
    // The new object is referenced before the old one is released, so passing the current object
    // again cannot destroy it. Null just clears the pointer.
    if (object)
        object->AddRef();
    ReleaseAndNull(m_pActive);
    m_pActive = object;
    return S_OK;
}
STDMETHODIMP CAxSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
STDMETHODIMP CAxSite::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
STDMETHODIMP CAxSite::RemoveMenus(HMENU) { return E_NOTIMPL; }
STDMETHODIMP CAxSite::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP CAxSite::EnableModeless(BOOL) { return S_OK; }
// S_FALSE tells the control that the frame did not use the key.
STDMETHODIMP CAxSite::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

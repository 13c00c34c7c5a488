/*
 * Hosts the system's WebBrowser control in a child window and passes navigation on to it. Create
 * makes the host window, the browser pointer and the event sink in that order, and sets m_bOpen
 * only when all three exist. Navigate, GoBack, GoForward and Move do nothing without that flag.
 * Close takes the parts down in reverse order and leaves the object ready for another Create.
 */
#include "program/BrowserWindow.h"

#include "program/BrowserEventSink.h"
#include "program/axhost/AxHost.h"

#include <exdisp.h>
#include <new>

const char kBrowserProgId[] = "Shell.Explorer.2";

CBrowserWindow::CBrowserWindow() : m_hWndHost(nullptr), m_pBrowser(nullptr), m_pSink(nullptr), m_bOpen(0)
{
}

CBrowserWindow::~CBrowserWindow()
{
    Close();
    // Close has released the browser already when it was open; a reference is never dropped twice.
    if (m_pBrowser) {
        m_pBrowser->Release();
        m_pBrowser = nullptr;
    }
}

bool CBrowserWindow::Create(HWND parent, HINSTANCE instance, int width, int height)
{
    if (m_bOpen)
        return false;
    m_hWndHost = CreateWindowExA(0, kAxHostClass, kBrowserProgId, WS_CHILD | WS_VISIBLE, 0, 0, width,
                                 height, parent, nullptr, instance, nullptr);
    if (!m_hWndHost)
        return false;
    IUnknown* control = nullptr;
    if (FAILED(axhostGetControl(m_hWndHost, &control)) || !control) {
        DestroyWindow(m_hWndHost);
        m_hWndHost = nullptr;
        return false;
    }
    // QueryInterface adds a reference of its own, so m_pBrowser stays valid after control is
    // released below.
    if (FAILED(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&m_pBrowser))) ||
        !m_pBrowser) {
        m_pBrowser = nullptr;
        control->Release();
        DestroyWindow(m_hWndHost);
        m_hWndHost = nullptr;
        return false;
    }
    m_pSink = new (std::nothrow) CBrowserEventSink;
    // A failed allocation becomes E_OUTOFMEMORY and shares the cleanup of a failed Advise. That
    // cleanup is done here because m_bOpen is still 0, and Close would return at once.
    HRESULT hr = m_pSink ? m_pSink->Advise(control, parent) : E_OUTOFMEMORY;
    control->Release();
    if (FAILED(hr)) {
        if (m_pSink)
            m_pSink->Release();
        m_pSink = nullptr;
        m_pBrowser->Release();
        m_pBrowser = nullptr;
        DestroyWindow(m_hWndHost);
        m_hWndHost = nullptr;
        return false;
    }
    m_bOpen = 1;
    return true;
}

void CBrowserWindow::Close()
{
    if (!m_bOpen)
        return;
    // Disconnect before the last reference goes, or the control would call a dead sink.
    if (m_pSink) {
        m_pSink->Unadvise(m_pBrowser);
        m_pSink->Release();
        m_pSink = nullptr;
    }
    if (m_pBrowser) {
        m_pBrowser->Release();
        m_pBrowser = nullptr;
    }
    if (m_hWndHost)
        DestroyWindow(m_hWndHost);
    m_hWndHost = nullptr;
    m_bOpen = 0;
}

void CBrowserWindow::Navigate(const char* url)
{
    if (!m_bOpen || !m_pBrowser || !url)
        return;
    int chars = MultiByteToWideChar(CP_ACP, 0, url, -1, nullptr, 0);
    if (chars <= 0)
        return;
    // The count includes the terminating null: "abc" gives 4, so 3 characters are requested.
    // SysAllocStringLen adds room for the terminator, which the second conversion writes.
    BSTR text = SysAllocStringLen(nullptr, chars - 1);
    if (!text)
        return;
    MultiByteToWideChar(CP_ACP, 0, url, -1, text, chars);
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = text;
    VARIANT flags, frame, postData, headers;
    // Empty variants stand for the optional arguments left out; they own nothing and need no
    // clearing.
    VariantInit(&flags);
    VariantInit(&frame);
    VariantInit(&postData);
    VariantInit(&headers);
    m_pBrowser->Navigate2(&address, &flags, &frame, &postData, &headers);
    // Frees text too, since the variant holds the BSTR.
    VariantClear(&address);
}

void CBrowserWindow::GoBack()
{
    if (m_bOpen && m_pBrowser)
        m_pBrowser->GoBack();
}

void CBrowserWindow::GoForward()
{
    if (m_bOpen && m_pBrowser)
        m_pBrowser->GoForward();
}

void CBrowserWindow::Move(int x, int y, int width, int height, BOOL repaint)
{
    if (m_bOpen && m_hWndHost)
        MoveWindow(m_hWndHost, x, y, width, height, repaint);
}

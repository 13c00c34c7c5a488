/*
 * Decides which pages the browser may show. The control reports events by number to Invoke, which
 * unpacks the arguments and passes new windows and navigations to their handlers; a handler
 * answers by writing the control's cancel flag. Web addresses are judged by scheme alone, while
 * file addresses are decoded to a full path and compared with the Html folder that Advise or
 * SetHtmlFolder stored. Whatever cannot be parsed, converted or resolved counts as refused.
 */
#include "program/BrowserEventSink.h"

#include "core/Log.h"
#include "program/axhost/AxHost.h"

#include <exdisp.h>
#include <exdispid.h>
#include <string>
#include <wchar.h>

namespace {

const WCHAR* const kOpenSchemes[] = { L"http", L"https", L"about", L"javascript" };
const WCHAR kFileScheme[] = L"file";
const WCHAR kHtmlFolder[] = L"\\Html\\";

// Length of the scheme before the ':' of `url`, 0 when it has none. One letter before the
// colon is a drive, not a scheme.
size_t SchemeLength(const WCHAR* url)
{
    size_t n = 0;
    while (iswalnum(url[n]) || url[n] == L'+' || url[n] == L'-' || url[n] == L'.')
        ++n;
    return (n >= 2 && url[n] == L':' && iswalpha(url[0])) ? n : 0;
}

bool IsScheme(const WCHAR* url, size_t length, const WCHAR* scheme)
{
    // The lengths must agree, so "https" does not pass as "http" and a length of 0 matches no
    // scheme.
    return wcslen(scheme) == length && _wcsnicmp(url, scheme, length) == 0;
}

// Returns -1 for anything else, including the terminator; FilePath relies on that to notice an
// escape cut off by the end of the text.
int HexValue(WCHAR c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Bytes of percent escapes are text in UTF-8, or failing that in the game's code page.
bool AppendEscaped(std::wstring* out, const std::string& bytes)
{
    // An empty run is a success, whereas MultiByteToWideChar would report a length of 0 as an
    // error.
    if (bytes.empty())
        return true;
    for (UINT codePage : { static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP) }) {
        // With this flag invalid UTF-8 fails, which is what lets the loop go on to the code page;
        // without it bad bytes would simply be replaced.
        DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        // The first call only measures. The length is passed explicitly, so no terminator is
        // counted or written.
        int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        if (n <= 0)
            continue;
        std::wstring text(n, L'\0');
        MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
        *out += text;
        return true;
    }
    return false;
}

// The local path of a file address (after "file:"), with escapes decoded and backslashes; false
// for a file on another machine or a broken escape.
bool FilePath(const WCHAR* rest, std::wstring* path)
{
    if (rest[0] == L'/' && rest[1] == L'/') {
        rest += 2;
        // Ten characters are compared but nine skipped, which leaves the slash: "localhost/C:/x"
        // becomes "/C:/x", the same form as with an empty host.
        if (_wcsnicmp(rest, L"localhost/", 10) == 0)
            rest += 9;
        else if (rest[0] != L'/' && !(iswalpha(rest[0]) && (rest[1] == L':' || rest[1] == L'|')))
            return false;   // \\host\share
    }
    // Any number of slashes may precede the drive. "\\host\share" becomes "host\share" here and
    // then fails the drive test at the end.
    while (*rest == L'/' || *rest == L'\\')
        ++rest;
    std::string escaped;
    // A query or fragment is not part of the file name. An escaped "%3F" is decoded inside the
    // loop and does stay part of it.
    for (const WCHAR* p = rest; *p && *p != L'?' && *p != L'#'; ++p) {
        if (*p == L'%') {
            int hi = HexValue(p[1]);
            // The second digit is read only after a valid first one, so a "%" at the very end is
            // not read past the terminator.
            int lo = hi < 0 ? -1 : HexValue(p[2]);
            if (lo < 0)
                return false;
            // "%20" gives 2 * 16 + 0 = 32, a space. Bytes are collected until the next plain
            // character, because one character may span several escapes: "%E3%81%82" is a single
            // one.
            escaped += static_cast<char>(hi * 16 + lo);
            p += 2;
            continue;
        }
        if (!AppendEscaped(path, escaped))
            return false;
        escaped.clear();
        *path += (*p == L'/') ? L'\\' : *p;
    }
    if (!AppendEscaped(path, escaped))
        return false;
    // "C|/x" is an old spelling of "C:/x".
    if (path->size() >= 2 && (*path)[1] == L'|')
        (*path)[1] = L':';
    // Only a full path with a drive passes. A relative one such as "Html\a.htm" would otherwise be
    // resolved against the current directory.
    return path->size() >= 3 && iswalpha((*path)[0]) && (*path)[1] == L':' && (*path)[2] == L'\\';
}

bool InsideFolder(const std::wstring& path, const WCHAR* folder)
{
    WCHAR full[MAX_PATH];
    // Resolves ".." before the comparison: "C:\G\Html\..\x.htm" becomes "C:\G\x.htm" and is
    // outside "C:\G\Html\". A result of MAX_PATH or more means the path did not fit.
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH)
        return false;
    size_t length = wcslen(folder);
    // The folder must end in a backslash, or "C:\G\Html" would also match "C:\G\Html2\a.htm". An
    // empty folder admits nothing.
    return length > 0 && folder[length - 1] == L'\\' && _wcsnicmp(full, folder, length) == 0;
}

void ReportRefused(const WCHAR* url)
{
    // Holds 520 bytes; an address that does not fit fails to convert and is logged as empty text.
    char text[BROWSER_FOLDER_CHARS * 2];
    if (!WideCharToMultiByte(CP_ACP, 0, url, -1, text, sizeof(text), nullptr, nullptr))
        text[0] = '\0';
    text[sizeof(text) - 1] = '\0';
    ReportLog("[CBrowserEventSink]: 許可されていないページへの移動を取り消しました。%s\n", text);
}

// Arguments arrive last first: for NewWindow2, rgvarg[1] is the window and rgvarg[0] the flag.
VARIANT* Arg(DISPPARAMS* params, UINT fromLast, VARTYPE type)
{
    if (!params || !params->rgvarg || params->cArgs <= fromLast)
        return nullptr;
    // The type must match exactly, so callers may read the matching union member of a non-null
    // result without another check.
    VARIANT* v = &params->rgvarg[fromLast];
    return v->vt == type ? v : nullptr;
}

}  // namespace

bool browserNavigationAllowed(const WCHAR* url, const WCHAR* htmlFolder)
{
    if (!url || !htmlFolder)
        return false;
    size_t scheme = SchemeLength(url);
    for (const WCHAR* open : kOpenSchemes)
        if (IsScheme(url, scheme, open))
            return true;
    const WCHAR* rest = url;
    if (scheme) {
        if (!IsScheme(url, scheme, kFileScheme))
            return false;
        rest = url + scheme + 1;
    }
    std::wstring path;
    return FilePath(rest, &path) && InsideFolder(path, htmlFolder);
}

// The count starts at 1, which is the creator's own reference.
CBrowserEventSink::CBrowserEventSink() : m_nRef(1), m_hWndOwner(nullptr), m_dwCookie(0)
{
    m_szHtmlFolder[0] = L'\0';
}

void CBrowserEventSink::SetHtmlFolder(const WCHAR* folder)
{
    if (!folder || wcslen(folder) >= BROWSER_FOLDER_CHARS)
        m_szHtmlFolder[0] = L'\0';   // no local page at all rather than a cut folder
    else
        wcscpy(m_szHtmlFolder, folder);
}

HRESULT CBrowserEventSink::Advise(IUnknown* control, HWND owner)
{
    m_hWndOwner = owner;
    // Taken once and then kept, so a later change of the current directory does not move the
    // allowed folder.
    if (!m_szHtmlFolder[0]) {
        WCHAR folder[BROWSER_FOLDER_CHARS];
        DWORD n = GetCurrentDirectoryW(BROWSER_FOLDER_CHARS, folder);
        // The suffix has 6 characters, so at most 253 + 6 = 259 are stored and the terminator
        // still fits in 260.
        if (n > 0 && n + wcslen(kHtmlFolder) < BROWSER_FOLDER_CHARS) {
            // The current directory of a drive's root already ends in a backslash.
            wcscat(folder, folder[n - 1] == L'\\' ? kHtmlFolder + 1 : kHtmlFolder);
            SetHtmlFolder(folder);
        }
    }
    if (!control)
        return E_POINTER;
    // A second connection would overwrite the cookie needed to end the first.
    if (m_dwCookie)
        return S_OK;
    return axhostAdvise(control, static_cast<IDispatch*>(this), DIID_DWebBrowserEvents2, &m_dwCookie);
}

HRESULT CBrowserEventSink::Unadvise(IUnknown* control)
{
    if (!m_dwCookie)
        return S_FALSE;
    HRESULT hr = control ? axhostUnadvise(control, DIID_DWebBrowserEvents2, m_dwCookie) : E_POINTER;
    // Cleared even when disconnecting fails, so a later Advise connects anew.
    m_dwCookie = 0;
    return hr;
}

void CBrowserEventSink::OnNewWindow2(IDispatch** window, VARIANT_BOOL* cancel)
{
    if (cancel)
        *cancel = VARIANT_TRUE;
}

void CBrowserEventSink::OnBeforeNavigate2(const WCHAR* url, VARIANT_BOOL* cancel)
{
    // A null address is refused too. When the page is allowed the flag is left as the control set
    // it.
    if (!cancel || browserNavigationAllowed(url, m_szHtmlFolder))
        return;
    *cancel = VARIANT_TRUE;
    ReportRefused(url ? url : L"");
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
    // The count is kept in a local, since the member is gone after the delete.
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
    // The window argument may be missing, but without a cancel flag the request could not be
    // refused, so that is reported as an error.
    if (id == DISPID_NEWWINDOW2) {
        VARIANT* cancel = Arg(params, 0, VT_BOOL | VT_BYREF);
        VARIANT* window = Arg(params, 1, VT_DISPATCH | VT_BYREF);
        if (!cancel || !cancel->pboolVal)
            return DISP_E_PARAMNOTFOUND;
        OnNewWindow2(window ? window->ppdispVal : nullptr, cancel->pboolVal);
    } else if (id == DISPID_BEFORENAVIGATE2) {
        // (window, URL, flags, target frame, post data, headers, cancel), last first.
        VARIANT* cancel = Arg(params, 0, VT_BOOL | VT_BYREF);
        // Of seven arguments the address is the second, so counted from the last it has index 7 -
        // 2 = 5. It comes as a reference to another VARIANT, which should hold the string.
        VARIANT* url = Arg(params, 5, VT_VARIANT | VT_BYREF);
        if (!cancel || !cancel->pboolVal)
            return DISP_E_PARAMNOTFOUND;
        const VARIANT* text = url ? url->pvarVal : nullptr;
        bool isText = text && text->vt == VT_BSTR;
        // An address of any other type is passed as null and therefore cancelled.
        OnBeforeNavigate2(isText ? text->bstrVal : nullptr, cancel->pboolVal);
    }
    // Every other event is of no interest.
    return S_OK;
}

// The control host, the event sink and the browser window class. Under Wine the WebBrowser
// control is created and activated but renders nothing, so pages are not looked at.
#include "program/BrowserEventSink.h"
#include "program/BrowserWindow.h"
#include "program/axhost/AxHost.h"
#include "tests/core/TestFiles.h"

#include <exdisp.h>
#include <exdispid.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <stdio.h>
#include <string>

namespace {

// googletest runs this once around all the tests of the program. COM has to be ready before a host
// creates its control, and the host class is removed before COM is closed, in the reverse order of
// the setup.
class ComScope : public ::testing::Environment {
public:
    void SetUp() override
    {
        CoInitialize(nullptr);
        axhostRegister(GetModuleHandleA(nullptr));
    }
    void TearDown() override
    {
        axhostUnregister(GetModuleHandleA(nullptr));
        CoUninitialize();
    }
};
::testing::Environment* const comScope = ::testing::AddGlobalTestEnvironment(new ComScope);

// Release returns the new count, so raising it first and dropping it again gives the current one:
// 1 becomes 2, then 1 is returned.
ULONG RefCount(IUnknown* p)
{
    p->AddRef();
    return p->Release();
}

// Supplies the window that the hosts are children of. It has no WS_VISIBLE style, so it is not
// shown while the tests run.
class Parent : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hWnd = CreateWindowExA(0, "STATIC", "game", WS_POPUP, 0, 0, 800, 600, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_hWnd, nullptr);
    }
    // Windows destroys child windows with their parent, so a host that a test leaves open goes
    // here as well.
    void TearDown() override { DestroyWindow(m_hWnd); }

    // The window text is the only hint the host gets about which control to create. The caller
    // checks the window and the control separately, since one can exist without the other.
    HWND CreateHost(const char* name)
    {
        return CreateWindowExA(0, kAxHostClass, name, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, m_hWnd,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    }

    HWND m_hWnd = nullptr;
};

// NewWindow2's arguments as the control sends them: last first.
struct NewWindowCall {
    IDispatch* window = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // The by-reference entries point at window and cancel of this same object. A copy would still
    // point into the original, so it must be used in place.
    VARIANTARG args[2];
    DISPPARAMS params = {};

    NewWindowCall()
    {
        VariantInit(&args[0]);
        VariantInit(&args[1]);
        // The sink answers through this pointer: VARIANT_TRUE written to cancel tells the control
        // not to open the window.
        args[0].vt = VT_BOOL | VT_BYREF;
        args[0].pboolVal = &cancel;
        args[1].vt = VT_DISPATCH | VT_BYREF;
        args[1].ppdispVal = &window;
        params.rgvarg = args;
        params.cArgs = 2;
    }
    // Calls Invoke as the control's connection point would, so the sink can be tested without a
    // control. The id is a parameter so that the same arguments can be sent as a different event.
    HRESULT Send(IDispatch* sink, DISPID id)
    {
        return sink->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }
};

TEST(BrowserEventSink, RefusesEveryNewWindow)
{
    CBrowserEventSink* sink = new CBrowserEventSink;
    NewWindowCall call;
    EXPECT_EQ(call.Send(sink, DISPID_NEWWINDOW2), S_OK);
    // The refusal lies in the flag. S_OK alone says just that the event was handled, as the next
    // call shows.
    EXPECT_EQ(call.cancel, VARIANT_TRUE);

    // Other events leave the flag alone.
    NewWindowCall other;
    EXPECT_EQ(other.Send(sink, DISPID_NEWWINDOW3), S_OK);
    EXPECT_EQ(other.cancel, VARIANT_FALSE);

    // Malformed arguments are refused without touching memory.
    NewWindowCall shortCall;
    // The array is still there but its count says it is empty, so the sink has to go by cArgs
    // before it looks at any entry.
    shortCall.params.cArgs = 0;
    EXPECT_NE(shortCall.Send(sink, DISPID_NEWWINDOW2), S_OK);
    NewWindowCall wrongType;
    // pboolVal still points at cancel, but the type no longer says so. The unchanged flag below
    // shows that the sink did not write through it.
    wrongType.args[0].vt = VT_I4;
    EXPECT_NE(wrongType.Send(sink, DISPID_NEWWINDOW2), S_OK);
    EXPECT_EQ(wrongType.cancel, VARIANT_FALSE);
    EXPECT_NE(sink->Invoke(DISPID_NEWWINDOW2, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr,
                           nullptr), S_OK);

    IUnknown* events = nullptr;
    EXPECT_EQ(sink->QueryInterface(DIID_DWebBrowserEvents2, reinterpret_cast<void**>(&events)), S_OK);
    EXPECT_EQ(events, static_cast<IUnknown*>(sink));
    // QueryInterface added a reference for the caller; this gives it back.
    events->Release();
    EXPECT_FALSE(sink->IsConnected());
    // Zero means that none of the events, nor the query, left a reference behind; the sink deletes
    // itself by this count.
    EXPECT_EQ(sink->Release(), 0u);
}

TEST(BrowserNavigation, WebAndTheHtmlFolderOnly)
{
    // The closing backslash is part of the folder. It separates "Html\" from "HtmlOther\", which a
    // comparison without it would let through.
    const WCHAR folder[] = L"C:\\Game\\Html\\";
    // The file addresses are judged by the path they lead to, not by how they are written: case,
    // slash direction, "|" for the drive colon and percent codes make no difference. So
    // "Html%2F..%2F..%2FWindows" is refused just like the same path with plain slashes, while
    // "a%20b.html" is allowed. A code that cannot be decoded, such as "%zz", is refused, and so
    // are other servers.
    struct Case {
        const WCHAR* url;
        bool allowed;
    } cases[] = {
        { L"http://example.com/a.html", true },
        { L"HTTPS://example.com/", true },
        { L"about:blank", true },
        { L"javascript:history.back()", true },
        { L"file:///C:\\Game/Html/index.html", true },   // as the game builds it
        { L"file:///C:/Game/Html/sub/page.html?x=1#top", true },
        { L"file://localhost/C:/game/html/index.html", true },
        { L"file:///C|/Game/Html/index.html", true },
        { L"file:///C:/Game/Html/a%20b.html", true },
        { L"file:///C:/Game/Html/%E3%81%82.html", true },
        { L"C:\\Game\\Html\\index.html", true },
        { L"file:///C:/Game/Html/../Save/save01.dat", false },
        { L"file:///C:/Game/Html%2F..%2F..%2FWindows/win.ini", false },
        { L"file:///C:/Game/HtmlOther/index.html", false },
        { L"file:///C:/Game/Html", false },
        { L"file:///C:/Windows/win.ini", false },
        { L"file://server/share/Html/index.html", false },
        { L"file:////server/share/index.html", false },
        { L"\\\\server\\share\\index.html", false },
        { L"file:///C:/Game/Html/%zz.html", false },
        { L"mailto:someone@example.com", false },
        { L"ms-settings:display", false },
        { L"res://ieframe.dll/navcancl.htm", false },
        { L"", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(browserNavigationAllowed(c.url, folder), c.allowed) << (const wchar_t*)c.url;
    EXPECT_FALSE(browserNavigationAllowed(nullptr, folder));
    // A folder given without its closing backslash allows no file at all, not even one inside it,
    // so callers must pass it with one.
    EXPECT_FALSE(browserNavigationAllowed(L"file:///C:/Game/Html/x.html", L"C:\\Game\\Html"));
}

// BeforeNavigate2's seven arguments, last first: the address is a VARIANT by reference.
struct NavigateCall {
    // Starts as "go ahead", so VARIANT_TRUE afterwards can only come from the sink.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT url;
    // The arguments are in reverse, so parameter i of seven is at index 6 - i: the address,
    // parameter 1, is at 5, and the cancel flag, parameter 6, at 0.
    VARIANTARG args[7];
    DISPPARAMS params = {};

    explicit NavigateCall(const WCHAR* address)
    {
        VariantInit(&url);
        url.vt = VT_BSTR;
        // The string belongs to url, and the destructor frees it through VariantClear.
        url.bstrVal = SysAllocString(address);
        for (VARIANTARG& a : args)
            VariantInit(&a);
        args[0].vt = VT_BOOL | VT_BYREF;
        args[0].pboolVal = &cancel;
        // The control passes the address with two steps, a reference to a VARIANT that holds the
        // string, so the sink has to check the type twice.
        args[5].vt = VT_VARIANT | VT_BYREF;
        args[5].pvarVal = &url;
        params.rgvarg = args;
        params.cArgs = 7;
    }
    ~NavigateCall() { VariantClear(&url); }
    HRESULT Send(IDispatch* sink)
    {
        return sink->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                            nullptr, nullptr);
    }
};

TEST(BrowserEventSink, CancelsNavigationsOutOfTheGame)
{
    CBrowserEventSink* sink = new CBrowserEventSink;
    // The sink judges file addresses against this folder, so it is set before the first event is
    // sent.
    sink->SetHtmlFolder(L"C:\\Game\\Html\\");
    NavigateCall web(L"http://example.com/");
    EXPECT_EQ(web.Send(sink), S_OK);
    EXPECT_EQ(web.cancel, VARIANT_FALSE);
    NavigateCall page(L"file:///C:/Game/Html/index.html");
    EXPECT_EQ(page.Send(sink), S_OK);
    EXPECT_EQ(page.cancel, VARIANT_FALSE);
    NavigateCall local(L"file:///C:/Windows/win.ini");
    // A refused navigation still returns S_OK, because the event itself was handled; the answer is
    // in cancel.
    EXPECT_EQ(local.Send(sink), S_OK);
    EXPECT_EQ(local.cancel, VARIANT_TRUE);
    NavigateCall protocol(L"ms-settings:display");
    EXPECT_EQ(protocol.Send(sink), S_OK);
    EXPECT_EQ(protocol.cancel, VARIANT_TRUE);
    // An address that is not text cannot be checked, so it is refused.
    NavigateCall odd(L"");
    // Frees the string while the type still says there is one. After the change to VT_I4
    // VariantClear would no longer know about it.
    VariantClear(&odd.url);
    odd.url.vt = VT_I4;
    EXPECT_EQ(odd.Send(sink), S_OK);
    EXPECT_EQ(odd.cancel, VARIANT_TRUE);
    NavigateCall shortCall(L"http://example.com/");
    // Just the cancel flag at index 0 is left, so the sink can refuse but cannot read an address
    // at index 5.
    shortCall.params.cArgs = 1;
    EXPECT_EQ(shortCall.Send(sink), S_OK);   // no address: refused as well
    EXPECT_EQ(shortCall.cancel, VARIANT_TRUE);
    sink->Release();
}

// Follows one control through its whole life: created by the host, fetched, connected to a sink,
// disconnected, and gone with the host's window.
TEST_F(Parent, HostCreatesTheControlNamedByItsText)
{
    HWND host = CreateHost(kBrowserProgId);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(axhostGetCreateResult(host), S_OK);
    IUnknown* control = nullptr;
    // Hands out a reference of its own, which the test releases near the end.
    ASSERT_EQ(axhostGetControl(host, &control), S_OK);
    IWebBrowser2* browser = nullptr;
    EXPECT_EQ(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)), S_OK);
    if (browser)
        browser->Release();

    // The sink connects to the control's events and disconnects again without keeping a reference.
    CBrowserEventSink* sink = new CBrowserEventSink;
    // Taken before connecting, to compare with after disconnecting. The connection itself holds
    // references, so a count taken in between would differ.
    ULONG before = RefCount(sink);
    EXPECT_EQ(sink->Advise(control, m_hWnd), S_OK);
    EXPECT_TRUE(sink->IsConnected());
    EXPECT_EQ(sink->GetOwner(), m_hWnd);
    // A second call reports success without connecting again. If it did connect, the single
    // Unadvise below would leave one connection, and the final count would be too high.
    EXPECT_EQ(sink->Advise(control, m_hWnd), S_OK);   // once only
    EXPECT_EQ(sink->Unadvise(control), S_OK);
    EXPECT_FALSE(sink->IsConnected());
    EXPECT_EQ(RefCount(sink), before);
    sink->Release();

    // The control follows the host's size.
    EXPECT_TRUE(MoveWindow(host, 0, 0, 200, 100, TRUE));
    // Given back before the host goes, so the test does not keep the control alive past its
    // window.
    control->Release();
    DestroyWindow(host);
    // control still holds the old address here. The call must overwrite it with null even though
    // it fails, so that a caller cannot use a stale pointer.
    EXPECT_EQ(axhostGetControl(host, &control), E_FAIL);
    EXPECT_EQ(control, nullptr);
}

// A control that cannot be created does not stop the host window from being created. The failure
// is kept with the window, and the caller has to ask for it with axhostGetCreateResult.
TEST_F(Parent, HostWithoutAControl)
{
    const char* names[] = { "No.Such.Control.1", "{00000000-0000-0000-0000-000000000000}", "" };
    for (const char* name : names) {
        HWND host = CreateHost(name);
        ASSERT_NE(host, nullptr) << name;
        EXPECT_TRUE(FAILED(axhostGetCreateResult(host))) << name;
        // A value that is not null, so the null check below shows that the failing call really
        // cleared it.
        IUnknown* control = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(axhostGetControl(host, &control), E_FAIL) << name;
        EXPECT_EQ(control, nullptr);
        DestroyWindow(host);
    }
    // Any other window is not a host, whatever its user data holds.
    SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0x1234);
    IUnknown* control = nullptr;
    EXPECT_EQ(axhostGetControl(m_hWnd, &control), E_FAIL);
    EXPECT_EQ(axhostGetControl(nullptr, &control), E_FAIL);
}

// Takes one browser object from closed to open, closed and open again, and checks that each state
// has its full set of host, control and sink or none of them.
TEST_F(Parent, BrowserWindowOpensOnceAndCloses)
{
    CBrowserWindow browser;
    EXPECT_FALSE(browser.IsOpen());
    // Closed: every operation does nothing.
    browser.Navigate("about:blank");
    browser.GoBack();
    browser.GoForward();
    browser.Move(0, 0, 10, 10, TRUE);
    browser.Close();

    ASSERT_TRUE(browser.Create(m_hWnd, GetModuleHandleA(nullptr), BROWSER_WIDTH, BROWSER_HEIGHT));
    EXPECT_TRUE(browser.IsOpen());
    HWND host = browser.GetHost();
    ASSERT_TRUE(IsWindow(host));
    EXPECT_EQ(GetParent(host), m_hWnd);
    RECT rc;
    GetClientRect(host, &rc);
    EXPECT_EQ(rc.right, BROWSER_WIDTH);
    EXPECT_EQ(rc.bottom, BROWSER_HEIGHT);
    // Fatal if null, since the next line uses the sink.
    ASSERT_NE(browser.GetSink(), nullptr);
    EXPECT_TRUE(browser.GetSink()->IsConnected());
    // Create while open is refused, and the checks below go on using the first host.
    EXPECT_FALSE(browser.Create(m_hWnd, GetModuleHandleA(nullptr), BROWSER_WIDTH, BROWSER_HEIGHT));

    browser.Navigate("about:blank");
    browser.GoBack();
    browser.GoForward();
    // The new size is read back from the host's client area, which shows that Move acts on the
    // host and not on the parent.
    browser.Move(0, 0, BROWSER_WIDTH, 500, TRUE);
    GetClientRect(host, &rc);
    EXPECT_EQ(rc.bottom, 500);

    // Keep the control alive across Close to see that Close gives back exactly its own reference.
    IWebBrowser2* control = browser.GetBrowser();
    // Without this extra reference the control could be gone after Close, and its count could not
    // be read.
    control->AddRef();
    // Includes the reference just taken, so Close has to bring the count below this value by
    // releasing the browser's own.
    ULONG held = RefCount(control);
    browser.Close();
    EXPECT_FALSE(browser.IsOpen());
    EXPECT_FALSE(IsWindow(host));
    EXPECT_EQ(browser.GetHost(), nullptr);
    EXPECT_EQ(browser.GetBrowser(), nullptr);
    EXPECT_EQ(browser.GetSink(), nullptr);
    // A count that had not dropped would mean that Close left a reference behind and the control
    // would outlive its window.
    EXPECT_LT(RefCount(control), held);
    control->Release();

    // A closed browser opens again.
    ASSERT_TRUE(browser.Create(m_hWnd, GetModuleHandleA(nullptr), BROWSER_WIDTH, BROWSER_HEIGHT));
    EXPECT_TRUE(browser.IsOpen());
}

std::string ReadReport() { return readText("REPORT.log"); }

// The other tests call the sink by hand; here the real control raises the event itself, which
// shows that the sink is connected and that refusals are logged.
TEST_F(Parent, TheLiveControlReportsToTheSink)
{
    // A report from an earlier run could already contain "win.ini" and end the wait before this
    // control has done anything.
    DeleteFileA("REPORT.log");
    CBrowserWindow browser;
    ASSERT_TRUE(browser.Create(m_hWnd, GetModuleHandleA(nullptr), BROWSER_WIDTH, BROWSER_HEIGHT));
    // The game's own page, as the script builds its address, may be shown.
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    char page[MAX_PATH + 32];
    // The current directory brings its backslashes along, so the address mixes both kinds of slash
    // and passes only if the check treats them alike.
    snprintf(page, sizeof(page), "file:///%s/Html/index.html", folder);
    browser.Navigate("about:blank");
    browser.Navigate(page);
    browser.Navigate("file:///C:/windows/win.ini");
    // The control asks before it goes: the refusal shows in the progress log.
    DWORD start = GetTickCount();
    // The control lives on this thread and works through window messages, so the loop has to
    // dispatch them while it waits. It ends as soon as the refusal is in the report, or after five
    // seconds, and then the checks below decide.
    while (ReadReport().find("win.ini") == std::string::npos && GetTickCount() - start < 5000) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(10);
    }
    std::string report = ReadReport();
    EXPECT_NE(report.find("win.ini"), std::string::npos);
    // Only refusals are looked for in the report, so an allowed address that appears there means
    // it was turned down by mistake.
    EXPECT_EQ(report.find("index.html"), std::string::npos) << report;
    EXPECT_EQ(report.find("about:blank"), std::string::npos);
    browser.Close();
}

TEST_F(Parent, BrowserWindowNeedsAParent)
{
    CBrowserWindow browser;
    // A made-up handle, so creating the child window fails. Create must then return false and
    // leave the object closed, with no host handle kept from the attempt.
    EXPECT_FALSE(browser.Create(reinterpret_cast<HWND>(0x7777), GetModuleHandleA(nullptr), 800, 565));
    EXPECT_FALSE(browser.IsOpen());
    EXPECT_EQ(browser.GetHost(), nullptr);
}

}  // namespace

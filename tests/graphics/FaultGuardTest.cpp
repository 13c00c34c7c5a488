/*
 * Raises real access violations and integer divisions by zero under fgCall and fgGuard, and
 * expects a false result with the fault's code left for fgLastFaultCode. The later tests check
 * nesting, handlers inside a guarded call and ordinary C++ exceptions. The last one hands
 * CDirect3D and CTexture a fake COM object whose method table holds null pointers, then compares
 * the report and error logs, which it has to clear first.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <stdexcept>
#include <string>

#include "ImageFixtures.h"
#include "graphics/win/Direct3D.h"
#include "core/win/FaultGuard.h"
#include "graphics/win/Texture.h"
#include "core/Log.h"

namespace {

// volatile on the target makes the store an observable access, so it is not dropped as dead code.
volatile int* nullTarget = nullptr;
// Read at run time because it is volatile; a constant divisor could be folded or rejected by the
// compiler.
volatile int zero = 0;

void writeNull(void*)
{
    *nullTarget = 42;
}

void divideByZero(void* out)
{
    *static_cast<volatile int*>(out) = 100 / zero;
}

void addOne(void* p)
{
    ++*static_cast<int*>(p);
}

// A COM object whose every method is a jump to address 0: a driver call that faults.
void* nullMethods[96];
// A COM interface pointer leads to an object whose first word is the address of its method table,
// so &faulting can be cast to any interface. The table has static storage and therefore starts as
// zeros.
struct FaultingObject {
    void** vtable = nullMethods;
} faulting;

std::string logText(const char* path)
{
    Bytes b = fxReadFile(path);
    std::string text;
    for (uint8_t c : b)
        if (c != '\r')
            text += (char)c;
    return text;
}

// A guarded call that faults inside a nested guarded call and goes on afterwards.
void nestedFault(void* p)
{
    int* steps = static_cast<int*>(p);
    *steps += 1;
    // The total tells where the fault was caught: 1 + 10 + 100 = 111 when the inner call reports
    // it, but still 1 if it unwound to the outer guard.
    if (!fgCall(writeNull, nullptr))
        *steps += 10;
    *steps += 100;
}

} // namespace

TEST(FaultGuard, NormalCallRunsAndSucceeds)
{
    int n = 0;
    EXPECT_TRUE(fgCall(addOne, &n));
    EXPECT_EQ(1, n);
    EXPECT_TRUE(fgGuard([&] { n += 5; }));
    EXPECT_EQ(6, n);
}

TEST(FaultGuard, FaultsComeBackAsFailedCalls)
{
    EXPECT_FALSE(fgCall(writeNull, nullptr));
    EXPECT_EQ((unsigned long)EXCEPTION_ACCESS_VIOLATION, fgLastFaultCode());
    int out = 0;
    EXPECT_FALSE(fgCall(divideByZero, &out));
    EXPECT_EQ((unsigned long)EXCEPTION_INT_DIVIDE_BY_ZERO, fgLastFaultCode());
    // Many faults in a row leave the stack and the exception chain sound.
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(fgGuard([] { *nullTarget = 1; }));
}

TEST(FaultGuard, NestedGuardsCatchAtTheInnermost)
{
    int steps = 0;
    EXPECT_TRUE(fgCall(nestedFault, &steps));
    EXPECT_EQ(111, steps);
}

TEST(FaultGuard, InnerHandlersAndCxxExceptionsStillWork)
{
    // A platform call that catches its own fault inside must see it first.
    BOOL bad = FALSE;
    // Address 16 is in the unmapped first page. IsBadReadPtr handles the access violation itself,
    // so a guard that took faults ahead of inner handlers would return false here.
    EXPECT_TRUE(fgGuard([&] { bad = IsBadReadPtr(reinterpret_cast<void*>(16), 4); }));
    EXPECT_TRUE(bad);
    EXPECT_FALSE(fgCall(writeNull, nullptr));
    bool caught = false;
    try {
        throw std::runtime_error("after a fault");
    } catch (const std::exception&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
}

TEST(GuardedDirect3DCalls, FaultsAreLoggedAndCountAsFailures)
{
    ClearReportLog();
    ClearErrorLog();
    {
        CDirect3D d3d;
        d3d.m_pBackBuffer = reinterpret_cast<IDirect3DSurface8*>(&faulting);
        d3d.m_pStencilBuffer = reinterpret_cast<IDirect3DSurface8*>(&faulting);
        d3d.ReleaseBackBufferSurface();
        // The pointers are cleared although Release faulted; a kept one could be called again
        // later.
        EXPECT_EQ(nullptr, d3d.m_pBackBuffer);
        EXPECT_EQ(nullptr, d3d.m_pStencilBuffer);
    }
    IDirect3DDevice8* device = reinterpret_cast<IDirect3DDevice8*>(&faulting);
    CTexture tex;
    EXPECT_FALSE(tex.Create(device, 64, 64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    CreateDirectoryA("data", nullptr);
    // The 70 x 10 picture is requested as 128 x 64, the numbers expected in the error log.
    std::vector<uint32_t> px = fxPattern(70, 10, 1, false);
    ASSERT_TRUE(fxWriteFile("data\\tex.png", fxMakePNG(70, 10, px, FX_PNG_RGB)));
    EXPECT_FALSE(tex.Load(nullptr, device, "tex.png"));
    EXPECT_EQ(0, tex.TileCount());
    std::string report = logText(ReportLogPath());
    EXPECT_NE(std::string::npos, report.find("exception! - CDirect3D::ReleaseBackBufferSurface  m_pBackBuffer->Release() ;\n"));
    EXPECT_NE(std::string::npos, report.find("exception! - CDirect3D::ReleaseBackBufferSurface  m_pStencilBuffer->Release() ;\n"));
    EXPECT_NE(std::string::npos, report.find("exception! CTexture::Create  pDevice->CreateTexture() ;exception! - CTexture::Load"))
        << "the Create line has no line break";
    EXPECT_NE(std::string::npos, report.find("exception! - CTexture::Load  pDevice->CreateImageSurface() ;\n"));
    EXPECT_EQ("CreateImageSurface失敗。tex.png(128 ,64)\n", logText(ErrorLogPath()));
}

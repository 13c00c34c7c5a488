#include <gtest/gtest.h>

#include <windows.h>
#include <stdexcept>

#include "graphics/FaultGuard.h"

namespace {

volatile int* nullTarget = nullptr;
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

// A guarded call that faults inside a nested guarded call and goes on afterwards.
void nestedFault(void* p)
{
    int* steps = static_cast<int*>(p);
    *steps += 1;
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

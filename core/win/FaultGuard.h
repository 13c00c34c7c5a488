// Runs a call so that a processor fault inside it (an access violation in a driver, say) returns
// to the caller as a failed call instead of ending the program. The guarded call must not own
// objects with destructors: after a fault its frames are abandoned, not unwound.
// i686 Windows: an SEH frame on the stack whose handler resumes in a longjmp back to fgCall.
#pragma once

typedef void (*FaultGuardFn)(void* arg);

// True when fn(arg) returned normally, false when a fault inside it was caught.
bool fgCall(FaultGuardFn fn, void* arg);

// Exception code of the last fault caught on this thread (0 when none yet).
unsigned long fgLastFaultCode();

// Guards a callable: fgGuard([&] { hr = p->Release(); }).
template <class F>
bool fgGuard(F&& f)
{
    return fgCall([](void* p) { (*static_cast<F*>(p))(); }, &f);
}

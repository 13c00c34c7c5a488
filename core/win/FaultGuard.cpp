#include "core/win/FaultGuard.h"

#include <windows.h>
#include <intrin.h>
#include <setjmp.h>

// An SEH registration record, as the system walks it from fs:[0]. It must live on the stack.
struct GuardRecord {
    GuardRecord* prev;
    void* handler;
};

struct GuardFrame {
    GuardRecord record;        // first: the handler finds the frame from the record's address
    jmp_buf resume;
    GuardFrame* outer;
};

static __thread GuardFrame* currentFrame;
static __thread unsigned long lastFaultCode;

static bool isFault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
        return true;
    default:
        return false;
    }
}

// Runs on the faulting thread's stack after the system resumed there: back to fgCall.
static void __cdecl resumeAfterFault()
{
    longjmp(currentFrame->resume, 1);
}

extern "C" EXCEPTION_DISPOSITION __cdecl guardHandler(EXCEPTION_RECORD* record, void* establisher,
                                                      CONTEXT* context, void*)
{
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    GuardFrame* frame = reinterpret_cast<GuardFrame*>(establisher);
    if (frame != currentFrame || !isFault(record->ExceptionCode))
        return ExceptionContinueSearch;
    lastFaultCode = record->ExceptionCode;
    // Resume in resumeAfterFault with a dummy return address below the faulting stack pointer.
    context->Esp -= 8;
    *reinterpret_cast<DWORD*>(context->Esp) = 0;
    context->Eip = reinterpret_cast<DWORD>(&resumeAfterFault);
    return ExceptionContinueExecution;
}

// The setjmp lives in this frame; nothing in it is used after a jump but the frame itself.
static bool runGuarded(GuardFrame* frame, FaultGuardFn fn, void* arg)
{
    if (setjmp(frame->resume)) {
        currentFrame = frame->outer;
        __writefsdword(0, reinterpret_cast<DWORD>(frame->record.prev));
        return false;
    }
    frame->record.prev = reinterpret_cast<GuardRecord*>(__readfsdword(0));
    frame->record.handler = reinterpret_cast<void*>(&guardHandler);
    frame->outer = currentFrame;
    currentFrame = frame;
    __writefsdword(0, reinterpret_cast<DWORD>(&frame->record));
    fn(arg);
    __writefsdword(0, reinterpret_cast<DWORD>(frame->record.prev));
    currentFrame = frame->outer;
    return true;
}

bool fgCall(FaultGuardFn fn, void* arg)
{
    GuardFrame frame;
    return runGuarded(&frame, fn, arg);
}

unsigned long fgLastFaultCode()
{
    return lastFaultCode;
}

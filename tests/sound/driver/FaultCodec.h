// A codec that faults: an ACM driver procedure, added for the test program's run, that converts
// its own format tag to 16-bit PCM of the same rate and channels byte for byte until a set number
// of conversions has passed, and then writes through a null pointer on every conversion, as a
// damaged codec driver would.
#pragma once

#include <stdint.h>

const uint16_t kFaultTag = 0x7AF0;

// Adds the driver; false when the ACM refuses it.
bool fcInstall();
void fcRemove();

// The conversions that still succeed before every later one faults (-1: none faults).
void fcFaultAfter(int conversions);
// Conversions that faulted since the last fcFaultAfter.
int fcFaults();

/*
 * Defines the shared flags at zero, so frames wait until appActive is set.
 */
#include "core/FrameFlags.h"

int appActive = 0;
unsigned char quitFlag = 0;
unsigned char stateReloaded = 0;

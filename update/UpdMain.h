#pragma once
#include "update/UpdateHost.h"

// One run of the updater: find the installed game (registry value, else the folder question),
// confirm, copy the updater's folder over it and report. Every way out ends with one message.
// Always 0.
int updRun(CUpdateHost& host);

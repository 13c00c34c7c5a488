#!/usr/bin/env bash
# CTest's emulator for the Windows test programs: runs one under Wine (on its display of the pool
# when it has one), passing its exit code on.
source "$(dirname "$0")/display-slot.sh"
exec wine "$@"

#!/usr/bin/env bash
# CTest's emulator for the Windows test programs: runs one under Wine, passing its exit code on.
exec wine "$@"

#!/usr/bin/env bash
# The 3D pages on a 16-bit desktop, where the window mode's pages take the desktop's R5G6B5
# format: the page clear must write that format (the test program checks the pixels).
# Usage: pages16.sh <test_scene_compose.exe>
set -euo pipefail
exe=$1
source "$(dirname "$0")/../../../scripts/display-slot.sh"   # its wineserver
source "$(dirname "$0")/../../../scripts/xvfb.sh"
ml_start_xvfb 1024x768x16
trap 'kill $ML_XVFB_PID 2>/dev/null || true' EXIT
wine "$exe" --gtest_filter='*Pages*' | tee pages16.out
grep -q "format 23" pages16.out || { echo "the pages were not in the 16-bit format"; exit 1; }
grep -q "\[  PASSED  \] 1 test" pages16.out

#!/usr/bin/env bash
# Drives the real update.exe under Wine on the test display: its boxes are read from Wine's
# message-box trace and answered with xdotool, and its folder dialog is answered for real.
# Usage: test_update_gui.sh UPDATE_EXE WORK_FOLDER   (DISPLAY, WINEPREFIX, HOME of its display)
set -euo pipefail
source "$(dirname "$0")/../../scripts/display-slot.sh"
exec python3 "$(dirname "$0")/update_gui.py" "$@"

# Sourced by the test launchers (wine-run.sh and the GUI test scripts). A test that CTest gave a
# display of the pool (resource "display", see ml_start_display_pool) runs on that display's
# X server with its prefix copy, wineserver and home; any other run keeps its environment.
if [ -z "${ML_DISPLAY_SLOT:-}" ] && [ -n "${CTEST_RESOURCE_GROUP_COUNT:-}" ]; then
  for _ml_g in $(seq 0 $((CTEST_RESOURCE_GROUP_COUNT - 1))); do
    _ml_v=CTEST_RESOURCE_GROUP_$_ml_g
    [ "${!_ml_v:-}" = display ] || continue
    _ml_v=${_ml_v}_DISPLAY
    _ml_v=${!_ml_v#id:}                 # "id:N,slots:1"
    export ML_DISPLAY_SLOT=${_ml_v%%,*}
    source "${ML_WINE_ROOT:?the display pool needs ML_WINE_ROOT}/display-$ML_DISPLAY_SLOT/env.sh"
  done
  unset _ml_g _ml_v
fi

# The YX virtual machine, the script archive reader and the writers of both formats (portable).
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
list(APPEND ML_SCRIPT_CORE_SOURCES
  ${_d}/YxVm.cpp
  ${_d}/ScriptArchive.cpp
  ${_d}/ScrArcWriter.cpp
  ${_d}/YxWriter.cpp
)
# Failures go to ERRORLOG.TXT through the shell's log.
list(APPEND ML_SCRIPT_CORE_LIBS ml_shell_core)
unset(_d)

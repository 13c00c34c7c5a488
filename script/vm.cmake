# The YX virtual machine, the script archive reader and the writers of both formats (portable).
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
list(APPEND ML_SCRIPT_CORE_SOURCES
  ${_d}/YxVm.cpp
  ${_d}/ScriptArchive.cpp
  ${_d}/ScrArcWriter.cpp
  ${_d}/YxWriter.cpp
)
unset(_d)

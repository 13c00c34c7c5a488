# The script driver with its command table and the script API's system, variable, wait, picture
# and effect commands. The driver and the commands that make no platform call are portable.
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
list(APPEND ML_SCRIPT_CORE_SOURCES
  ${_d}/ScriptDriver.cpp
  ${_d}/CmdSystem.cpp
)
# The seen-graphics map and the system data file come with the extra data when it is built.
if(TARGET ml_ui_core AND EXISTS "${CMAKE_SOURCE_DIR}/ui/ExtraData.h")
  list(APPEND ML_SCRIPT_CORE_LIBS ml_ui_core)
  set_property(SOURCE ${_d}/ScriptDriver.cpp ${_d}/CmdSystem.cpp ${_d}/win/CmdPicture.cpp
               APPEND PROPERTY COMPILE_DEFINITIONS ML_HAVE_EXTRADATA)
endif()
if(WIN32)
  list(APPEND ML_SCRIPT_SOURCES
    ${_d}/win/CmdPicture.cpp
    ${_d}/win/CmdEffect.cpp
    ${_d}/win/CmdTable.cpp
  )
  list(APPEND ML_SCRIPT_LIBS ml_shell $<TARGET_NAME_IF_EXISTS:ml_graphics> $<TARGET_NAME_IF_EXISTS:ml_ui>)
endif()
unset(_d)

# The message and choice commands (they use the text boxes and the message log).
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
if(WIN32 AND TARGET ml_ui)
  list(APPEND ML_SCRIPT_SOURCES ${_d}/win/CmdMessage.cpp)
  list(APPEND ML_SCRIPT_LIBS ml_ui $<TARGET_NAME_IF_EXISTS:ml_sound> $<TARGET_NAME_IF_EXISTS:ml_graphics>)
  set_property(SOURCE ${_d}/win/CmdTable.cpp ${_d}/win/TextSceneGame.cpp APPEND PROPERTY COMPILE_DEFINITIONS ML_HAVE_CMDMSG)
endif()
unset(_d)

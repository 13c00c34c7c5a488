# The user-interface object commands over the object windows, and the movie and web commands.
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
if(WIN32 AND TARGET ml_ui)
  list(APPEND ML_SCRIPT_SOURCES ${_d}/win/CmdUi.cpp ${_d}/win/CmdMedia.cpp)
  set_property(SOURCE ${_d}/win/CmdTable.cpp APPEND PROPERTY COMPILE_DEFINITIONS ML_HAVE_CMDUI)
endif()
unset(_d)

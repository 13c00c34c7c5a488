# The script's music, sound-effect and voice commands over the channel buffers.
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
if(WIN32 AND TARGET ml_sound)
  list(APPEND ML_SCRIPT_SOURCES ${_d}/win/CmdSound.cpp)
  list(APPEND ML_SCRIPT_LIBS ml_sound)
endif()
unset(_d)

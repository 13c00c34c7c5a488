# Object windows, the system window framework and pop-up menu, save files with thumbnails, and
# the script's extra data. Readers and writers of the file formats are portable.
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
list(APPEND ML_UI_CORE_SOURCES
  ${_d}/WddFile.cpp
  ${_d}/ConfigSliders.cpp
  ${_d}/SaveFile.cpp
  ${_d}/NameTable.cpp
  ${_d}/ExtraData.cpp
  ${_d}/SystemData.cpp
)
# The game state's rules come from the shell, the script variables from the machine, the sound
# channels' record from the channel buffers.
list(APPEND ML_UI_CORE_LIBS ml_shell_core ml_script_core)
if(WIN32)
  list(APPEND ML_UI_CORE_LIBS $<TARGET_NAME_IF_EXISTS:ml_sound>)
else()
  list(APPEND ML_UI_CORE_LIBS $<TARGET_NAME_IF_EXISTS:ml_sound_core>)
endif()
if(WIN32)
  list(APPEND ML_UI_SOURCES
    ${_d}/win/ObjWnd.cpp
    ${_d}/win/ScreenShot.cpp
    ${_d}/win/SysWindow.cpp
    ${_d}/win/Popup.cpp
    ${_d}/win/MsgRedraw.cpp
    ${_d}/win/LogWindow.cpp
    ${_d}/win/ConfigWindow.cpp
    ${_d}/win/SaveData.cpp
    ${_d}/win/SaveWindow.cpp
  )
  # A load restores the background animation and the particles through the script's commands.
  list(APPEND ML_UI_LIBS ml_graphics ml_shell $<TARGET_NAME_IF_EXISTS:ml_script> gdi32 user32)
endif()
unset(_d)

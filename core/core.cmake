# The shell's foundation: archive, virtual folders, timers, task list and tree, game state,
# settings rules and logs (portable), plus the Windows clock, profile files, input manager and the
# fault guard.
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
list(APPEND ML_SHELL_CORE_SOURCES
  ${_d}/ArcFile.cpp
  ${_d}/ArcWriter.cpp
  ${_d}/VFile.cpp
  ${_d}/FileDir.cpp
  ${_d}/FileArc.cpp
  ${_d}/VFolder.cpp
  ${_d}/VFolderPath.cpp
  ${_d}/FolderDir.cpp
  ${_d}/FolderArc.cpp
  ${_d}/FolderArcCreate.cpp
  ${_d}/FolderList.cpp
  ${_d}/Timer.cpp
  ${_d}/FrameTimer.cpp
  ${_d}/TCBList.cpp
  ${_d}/Task.cpp
  ${_d}/GameState.cpp
  ${_d}/SettingsCore.cpp
  ${_d}/Log.cpp
  ${_d}/SjisText.cpp
  ${_d}/GameArchives.cpp
  ${_d}/FrameFlags.cpp
  ${_d}/VolumeTable.cpp
)
# The task list numbers its tasks with the graphics id pool.
list(APPEND ML_SHELL_CORE_LIBS ml_graphics_core)
if(WIN32)
  list(APPEND ML_SHELL_SOURCES
    ${_d}/win/TimePeriod.cpp
    ${_d}/win/Settings.cpp
    ${_d}/win/InputManager.cpp
    ${_d}/win/FaultGuard.cpp
    ${_d}/win/AppGlobals.cpp
    ${_d}/win/GameActions.cpp
    ${_d}/win/MsgBox.cpp
    ${_d}/win/SystemInfo.cpp
  )
  list(APPEND ML_SHELL_LIBS winmm user32 gdi32)
endif()
unset(_d)
# The path rules and the routing of the player's input (portable).
list(APPEND ML_SHELL_CORE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/PathUtil.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/InputRoute.cpp
)

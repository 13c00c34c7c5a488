# The game program's shell: entry point helpers, start-up checks, set-up and shutdown, the message
# loop and frame step, the main window. The path and input-routing helpers make no platform call.
if(WIN32)
  list(APPEND ML_PROGRAM_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/App.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Environment.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FrameLoop.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MainWindow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/CoreWiring.cpp)
  list(APPEND ML_PROGRAM_LIBS imm32 shell32 ole32 gdi32 user32)
  # Set-up and shutdown create and release the thumbnail and the object windows.
  list(APPEND ML_PROGRAM_LIBS $<TARGET_NAME_IF_EXISTS:ml_ui>)
endif()
# The window procedure and the boxes go through the display device.
if(WIN32)
  list(APPEND ML_PROGRAM_LIBS $<TARGET_NAME_IF_EXISTS:ml_graphics>)
  list(APPEND ML_PROGRAM_LIBS $<TARGET_NAME_IF_EXISTS:ml_script>)
  # The set-up starts and stops the sound driver.
  list(APPEND ML_PROGRAM_LIBS $<TARGET_NAME_IF_EXISTS:ml_sound>)
endif()

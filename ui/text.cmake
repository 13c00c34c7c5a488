# Message text: the bitmap font, text boxes with Japanese line breaking and typing, the message
# log and the registry of read messages. Layout, typing, the font's code map and sheet reader and
# both file formats make no platform call; drawing onto the layers is Windows only.
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
list(APPEND ML_UI_CORE_SOURCES
  ${_d}/LineBreak.cpp
  ${_d}/TextBox.cpp
  ${_d}/BitmapFont.cpp
  ${_d}/MessageLog.cpp
  ${_d}/MessageSkip.cpp
)
# sjisGetFullWidth lives with the script machine; the glyph pixel blend and PixelBuffer with the
# graphics core; the archive reader with the shell core.
list(APPEND ML_UI_CORE_LIBS ml_script_core ml_graphics_core ml_shell_core)
if(WIN32)
  list(APPEND ML_UI_CORE_LIBS ml_png)
  list(APPEND ML_UI_SOURCES
    ${_d}/win/BitmapFontDraw.cpp
    ${_d}/win/TextBoxLayer.cpp
  )
  list(APPEND ML_UI_LIBS ml_graphics ml_shell)
else()
  find_package(PNG REQUIRED)
  list(APPEND ML_UI_CORE_LIBS PNG::PNG)
endif()
unset(_d)

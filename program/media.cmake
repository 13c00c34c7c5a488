# The movie player (DirectShow) and the web browser window with its own control host.
if(WIN32)
  list(APPEND ML_PROGRAM_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/axhost/AxHost.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/axhost/AxSite.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MediaCurtain.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MovieManager.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MoviePlay.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/BrowserEventSink.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/BrowserWindow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/BrowserBar.cpp)
  # The display devices and the bar's picture come from the graphics library, which links the
  # shell in turn.
  list(APPEND ML_PROGRAM_LIBS strmiids ole32 oleaut32 uuid user32 gdi32
    $<TARGET_NAME_IF_EXISTS:ml_graphics>)
endif()

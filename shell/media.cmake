# The movie player (DirectShow) and the web browser window with its own control host.
if(WIN32)
  set(ML_MEDIA_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/axhost/AxHost.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/axhost/AxSite.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/MovieManager.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/BrowserEventSink.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/BrowserWindow.cpp)
  set(ML_MEDIA_LIBS strmiids ole32 oleaut32 uuid user32 gdi32)
  list(APPEND ML_SHELL_SOURCES ${ML_MEDIA_SOURCES})
  list(APPEND ML_SHELL_LIBS ${ML_MEDIA_LIBS})
endif()

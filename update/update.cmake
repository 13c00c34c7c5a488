# The update program's library: the portable core (paths, the tree copy, the run) in both trees,
# the Windows calls (registry, folder dialog, message boxes, file calls) in the Windows tree.
list(APPEND ML_UPDATE_CORE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/UpdPath.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/UpdCopy.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/UpdMain.cpp)
if(WIN32)
  list(APPEND ML_UPDATE_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/UpdRegistry.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/UpdBrowse.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/WinUpdateFiles.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/WinUpdateHost.cpp)
  list(APPEND ML_UPDATE_LIBS shell32 ole32 advapi32 user32)
endif()

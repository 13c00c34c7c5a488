# The MPEG audio decoder: portable, built in both trees.
list(APPEND ML_MPADEC_CORE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/Header.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Tables.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Layer12.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Layer12Read.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Layer3.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Layer3Recon.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Synth.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Paths.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SsePaths.cpp
)
# The SSE copy of the float code expects a 16-byte aligned stack; its entries align it (SsePaths.cpp).
if(WIN32 AND CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/SsePaths.cpp PROPERTIES COMPILE_OPTIONS "-mincoming-stack-boundary=4")
endif()

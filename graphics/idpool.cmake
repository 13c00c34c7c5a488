# The id pool (portable): numbers hit-map regions and callback tasks.
list(APPEND ML_GRAPHICS_CORE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IdPool.cpp)

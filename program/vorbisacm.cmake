# Installing and removing the game's own Ogg Vorbis ACM driver (vorbis.acm, tools/vorbisacm).
if(WIN32)
  list(APPEND ML_PROGRAM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/VorbisAcm.cpp)
  list(APPEND ML_PROGRAM_LIBS msacm32 winmm)
endif()

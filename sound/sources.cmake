# Sound sources: the sound input, the RIFF WAVE chunks, the PCM base, the WAV and MPEG audio
# sources (portable), and their conversion stages through the Audio Compression Manager.
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
list(APPEND ML_SOUND_CORE_SOURCES
  ${_d}/SoundInput.cpp
  ${_d}/RiffWave.cpp
  ${_d}/SoundCodec.cpp
  ${_d}/PcmSource.cpp
  ${_d}/WavSource.cpp
  ${_d}/MpaSource.cpp
)
# The damage reports go to REPORT.log.
list(APPEND ML_SOUND_CORE_LIBS ml_mpadec_core ml_shell_core)
if(WIN32)
  list(APPEND ML_SOUND_SOURCES ${_d}/win/AcmSource.cpp)
  list(APPEND ML_SOUND_LIBS msacm32 winmm)
endif()
unset(_d)

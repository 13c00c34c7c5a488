# Sound channel buffers: the music, sound-effect and voice channels with their states and the
# music fades, over the task-object tree and the virtual folders. The buffers make no platform
# call; they reach the driver through one table (SoundBufferDriver.h). In the Windows tree they
# sit beside the driver in ml_sound, elsewhere they are built with a silent driver in the core.
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
set(_sndbuf_sources
  ${_d}/SoundState.cpp
  ${_d}/SoundVolume.cpp
  ${_d}/SoundBufferDriver.cpp
  ${_d}/SoundBuffer.cpp
  ${_d}/SoundBGMBuffer.cpp
  ${_d}/SoundBGMFadeTask.cpp
  ${_d}/SoundSEBuffer.cpp
  ${_d}/SoundVoiceBuffer.cpp
  ${_d}/SoundBuffers.cpp
)
if(WIN32 AND EXISTS ${_d}/win/SoundDriver.cpp)
  list(APPEND ML_SOUND_SOURCES ${_sndbuf_sources} ${_d}/win/SoundDriverLink.cpp)
  list(APPEND ML_SOUND_LIBS ml_shell_core)
elseif(WIN32)
  list(APPEND ML_SOUND_SOURCES ${_sndbuf_sources} ${_d}/SoundDriverSilent.cpp)
  list(APPEND ML_SOUND_LIBS ml_shell_core)
else()
  list(APPEND ML_SOUND_CORE_SOURCES ${_sndbuf_sources} ${_d}/SoundDriverSilent.cpp)
endif()
unset(_sndbuf_sources)
unset(_d)

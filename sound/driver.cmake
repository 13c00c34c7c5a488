# The sound driver: the snd interface, its DirectSound and waveOut back ends and their threads
# (Windows), and the arithmetic they share (portable).
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
list(APPEND ML_SOUND_CORE_SOURCES
  ${_d}/SoundMixer.cpp
)
if(WIN32)
  list(APPEND ML_SOUND_SOURCES
    ${_d}/win/SoundDriver.cpp
    ${_d}/win/DsoundBackend.cpp
    ${_d}/win/WaveOutBackend.cpp
  )
  # The volume table is the movie player's; DSOUND.DLL itself is loaded at run time.
  list(APPEND ML_SOUND_LIBS ml_shell dxguid winmm user32)
endif()
unset(_d)

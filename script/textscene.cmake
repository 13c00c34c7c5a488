# The text scene script: line reader, tokenizer, define table, resume block and the interpreter of
# its lines (portable, over an engine interface); the game's engine behind that interface (Windows).
set(_d ${CMAKE_CURRENT_SOURCE_DIR})
list(APPEND ML_SCRIPT_CORE_SOURCES
  ${_d}/Tokenizer.cpp
  ${_d}/TextSceneUtil.cpp
  ${_d}/ScriptLineQueue.cpp
  ${_d}/DefineTable.cpp
  ${_d}/TextSceneParams.cpp
  ${_d}/TextSceneEngine.cpp
  ${_d}/TextInterpreter.cpp
  ${_d}/TextScript.cpp
  ${_d}/TextSceneDriver.cpp
)
# The game's engine: the script API's routines and the game's message loop.
if(WIN32)
  list(APPEND ML_SCRIPT_SOURCES ${_d}/win/TextSceneGame.cpp)
endif()
unset(_d)

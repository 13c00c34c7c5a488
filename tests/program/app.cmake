# The game program's shell: pure helpers (both trees), platform helpers, and GUI tests that drive
# the real program under Wine.
ml_add_gtest(test_shell_pathutil SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PathUtilTest.cpp LIBS ml_shell_core)
ml_add_gtest(test_shell_inputroute SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/InputRouteTest.cpp LIBS ml_shell_core)
ml_add_gtest(test_shell_environment SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EnvironmentTest.cpp LIBS ml_program WIN32_ONLY DISPLAY)

if(WIN32)
  # The GUI tests look at the running game from outside with this probe.
  add_executable(mlprobe ${CMAKE_CURRENT_SOURCE_DIR}/GameProbe.cpp)
  target_link_libraries(mlprobe PRIVATE ml_shell_core ml_graphics_fixtures)
  target_include_directories(mlprobe PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/graphics)
endif()

# GUI tests: the real program in a fresh game folder under the build tree, its boxes answered with
# real key presses, each on a display of the pool.
if(WIN32)
  foreach(_t window instance path save setup screenmode settings desktop title)
    add_test(NAME test_shell_gui_${_t}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gui_${_t}.sh $<TARGET_FILE_DIR:Marrowlight>
              ${CMAKE_BINARY_DIR}/testwork/test_shell_gui_${_t})
    set_tests_properties(test_shell_gui_${_t} PROPERTIES TIMEOUT 240)
    ml_display_test(test_shell_gui_${_t})
  endforeach()
endif()
if(WIN32)
  # The window and dialog tests carry the game's own resources.
  ml_add_gtest(test_shell_window SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/WindowTest.cpp
    ${CMAKE_SOURCE_DIR}/resources/game/Marrowlight.rc LIBS ml_program WIN32_ONLY DISPLAY)
  target_include_directories(test_shell_window PRIVATE "${CMAKE_BINARY_DIR}/program/game"
    "${CMAKE_SOURCE_DIR}/resources/game")
  add_dependencies(test_shell_window Marrowlight)
endif()

# The game program's shell: pure helpers (both trees), platform helpers, and GUI tests that drive
# the real program under Wine.
ml_add_gtest(test_shell_pathutil SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PathUtilTest.cpp LIBS ml_shell_core)
ml_add_gtest(test_shell_inputroute SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/InputRouteTest.cpp LIBS ml_shell_core)
ml_add_gtest(test_shell_environment SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/EnvironmentTest.cpp LIBS ml_shell WIN32_ONLY)

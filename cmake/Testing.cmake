# GoogleTest from Debian's source package; one CTest entry per test program.
enable_testing()
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
if(NOT WIN32)
  # The sanitizers must not see the test framework's own ODR quirks as ours.
  foreach(t gtest gtest_main)
    target_compile_options(${t} PRIVATE -w)
  endforeach()
endif()

# ml_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [WIN32_ONLY] [DISPLAY])
#   WIN32_ONLY: only in the Windows tree.
#   DISPLAY: the program opens windows or boxes (see ml_display_test).
#   The test runs with the test's own working directory under the build tree.
function(ml_add_gtest name)
  cmake_parse_arguments(T "WIN32_ONLY;DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  if(T_WIN32_ONLY AND NOT WIN32)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set(work "${CMAKE_BINARY_DIR}/testwork/${name}")
  file(MAKE_DIRECTORY "${work}")
  if(WIN32)
    # Its report lets the launcher tell a Wine crash after the last test from a failed test.
    add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:report.xml WORKING_DIRECTORY "${work}")
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${work}")
  endif()
  if(T_DISPLAY)
    ml_display_test(${name})
  endif()
endfunction()

# ml_display_test(NAME...): the tests open windows or boxes, or move the pointer and press keys.
# Each gets one display of the pool that scripts/test.sh starts (an X server, prefix copy, home
# and wineserver of its own) to itself, so that one's windows never take the focus from
# another's answered boxes, and the game's single-instance lock is its own. Its launcher picks
# the display up through scripts/display-slot.sh (wine-run.sh and gui-lib.sh do).
function(ml_display_test)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_GROUPS display:1)
endfunction()

# The longest tests start first: a clean tree has no timings of its own yet, and a long test
# started late would make the run's tail.
function(ml_long_test)
  set_tests_properties(${ARGN} PROPERTIES COST 1000)
endfunction()

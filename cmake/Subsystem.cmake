# ml_subsystem(NAME PARTS p1 p2 ...)
# A subsystem folder's CMakeLists.txt calls this after its parts' .cmake files have appended to
#   ML_<NAME>_CORE_SOURCES  (no platform call; built in both trees)  -> library ml_<name>_core
#   ML_<NAME>_SOURCES       (Windows only)                            -> library ml_<name>
#   ML_<NAME>_CORE_LIBS / ML_<NAME>_LIBS: what those libraries link.
# Each part file (<folder>/<part>.cmake) belongs to one area of work, so that several can grow the
# same library side by side.
macro(ml_subsystem name)
  string(TOUPPER "${name}" _up)
  set(ML_${_up}_CORE_SOURCES "")
  set(ML_${_up}_SOURCES "")
  set(ML_${_up}_CORE_LIBS "")
  set(ML_${_up}_LIBS "")
  file(GLOB _parts "${CMAKE_CURRENT_SOURCE_DIR}/*.cmake")
  list(SORT _parts)
  foreach(_p ${_parts})
    include("${_p}")
  endforeach()
  if(ML_${_up}_CORE_SOURCES)
    add_library(ml_${name}_core STATIC ${ML_${_up}_CORE_SOURCES})
    target_include_directories(ml_${name}_core PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(ml_${name}_core PUBLIC ${ML_${_up}_CORE_LIBS})
  endif()
  if(WIN32 AND ML_${_up}_SOURCES)
    add_library(ml_${name} STATIC ${ML_${_up}_SOURCES})
    target_include_directories(ml_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(ml_${name} PUBLIC ${ML_${_up}_LIBS})
    # The Windows libraries call each other round; the linker walks the circle three times so that
    # an object taken in on the last walk still finds what it needs.
    set_property(TARGET ml_${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
    if(TARGET ml_${name}_core)
      target_link_libraries(ml_${name} PUBLIC ml_${name}_core)
    endif()
  endif()
  # Programs and other targets that need the libraries come after them.
  file(GLOB _late "${CMAKE_CURRENT_SOURCE_DIR}/*.targets")
  list(SORT _late)
  foreach(_p ${_late})
    include("${_p}")
  endforeach()
endmacro()

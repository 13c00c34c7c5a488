# Imported targets for the Windows tree's third-party libraries (built by scripts/deps.sh).
find_package(ZLIB REQUIRED)

function(ml_import_static name lib incdir)
  if(NOT EXISTS "${lib}")
    message(FATAL_ERROR "missing ${lib}: run scripts/deps.sh")
  endif()
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${lib}"
                        INTERFACE_INCLUDE_DIRECTORIES "${incdir}")
endfunction()

ml_import_static(ml_png    "${ML_DEPS_DIR}/lib/libpng16.a" "${ML_DEPS_DIR}/include")
set_property(TARGET ml_png APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
ml_import_static(ml_jpeg   "${ML_DEPS_DIR}/lib/libjpeg.a"  "${ML_DEPS_DIR}/include")
ml_import_static(ml_ogg    "${ML_DEPS_DIR}/lib/libogg.a"   "${ML_DEPS_DIR}/include")
ml_import_static(ml_vorbis "${ML_DEPS_DIR}/lib/libvorbis.a" "${ML_DEPS_DIR}/include")
set_property(TARGET ml_vorbis APPEND PROPERTY INTERFACE_LINK_LIBRARIES ml_ogg)

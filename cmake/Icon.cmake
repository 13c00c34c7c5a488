# ml_icon(OUT_ICO PICTURE_TXT): builds an .ico from a readable text picture with tools/icon/mkicon.py.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(ml_icon out picture)
  add_custom_command(OUTPUT "${out}"
    COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/icon/mkicon.py" "${out}" "${picture}"
    DEPENDS "${picture}" "${CMAKE_SOURCE_DIR}/tools/icon/mkicon.py" VERBATIM)
endfunction()

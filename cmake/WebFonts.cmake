# The browser build's fonts: the same faces cut to the code points the game can draw (every character
# of the catalogs and the sources, and printable ASCII), within the scripts the faces are meant to
# cover here (Latin with its extensions, Greek, Cyrillic, punctuation, currency, arrows, maths, shapes
# and symbols), without the TrueType hinting programs and layout tables the engine never reads (it
# draws with FreeType's light hinting, which ignores them, and without a shaper). A glyph the game
# draws is the same glyph as in the whole face. Replaces _tesk_font_files with the cuts, made at build
# time and again only when the set of code points changes.
find_program(TESK_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
execute_process(COMMAND "${TESK_DEBIAN_PYTHON}" -c "import fontTools.subset" RESULT_VARIABLE _tesk_ft)
if(NOT _tesk_ft EQUAL 0)
  message(FATAL_ERROR "fontTools not found for ${TESK_DEBIAN_PYTHON}; install the Debian package python3-fonttools")
endif()
set(_tesk_font_ranges
  "U+0000-024F,U+0370-03FF,U+0400-04FF,U+1E00-1EFF,U+2000-206F,U+20A0-20CF,U+2100-214F,U+2190-21FF,U+2200-22FF,U+2300-23FF,U+25A0-25FF,U+2600-27BF")
set(_tesk_font_cut_dir "${CMAKE_BINARY_DIR}/generated/fonts")
file(MAKE_DIRECTORY "${_tesk_font_cut_dir}")
file(GLOB_RECURSE _tesk_text_files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/po/*.po"
     "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/src/*.h")
list(SORT _tesk_text_files)
set(_tesk_font_text "${_tesk_font_cut_dir}/code-points.txt")
add_custom_command(OUTPUT "${_tesk_font_text}"
  COMMAND "${TESK_DEBIAN_PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/WebFontText.py" "${_tesk_font_text}" "${_tesk_font_ranges}"
          ${_tesk_text_files}
  DEPENDS ${_tesk_text_files} "${CMAKE_CURRENT_LIST_DIR}/WebFontText.py"
  COMMENT "Listing the code points the game draws" VERBATIM)
set(_tesk_font_cuts "")
foreach(_f IN LISTS _tesk_font_files)
  get_filename_component(_n "${_f}" NAME)
  set(_cut "${_tesk_font_cut_dir}/${_n}")
  add_custom_command(OUTPUT "${_cut}"
    COMMAND "${TESK_DEBIAN_PYTHON}" -m fontTools.subset "${_f}" "--unicodes-file=${_tesk_font_text}"
            --layout-features=kern --no-hinting --desubroutinize "--output-file=${_cut}"
    DEPENDS "${_f}" "${_tesk_font_text}"
    COMMENT "Cutting the font ${_n}" VERBATIM)
  list(APPEND _tesk_font_cuts "${_cut}")
endforeach()
set(_tesk_font_files ${_tesk_font_cuts})

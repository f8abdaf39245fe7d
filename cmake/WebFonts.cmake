# The browser build's fonts: the same faces cut to the scripts the game's texts use (Latin with its
# extensions, Greek, Cyrillic, punctuation, currency, arrows, maths, shapes and symbols), without
# the TrueType hinting programs and layout tables the engine never reads (it draws with FreeType's
# light hinting, which ignores them, and without a shaper). Replaces _tesk_font_files with the cuts.
find_program(TESK_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
execute_process(COMMAND "${TESK_DEBIAN_PYTHON}" -c "import fontTools.subset" RESULT_VARIABLE _tesk_ft)
if(NOT _tesk_ft EQUAL 0)
  message(FATAL_ERROR "fontTools not found for ${TESK_DEBIAN_PYTHON}; install the Debian package python3-fonttools")
endif()
set(_tesk_font_ranges
  "U+0000-024F,U+0370-03FF,U+0400-04FF,U+1E00-1EFF,U+2000-206F,U+20A0-20CF,U+2100-214F,U+2190-21FF,U+2200-22FF,U+2300-23FF,U+25A0-25FF,U+2600-27BF")
# Cuts made with other ranges or options go to a folder of their own.
string(MD5 _tesk_cut_key "${_tesk_font_ranges} kern no-hinting desubroutinize")
string(SUBSTRING "${_tesk_cut_key}" 0 8 _tesk_cut_key)
set(_tesk_font_cut_dir "${CMAKE_BINARY_DIR}/generated/fonts-${_tesk_cut_key}")
file(MAKE_DIRECTORY "${_tesk_font_cut_dir}")
set(_tesk_font_cuts "")
foreach(_f IN LISTS _tesk_font_files)
  get_filename_component(_n "${_f}" NAME)
  set(_cut "${_tesk_font_cut_dir}/${_n}")
  if(NOT EXISTS "${_cut}" OR "${_f}" IS_NEWER_THAN "${_cut}")
    execute_process(COMMAND "${TESK_DEBIAN_PYTHON}" -m fontTools.subset "${_f}" "--unicodes=${_tesk_font_ranges}"
                            --layout-features=kern --no-hinting --desubroutinize "--output-file=${_cut}"
                    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "Could not cut the font ${_f}")
    endif()
  endif()
  list(APPEND _tesk_font_cuts "${_cut}")
endforeach()
set(_tesk_font_files ${_tesk_font_cuts})

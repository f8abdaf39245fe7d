# Fonts, icons and message catalogs embedded in the binary.
#
# The catalogs are the gettext files under po/, checked and compiled with msgfmt at build time (a
# malformed or inconsistent .po fails the build); the game reads the compiled .mo bytes in place.
#
# Fonts come from the Debian font packages; icons are our own SVGs under assets/icons, rasterised
# to PNG at build time. The bytes go into the binary through GNU `.incbin` in a generated source
# (compiles in milliseconds, unlike a huge byte array). A stamp header holding the content hashes
# is regenerated whenever a blob changes, so the object rebuilds (and ccache cannot serve a stale one).
#
# Defines: target tesk_assets (rasterises icons, writes the stamp) and TESK_ASSET_SOURCES.

set(TESK_ICON_SIZE 256 CACHE STRING "Pixel size of the rasterised icons")
set(TESK_BOARD_PICTURE_SIZE 1024 CACHE STRING "Pixel size of the rasterised board pictures of the carousel")
# Smaller copies, so a window decodes and scales a picture near the size it draws it instead of the
# large one (each embedded as "board_4x4@0384", "star@0064" ...; only sizes below the full one count).
set(TESK_ICON_STEPS "64" CACHE STRING "Pixel sizes of the smaller icons")
set(TESK_BOARD_PICTURE_STEPS "384;768" CACHE STRING "Pixel sizes of the smaller board pictures")

# name;file;directory;package, in the order of eng::Font.
set(_tesk_fonts
  "Inter-Regular.otf|/usr/share/fonts/opentype/inter|fonts-inter"
  "Inter-Bold.otf|/usr/share/fonts/opentype/inter|fonts-inter"
  "Inter-ExtraBold.otf|/usr/share/fonts/opentype/inter|fonts-inter"
  "LiberationSans-Regular.ttf|/usr/share/fonts/truetype/liberation2|fonts-liberation2"
  "LiberationSans-Bold.ttf|/usr/share/fonts/truetype/liberation2|fonts-liberation2"
  "DejaVuSans.ttf|/usr/share/fonts/truetype/dejavu|fonts-dejavu-core")

set(_tesk_font_files "")
foreach(_entry IN LISTS _tesk_fonts)
  string(REPLACE "|" ";" _parts "${_entry}")
  list(GET _parts 0 _file)
  list(GET _parts 1 _dir)
  list(GET _parts 2 _pkg)
  string(MAKE_C_IDENTIFIER "TESK_FONT_${_file}" _var)
  find_file(${_var} NAMES ${_file} HINTS ${_dir} PATHS /usr/share/fonts /usr/local/share/fonts
            PATH_SUFFIXES opentype/inter truetype/liberation2 truetype/dejavu NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${_var})
    message(FATAL_ERROR "Font ${_file} not found (looked in ${_dir}); install the Debian package ${_pkg}")
  endif()
  list(APPEND _tesk_font_files "${${_var}}")
endforeach()
if(EMSCRIPTEN)
  # The page carries the fonts over the network: there they keep only what the game can draw.
  include(${CMAKE_CURRENT_LIST_DIR}/WebFonts.cmake)
endif()

find_program(TESK_RSVG_CONVERT rsvg-convert)
if(NOT TESK_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found; install the Debian package librsvg2-bin")
endif()

if(EMSCRIPTEN)
  find_program(TESK_ZOPFLIPNG zopflipng NO_CMAKE_FIND_ROOT_PATH)
  if(NOT TESK_ZOPFLIPNG)
    message(FATAL_ERROR "zopflipng not found; install the Debian package zopfli")
  endif()
  find_program(TESK_PNGQUANT pngquant NO_CMAKE_FIND_ROOT_PATH)
  if(NOT TESK_PNGQUANT)
    message(FATAL_ERROR "pngquant not found; install the Debian package pngquant")
  endif()
endif()

# One icon picture from its SVG at size x size pixels.
function(_tesk_rasterise svg png size comment)
  if(EMSCRIPTEN)
    # The page carries the pictures over the network: palette colours, packed tighter (WebIcon.cmake).
    add_custom_command(
      OUTPUT "${png}"
      COMMAND "${CMAKE_COMMAND}" "-DRSVG=${TESK_RSVG_CONVERT}" "-DPNGQUANT=${TESK_PNGQUANT}"
              "-DZOPFLIPNG=${TESK_ZOPFLIPNG}" "-DSVG=${svg}" "-DPNG=${png}" "-DSIZE=${size}"
              -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WebIcon.cmake"
      DEPENDS "${svg}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WebIcon.cmake"
      COMMENT "${comment}"
      VERBATIM)
    return()
  endif()
  add_custom_command(
    OUTPUT "${png}"
    COMMAND "${TESK_RSVG_CONVERT}" -w ${size} -h ${size} "${svg}" -o "${png}"
    DEPENDS "${svg}"
    COMMENT "${comment}"
    VERBATIM)
endfunction()

set(_tesk_gen "${CMAKE_BINARY_DIR}/generated/engine")
set(_tesk_icon_dir "${CMAKE_BINARY_DIR}/generated/icons")
file(MAKE_DIRECTORY "${_tesk_gen}" "${_tesk_icon_dir}")

file(GLOB _tesk_svgs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/assets/icons/*.svg")
list(SORT _tesk_svgs)
set(_tesk_icon_pngs "")
set(_tesk_icon_names "")
foreach(_svg IN LISTS _tesk_svgs)
  get_filename_component(_stem "${_svg}" NAME_WE)
  if(EMSCRIPTEN)
    # The page carries a picture as its SVG source, drawn at the size it is shown (SvgPicture, text in
    # the game's faces): a few hundred bytes instead of a picture per size. Not one using what the
    # page's SVG reader does not draw (masks).
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_svg}")
    file(READ "${_svg}" _svg_text)
    string(FIND "${_svg_text}" "<mask" _has_mask)
    if(_has_mask EQUAL -1)
      list(APPEND _tesk_icon_pngs "${_svg}")
      list(APPEND _tesk_icon_names "${_stem}")
      continue()
    endif()
  endif()
  set(_png "${_tesk_icon_dir}/${_stem}.png")
  # The carousel's board pictures are drawn large (most of a 4K window's height): rasterised larger, so
  # they are scaled down, never up, and stay sharp.
  set(_size ${TESK_ICON_SIZE})
  if(_stem MATCHES "^board_")
    set(_size ${TESK_BOARD_PICTURE_SIZE})
  endif()
  _tesk_rasterise("${_svg}" "${_png}" ${_size} "Rasterising icon ${_stem}")
  list(APPEND _tesk_icon_pngs "${_png}")
  list(APPEND _tesk_icon_names "${_stem}")
  # The smaller copies follow their picture, smallest first: "@" sorts after the bare stem and before any
  # longer one, so the table stays sorted by name.
  set(_steps ${TESK_ICON_STEPS})
  if(_stem MATCHES "^board_")
    set(_steps ${TESK_BOARD_PICTURE_STEPS})
  endif()
  list(SORT _steps COMPARE NATURAL)
  foreach(_step IN LISTS _steps)
    if(_step LESS _size)
      # Four digits, so the names sort as their sizes do.
      string(LENGTH "${_step}" _digits)
      set(_padded "${_step}")
      while(_digits LESS 4)
        set(_padded "0${_padded}")
        math(EXPR _digits "${_digits} + 1")
      endwhile()
      set(_small "${_tesk_icon_dir}/${_stem}@${_padded}.png")
      _tesk_rasterise("${_svg}" "${_small}" ${_step} "Rasterising icon ${_stem} at ${_step}")
      list(APPEND _tesk_icon_pngs "${_small}")
      list(APPEND _tesk_icon_names "${_stem}@${_padded}")
    endif()
  endforeach()
endforeach()

find_program(TESK_MSGFMT msgfmt)
if(NOT TESK_MSGFMT)
  message(FATAL_ERROR "msgfmt not found; install the Debian package gettext")
endif()
set(_tesk_mo_dir "${CMAKE_BINARY_DIR}/generated/catalogs")
file(MAKE_DIRECTORY "${_tesk_mo_dir}")
file(GLOB _tesk_pos CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/po/*.po")
list(SORT _tesk_pos)
set(_tesk_mos "")
set(_tesk_mo_names "")
foreach(_po IN LISTS _tesk_pos)
  get_filename_component(_code "${_po}" NAME_WE)
  set(_mo "${_tesk_mo_dir}/${_code}.mo")
  add_custom_command(
    OUTPUT "${_mo}"
    COMMAND "${TESK_MSGFMT}" --check -o "${_mo}" "${_po}"
    DEPENDS "${_po}"
    COMMENT "Compiling the ${_code} catalog"
    VERBATIM)
  list(APPEND _tesk_mos "${_mo}")
  list(APPEND _tesk_mo_names "${_code}")
endforeach()

set(_tesk_blobs ${_tesk_font_files} ${_tesk_icon_pngs} ${_tesk_mos})
set(_tesk_stamp "${_tesk_gen}/AssetStamp.h")
add_custom_command(
  OUTPUT "${_tesk_stamp}"
  COMMAND "${CMAKE_COMMAND}" "-DOUT=${_tesk_stamp}" "-DFILES=${_tesk_blobs}"
          -P "${CMAKE_CURRENT_LIST_DIR}/AssetStamp.cmake"
  DEPENDS ${_tesk_blobs} "${CMAKE_CURRENT_LIST_DIR}/AssetStamp.cmake"
  COMMENT "Stamping embedded assets"
  VERBATIM)
add_custom_target(tesk_assets DEPENDS ${_tesk_icon_pngs} ${_tesk_mos} "${_tesk_stamp}")

# The embedding source: one asm block of .incbin directives plus the lookup tables. The wasm
# assembler keeps data only in data sections of its own, each symbol with its size: there every blob
# gets a section, its end label sitting in the same section right after it.
macro(_tesk_blob_asm sym file)
  if(EMSCRIPTEN)
    string(APPEND _asm "    .section .rodata.${sym},\"\",@\n    .globl ${sym}\n    .hidden ${sym}\n    .p2align 4\n${sym}:\n    .incbin \"${file}\"\n    .size ${sym}, ${sym}_end - ${sym}\n    .globl ${sym}_end\n    .hidden ${sym}_end\n${sym}_end:\n    .byte 0\n    .size ${sym}_end, 1\n")
  else()
    string(APPEND _asm "    .balign 16\n    .globl ${sym}\n    .hidden ${sym}\n${sym}:\n    .incbin \"${file}\"\n    .globl ${sym}_end\n    .hidden ${sym}_end\n${sym}_end:\n    .byte 0\n")
  endif()
endmacro()
if(EMSCRIPTEN)
  set(_tesk_asm_open "")
  set(_tesk_asm_close "    .text")
else()
  set(_tesk_asm_open "    .pushsection .rodata.tesk_assets, \"a\", @progbits")
  set(_tesk_asm_close "    .popsection")
endif()
set(_asm "")
set(_decl "")
set(_fonts_table "")
set(_icons_table "")
set(_i 0)
foreach(_f IN LISTS _tesk_font_files)
  _tesk_blob_asm(tesk_font_${_i} "${_f}")
  string(APPEND _decl "extern \"C\" TESK_BLOB tesk_font_${_i}[];\nextern \"C\" TESK_BLOB tesk_font_${_i}_end[];\n")
  get_filename_component(_n "${_f}" NAME)
  string(APPEND _fonts_table "    {\"${_n}\", tesk_font_${_i}, tesk_font_${_i}_end},\n")
  math(EXPR _i "${_i} + 1")
endforeach()
set(_i 0)
list(LENGTH _tesk_icon_pngs _tesk_icon_count)
foreach(_png IN LISTS _tesk_icon_pngs)
  list(GET _tesk_icon_names ${_i} _n)
  _tesk_blob_asm(tesk_icon_${_i} "${_png}")
  string(APPEND _decl "extern \"C\" TESK_BLOB tesk_icon_${_i}[];\nextern \"C\" TESK_BLOB tesk_icon_${_i}_end[];\n")
  string(APPEND _icons_table "    {\"${_n}\", tesk_icon_${_i}, tesk_icon_${_i}_end},\n")
  math(EXPR _i "${_i} + 1")
endforeach()

set(_catalogs_table "")
set(_i 0)
foreach(_mo IN LISTS _tesk_mos)
  list(GET _tesk_mo_names ${_i} _n)
  _tesk_blob_asm(tesk_catalog_${_i} "${_mo}")
  string(APPEND _decl "extern \"C\" TESK_BLOB tesk_catalog_${_i}[];\nextern \"C\" TESK_BLOB tesk_catalog_${_i}_end[];\n")
  string(APPEND _catalogs_table "    {\"${_n}\", tesk_catalog_${_i}, tesk_catalog_${_i}_end},\n")
  math(EXPR _i "${_i} + 1")
endforeach()

set(_tesk_asset_cpp "${_tesk_gen}/AssetData.cpp")
file(CONFIGURE OUTPUT "${_tesk_asset_cpp}" @ONLY CONTENT [=[
// Generated by cmake/Assets.cmake: the embedded fonts, icons and catalogs. Do not edit.
#include "engine/platform/Assets.h"
#include "engine/AssetStamp.h"

#define TESK_BLOB __attribute__((visibility("hidden"))) const unsigned char

asm(R"(
@_tesk_asm_open@
@_asm@@_tesk_asm_close@
)");

@_decl@
namespace eng::detail {

const EmbeddedBlob kEmbeddedFonts[] = {
@_fonts_table@};

// Sorted by name; the last entry is a sentinel.
const EmbeddedBlob kEmbeddedIcons[] = {
@_icons_table@    {nullptr, nullptr, nullptr},
};
const int kEmbeddedIconCount = @_tesk_icon_count@;

// The compiled message catalogs by language code; the last entry is a sentinel.
const EmbeddedBlob kEmbeddedCatalogs[] = {
@_catalogs_table@    {nullptr, nullptr, nullptr},
};
const char* const kEmbeddedStamp = kAssetStamp;

} // namespace eng::detail
]=])

set_source_files_properties("${_tesk_asset_cpp}" PROPERTIES
  OBJECT_DEPENDS "${_tesk_blobs};${_tesk_stamp}")
set(TESK_ASSET_SOURCES "${_tesk_asset_cpp}")

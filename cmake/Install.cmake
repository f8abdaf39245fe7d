# Installing the game and packaging it for Debian.
#
#   cmake --install BUILD --prefix /usr/local       the game, its launcher, metadata, icons, man page, licences
#   (cd BUILD && cpack -G DEB)                       a .deb whose dependencies are read off the linked libraries
#
# Everything the game needs at run time is inside the binary; the rest is for the desktop.

# The install folders (GNUInstallDirs, the documentation under share/doc/tesk) are set in the top
# CMakeLists.txt.

set(_tesk_dist "${CMAKE_CURRENT_SOURCE_DIR}/dist/linux")
find_program(TESK_GZIP gzip REQUIRED)
set(_tesk_app_svg "${CMAKE_CURRENT_SOURCE_DIR}/assets/icons/app_icon.svg")

# The application icon at every size a desktop asks for, from the same artwork as the window icon.
set(TESK_APP_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(_tesk_hicolor "${CMAKE_BINARY_DIR}/generated/hicolor")
set(_tesk_app_pngs "")
foreach(_size IN LISTS TESK_APP_ICON_SIZES)
  set(_png "${_tesk_hicolor}/${_size}x${_size}/${TESK_APP_ID}.png")
  add_custom_command(
    OUTPUT "${_png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_tesk_hicolor}/${_size}x${_size}"
    COMMAND "${TESK_RSVG_CONVERT}" -w ${_size} -h ${_size} "${_tesk_app_svg}" -o "${_png}"
    DEPENDS "${_tesk_app_svg}"
    COMMENT "Rasterising the application icon at ${_size} pixels"
    VERBATIM)
  list(APPEND _tesk_app_pngs "${_png}")
  install(FILES "${_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps")
endforeach()
add_custom_target(tesk_app_icons ALL DEPENDS ${_tesk_app_pngs})

# The launcher and the metadata carry their texts in every language of po/ (LINGUAS lists them):
# msgfmt merges the catalogs' translations into the English files.
configure_file("${_tesk_dist}/${TESK_APP_ID}.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/generated/untranslated/${TESK_APP_ID}.metainfo.xml" @ONLY)
set(_tesk_desktop "${CMAKE_BINARY_DIR}/generated/${TESK_APP_ID}.desktop")
set(_tesk_metainfo "${CMAKE_BINARY_DIR}/generated/${TESK_APP_ID}.metainfo.xml")
file(GLOB _tesk_install_pos CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/po/*.po")
add_custom_command(
  OUTPUT "${_tesk_desktop}"
  COMMAND "${TESK_MSGFMT}" --desktop --template "${_tesk_dist}/${TESK_APP_ID}.desktop" -d "${CMAKE_SOURCE_DIR}/po"
          -o "${_tesk_desktop}"
  DEPENDS "${_tesk_dist}/${TESK_APP_ID}.desktop" ${_tesk_install_pos} "${CMAKE_SOURCE_DIR}/po/LINGUAS"
  COMMENT "Translating the launcher"
  VERBATIM)
add_custom_command(
  OUTPUT "${_tesk_metainfo}"
  COMMAND "${TESK_MSGFMT}" --xml --template "${CMAKE_BINARY_DIR}/generated/untranslated/${TESK_APP_ID}.metainfo.xml" -d "${CMAKE_SOURCE_DIR}/po"
          -o "${_tesk_metainfo}"
  DEPENDS "${CMAKE_BINARY_DIR}/generated/untranslated/${TESK_APP_ID}.metainfo.xml" ${_tesk_install_pos} "${CMAKE_SOURCE_DIR}/po/LINGUAS"
  COMMENT "Translating the metadata"
  VERBATIM)
add_custom_target(tesk_desktop_files ALL DEPENDS "${_tesk_desktop}" "${_tesk_metainfo}")

install(TARGETS tesk RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS tesk_http LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}/tesk")
install(FILES "${_tesk_desktop}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_tesk_metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${_tesk_app_svg}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
        RENAME "${TESK_APP_ID}.svg")
# The man page and the changelog go compressed, as Debian keeps them (-n: no name or time inside,
# so the same source gives the same bytes).
configure_file("${_tesk_dist}/changelog.in" "${CMAKE_BINARY_DIR}/generated/changelog" @ONLY)
set(_tesk_man_gz "${CMAKE_BINARY_DIR}/generated/tesk.6.gz")
set(_tesk_changelog_gz "${CMAKE_BINARY_DIR}/generated/changelog.gz")
add_custom_command(
  OUTPUT "${_tesk_man_gz}" "${_tesk_changelog_gz}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${_tesk_dist}/tesk.6" "${CMAKE_BINARY_DIR}/generated/tesk.6"
  COMMAND "${TESK_GZIP}" -9nf "${CMAKE_BINARY_DIR}/generated/tesk.6"
  COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_BINARY_DIR}/generated/changelog"
          "${CMAKE_BINARY_DIR}/generated/changelog.text"
  COMMAND "${TESK_GZIP}" -9nf -S .gz-tmp "${CMAKE_BINARY_DIR}/generated/changelog.text"
  COMMAND "${CMAKE_COMMAND}" -E rename "${CMAKE_BINARY_DIR}/generated/changelog.text.gz-tmp" "${_tesk_changelog_gz}"
  DEPENDS "${_tesk_dist}/tesk.6" "${CMAKE_BINARY_DIR}/generated/changelog"
  COMMENT "Compressing the man page and the changelog"
  VERBATIM)
add_custom_target(tesk_docs ALL DEPENDS "${_tesk_man_gz}" "${_tesk_changelog_gz}")
install(FILES "${_tesk_man_gz}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE" "${CMAKE_CURRENT_SOURCE_DIR}/README.md"
              "${_tesk_dist}/copyright" "${_tesk_changelog_gz}"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
# The embedded fonts' licences go with every copy.
install(DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/assets/licenses/" DESTINATION "${CMAKE_INSTALL_DOCDIR}/fonts")

# The Debian package.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tesk")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Tesk developers")
set(CPACK_PACKAGE_CONTACT "The Tesk developers <tesk@users.noreply.invalid>" CACHE STRING "Package maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sliding-tile merge puzzle")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick a 4x4, 5x5, 6x6 or 8x8 board and swipe: every tile slides as far as it\ncan, and two equal tiles that meet merge into one of twice the value.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The runtime dependencies are those of the libraries the binary links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebGames.cmake")
include(CPack)

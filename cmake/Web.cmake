# The browser build's page: links tesk.js/.wasm (and the worker the hint's thread runs on) and
# assembles build/web/dist: the page, the harness glue, the manifest, icons and service worker.

set(_web "${CMAKE_SOURCE_DIR}/web")
set(TESK_WEB_DIST "${CMAKE_BINARY_DIR}/dist")
file(MAKE_DIRECTORY "${TESK_WEB_DIST}/icons")

set_target_properties(tesk PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${TESK_WEB_DIST}")
target_link_options(tesk PRIVATE
  -sENVIRONMENT=web,worker
  -sALLOW_MEMORY_GROWTH=1
  -Wno-pthreads-mem-growth
  -sINITIAL_MEMORY=67108864
  # Workers made ready before main: the hint's search thread and a sound being made start at once.
  -sPTHREAD_POOL_SIZE=2
  -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  # SDL's audio calls these JS functions and the link would drop them (a file: the names start with $).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_web}/library-funcs.json"
  --pre-js "${_web}/tesk-pre.js")
set_property(TARGET tesk APPEND PROPERTY LINK_DEPENDS "${_web}/tesk-pre.js")

# Icons for the manifest and the page, from the application's artwork.
set(_tesk_web_icons "")
foreach(_size 192 512)
  set(_png "${TESK_WEB_DIST}/icons/icon-${_size}.png")
  add_custom_command(OUTPUT "${_png}"
    COMMAND "${TESK_RSVG_CONVERT}" -w ${_size} -h ${_size} "${CMAKE_SOURCE_DIR}/assets/icons/app_icon.svg" -o "${_png}"
    DEPENDS "${CMAKE_SOURCE_DIR}/assets/icons/app_icon.svg" VERBATIM)
  list(APPEND _tesk_web_icons "${_png}")
endforeach()

set(_tesk_web_static index.html page.js manifest.webmanifest)
set(_tesk_web_copies "")
foreach(_f IN LISTS _tesk_web_static)
  add_custom_command(OUTPUT "${TESK_WEB_DIST}/${_f}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_web}/${_f}" "${TESK_WEB_DIST}/${_f}"
    DEPENDS "${_web}/${_f}" VERBATIM)
  list(APPEND _tesk_web_copies "${TESK_WEB_DIST}/${_f}")
endforeach()

# The service worker names its cache after the hash of every file it keeps: a new build is a new
# cache, installed whole beside the old one before it takes over.
set(_tesk_app_files index.html page.js manifest.webmanifest tesk.js tesk.wasm tesk.worker.js
    icons/icon-192.png icons/icon-512.png)
add_custom_command(OUTPUT "${TESK_WEB_DIST}/sw.js"
  COMMAND "${CMAKE_COMMAND}" "-DDIST=${TESK_WEB_DIST}" "-DFILES=${_tesk_app_files}" "-DIN=${_web}/sw.js.in"
          -P "${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake"
  DEPENDS tesk ${_tesk_web_copies} ${_tesk_web_icons} "${_web}/sw.js.in" "${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake"
  VERBATIM)
add_custom_target(tesk_web_dist ALL DEPENDS "${TESK_WEB_DIST}/sw.js")

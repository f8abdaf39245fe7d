# The libraries of the browser build, from the prefix scripts/web-libs.sh made (passed as
# CMAKE_FIND_ROOT_PATH), as the same target names the desktop build links.

# Everything in a threaded program is built threaded, with exceptions (nlohmann json's are caught).
add_compile_options(-pthread -fwasm-exceptions)
add_link_options(-pthread -fwasm-exceptions)
# The sysroot keeps SDL 1.2 headers on its default path: SDL2's folder goes first.
include_directories(BEFORE SYSTEM "${CMAKE_FIND_ROOT_PATH}/include/SDL2")
# Coroutines come from <experimental/coroutine> under their C++20 names (web/compat).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-isystem${CMAKE_SOURCE_DIR}/web/compat>
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
# SDL2_image reads PNG through its bundled stb_image, yet its package file still asks for libjpeg
# and libpng: empty stand-ins answer for them.
foreach(_dep JPEG::JPEG PNG::PNG)
  if(NOT TARGET ${_dep})
    add_library(${_dep} INTERFACE IMPORTED)
  endif()
endforeach()
find_package(SDL2_image CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)

# Static-only builds name their targets NAME-static.
foreach(_lib SDL2 SDL2_ttf SDL2_image)
  if(NOT TARGET ${_lib}::${_lib})
    add_library(${_lib}::${_lib} INTERFACE IMPORTED)
    target_link_libraries(${_lib}::${_lib} INTERFACE ${_lib}::${_lib}-static)
  endif()
endforeach()

# nlohmann json is headers only: the host's copy, without the rest of /usr/include.
set(_tesk_json_inc "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${_tesk_json_inc}")
find_path(TESK_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(CREATE_LINK "${TESK_NLOHMANN_DIR}/nlohmann" "${_tesk_json_inc}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${_tesk_json_inc}")

# The online client's HTTP library is the desktop's alone (see HttpClient.cpp).
add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)

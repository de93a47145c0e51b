# The libraries of the browser build, from the prefix scripts/web-libs.sh built with
# emscripten (HW_WEB_PREFIX). Emscripten's toolchain looks for packages only under its
# root path, so the prefix is added there.
if(NOT HW_WEB_PREFIX)
  message(FATAL_ERROR "HW_WEB_PREFIX: the folder scripts/web-libs.sh printed")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${HW_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${HW_WEB_PREFIX}")
# Emscripten's own SDL2 config (which would fetch its SDL port from the internet) comes
# first in its root path: name ours directly.
foreach(pkg SDL2 SDL2_image SDL2_ttf SDL2_mixer box2d freetype)
  set(${pkg}_DIR "${HW_WEB_PREFIX}/lib/cmake/${pkg}" CACHE PATH "" FORCE)
endforeach()
# zlib, built by its own configure script: a plain static library, named before FreeType's
# config asks for it (CMake's zlib module then keeps this target).
add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION "${HW_WEB_PREFIX}/lib/libz.a"
  INTERFACE_INCLUDE_DIRECTORIES "${HW_WEB_PREFIX}/include")
find_package(SDL2 REQUIRED CONFIG)
# SDL2_image decodes PNG with its built-in decoder here, yet its installed config still asks
# for libpng unless a PNG::PNG target exists: an empty one stands in.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
# Static builds name their targets with a -static suffix; the engine links the plain names.
foreach(lib SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${lib}::${lib} AND TARGET ${lib}::${lib}-static)
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${HW_WEB_PREFIX}/include")
# No threads in the page: the ad network answers on the frame clock.
add_library(Threads::Threads INTERFACE IMPORTED)
# The page comes over a phone's link: the game's code is compiled for size (a sixth less code
# than -O3, and the frame's work stays far inside its time).
string(REPLACE "-O3" "-Os" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
# The loaders report bad data by exceptions; emscripten only catches them when asked.
add_compile_options(-fexceptions)
# Two warnings only emscripten's clang gives: the coroutine stand-in (compat/) is the
# experimental one by design, and the ad classes are deleted only as their own type.
add_compile_options(-Wno-deprecated-experimental-coroutine -Wno-delete-non-abstract-non-virtual-dtor)
add_link_options(-fexceptions)
# Stand-ins for the two C++20 headers that the browser build's C++ library lacks or names
# differently (web/compat).
include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/compat")
# emcc's JavaScript optimiser needs Debian's node modules, which a node installed elsewhere
# does not search: every link is started with them on NODE_PATH.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")


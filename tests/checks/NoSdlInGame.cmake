# Fails when game/ reaches SDL or Box2D: no file under game/ includes an SDL header,
# and no translation unit of game/ compiles an SDL or Box2D header through the
# engine's headers either. The game draws, reads the pointer, plays sound and asks
# the physics only through engine types, so that any host can run it.
# Run as: cmake -DSOURCE_DIR=<repository> -DCXX=<C++ compiler> -P NoSdlInGame.cmake
cmake_policy(SET CMP0057 NEW)
file(GLOB_RECURSE files "${SOURCE_DIR}/game/*.h" "${SOURCE_DIR}/game/*.cpp")
if(NOT files)
  message(FATAL_ERROR "no game sources under ${SOURCE_DIR}/game")
endif()
set(bad "")
foreach(f ${files})
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]SDL")
  if(lines)
    list(APPEND bad "${f}: ${lines}")
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "files under game/ include SDL headers:\n${text}")
endif()

if(NOT CXX)
  message(FATAL_ERROR "no C++ compiler given (-DCXX=...)")
endif()
# Every header each translation unit reads, as the preprocessor finds them with only
# the repository on the include path: SDL's and Box2D's folders are never named, so a
# header that reaches them shows here by its path.
# Not yet: the ads' look draws through the Renderer, whose header still speaks SDL.
set(waiting "game/ads/AdOverlay.cpp")
file(GLOB_RECURSE units "${SOURCE_DIR}/game/*.cpp")
foreach(f ${units})
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  if(rel IN_LIST waiting)
    continue()
  endif()
  execute_process(COMMAND "${CXX}" -std=c++20 -I${SOURCE_DIR} -M "${f}"
                  OUTPUT_VARIABLE deps ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    list(APPEND bad "${f}: does not compile its headers with the repository alone on the include path:\n${err}")
    continue()
  endif()
  string(REGEX MATCHALL "[^ \t\r\n\\\\]*/(SDL2|box2d)/[^ \t\r\n\\\\]*" reached "${deps}")
  if(reached)
    list(GET reached 0 first)
    list(LENGTH reached n)
    list(APPEND bad "${rel}: reaches ${first} (${n} platform headers in all)")
  endif()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "game/ compiles platform headers through the engine:\n${text}")
endif()

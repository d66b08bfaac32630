# The game's songs and levels, listed once: the build and install rules and the game's own code
# (through the header GameContent.h, made here) take them from these lists.
#
# The songs, in the order the game plays them: assets/songs/NAME.song, compiled to
# media/NAME.mid.
set(GRUBBO_SONGS piggies backussr birthday taxman obladida monkey while_my)
# The levels, in the order they are played: assets/levels/NAME.txt, compiled to NAME.map. The
# game opens them by number (levelNN.map), the last being the final level.
set(GRUBBO_LEVELS level00 level01 level02 level03)

list(LENGTH GRUBBO_SONGS GRUBBO_SONG_COUNT)
list(LENGTH GRUBBO_LEVELS GRUBBO_LEVEL_COUNT)
set(number 0)
foreach(level ${GRUBBO_LEVELS})
  if(number LESS 10)
    set(expected level0${number})
  else()
    set(expected level${number})
  endif()
  if(NOT level STREQUAL expected)
    message(FATAL_ERROR "GRUBBO_LEVELS: the game opens its levels by number, so level ${number} must be ${expected}, not ${level}")
  endif()
  math(EXPR number "${number} + 1")
endforeach()

list(TRANSFORM GRUBBO_SONGS PREPEND "\"" OUTPUT_VARIABLE song_names)
list(TRANSFORM song_names APPEND "\"")
list(JOIN song_names ", " song_names)
set(GRUBBO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${GRUBBO_GENERATED_DIR}/GameContent.h CONTENT [[
// Made by the build from the lists in cmake/GrubboContent.cmake: change them there.
#pragma once

// The songs, in the order the game plays them: media/NAME.mid.
constexpr int SONG_COUNT = @GRUBBO_SONG_COUNT@;
constexpr const char* SONG_NAMES[SONG_COUNT] = {@song_names@};
// The levels: level00.map to the final one.
constexpr int LEVEL_COUNT = @GRUBBO_LEVEL_COUNT@;
]] @ONLY)

# Encodes the synthesiser's WAV masters into the Ogg Vorbis files the game plays, on the
# desktop and in the page alike:
#   cmake -DOGGENC=/usr/bin/oggenc -DMASTERS=<folder of .wav> -DOUT=<folder> -P encode_sounds.cmake
#
# Quality 6 for the effects: they are short and all attack, which Vorbis smears first, and
# each file carries about 3.5 KB of codebooks whatever its quality, so a high one costs the
# seventeen of them 20 KB in all. Quality 4 for the three musics, which are most of the
# bytes: band by band their spectrum stays within 1 to 3 dB of the master's, where quality 3
# drifts further (the shop's music most) for 12 % fewer bytes. Both at the masters' own
# 22050 Hz mono.
#
# The same masters give the same bytes on every build, since the page names its files by
# their contents: a fixed stream serial (oggenc draws one at random otherwise) and no
# comment tags (oggenc writes none unless asked; the vendor string names only the library).
foreach(v OGGENC MASTERS OUT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "encode_sounds.cmake: -D${v}=... is required")
  endif()
endforeach()

file(MAKE_DIRECTORY "${OUT}")
file(GLOB masters "${MASTERS}/*.wav")
if(NOT masters)
  message(FATAL_ERROR "encode_sounds.cmake: no WAV masters in ${MASTERS}")
endif()

# What an older build left in the folder (its WAV sounds, a sound since renamed) is not the
# game's any more.
file(GLOB shipped "${OUT}/*.wav" "${OUT}/*.ogg")
foreach(f ${shipped})
  get_filename_component(name "${f}" NAME_WE)
  get_filename_component(ext "${f}" EXT)
  if(ext STREQUAL ".wav" OR NOT EXISTS "${MASTERS}/${name}.wav")
    file(REMOVE "${f}")
  endif()
endforeach()

foreach(wav ${masters})
  get_filename_component(name "${wav}" NAME_WE)
  if(name MATCHES "^music_")
    set(quality 4)
  else()
    set(quality 6)
  endif()
  execute_process(
    COMMAND "${OGGENC}" --quiet --quality ${quality} --serial 1 --output "${OUT}/${name}.ogg" "${wav}"
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    file(REMOVE "${OUT}/${name}.ogg")
    message(FATAL_ERROR "encode_sounds.cmake: oggenc failed on ${wav} (${status}): ${errors}")
  endif()
endforeach()

# Encodes the sound masters again, into a folder of its own, and compares the result with
# what the build made, file by file: the page names its files by their contents, so the same
# masters must give the same bytes on every build.
#   cmake -DOGGENC=... -DMASTERS=... -DSHIPPED=<generated/sounds> -DENCODE=<encode_sounds.cmake>
#         -DWORK=<scratch folder> -P SoundsEncodeTheSame.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DOGGENC=${OGGENC} -DMASTERS=${MASTERS} -DOUT=${WORK} -P "${ENCODE}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "encoding the masters again failed (${status})")
endif()
file(GLOB again "${WORK}/*.ogg")
file(GLOB shipped "${SHIPPED}/*.ogg")
list(LENGTH again n)
list(LENGTH shipped m)
if(n EQUAL 0 OR NOT n EQUAL m)
  message(FATAL_ERROR "${n} files encoded again, ${m} shipped")
endif()
foreach(f ${again})
  get_filename_component(name "${f}" NAME)
  file(SHA256 "${f}" a)
  file(SHA256 "${SHIPPED}/${name}" b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "${name} encodes to other bytes on a second run")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "${n} sounds encode to the same bytes again")

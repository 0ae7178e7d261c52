# Builds the help file of good.txt (topics 0, 2, 3 and 122) and compares it byte for byte with the file
# the program expects: per topic a NUL, the title line and the text lines with CR LF ends, an empty topic
# (NUL, CR LF) for every number the source leaves out, no comment lines, no trailing empty lines.
#   cmake -DMAKE_HELP=<program> -DFIXTURES=<this folder> -DWORK=<folder> -P expect_file.cmake
cmake_minimum_required(VERSION 3.20)

file(MAKE_DIRECTORY "${WORK}")
set(output "${WORK}/good.HLP")
file(REMOVE "${output}")
execute_process(COMMAND "${MAKE_HELP}" --index "${FIXTURES}/index_small.txt" "${FIXTURES}/good.txt" "${output}"
                RESULT_VARIABLE status ERROR_VARIABLE messages)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_help refused good.txt (status ${status}):\n${messages}")
endif()

function(topic_hex out title)
  string(HEX "${title}" hex)
  set(text "00${hex}0d0a")
  foreach(line IN LISTS ARGN)
    string(HEX "${line}" hex)
    string(APPEND text "${hex}0d0a")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

topic_hex(expected "General Help" "A full-screen line may be 76 characters wide, as this one is: 76 characters.")
string(APPEND expected "000d0a")                                   # topic 1 is not in the source
topic_hex(t2 "New" "A window line may be 38 characters: ok")
topic_hex(t3 "Load" "Loads a file.")
string(REPEAT "000d0a" 118 empty_4_to_121)
topic_hex(t122 "Fixed Revert Call" "Named by two entries.")
string(APPEND expected "${t2}${t3}${empty_4_to_121}${t122}")

file(READ "${output}" actual HEX)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "${output} differs from the expected help file\nexpected ${expected}\nactual   ${actual}")
endif()

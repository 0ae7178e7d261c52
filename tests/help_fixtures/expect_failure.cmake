# Runs make_help --check on one bad help source and passes when it refuses it with the expected message.
#   cmake -DMAKE_HELP=<program> -DINDEX=<index> -DSOURCE=<source> -DEXPECT=<text> -DWORK=<folder> -P expect_failure.cmake
# SOURCE "generated:too_big" stands for a source of more than 60000 bytes, written into WORK first: topic 0
# with 800 lines of 76 characters passes the limit at its 770th line, line 771 of the file.
cmake_minimum_required(VERSION 3.20)

file(MAKE_DIRECTORY "${WORK}")
if(SOURCE STREQUAL "generated:too_big")
  string(REPEAT "x" 76 wide_line)
  string(REPEAT "${wide_line}\n" 800 body)
  set(SOURCE "${WORK}/too_big.txt")
  file(WRITE "${SOURCE}" "@topic 0 General Help\n${body}\n@topic 2 New\nNew.\n@topic 3 Load\nLoad.\n"
                         "@topic 122 Fixed Revert Call\nNamed twice.\n")
endif()

execute_process(COMMAND "${MAKE_HELP}" --index "${INDEX}" --check "${SOURCE}"
                RESULT_VARIABLE status ERROR_VARIABLE messages OUTPUT_VARIABLE output)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "make_help should refuse ${SOURCE} with exit status 1, gave ${status}\n${output}${messages}")
endif()
# The messages name the files as given; the expectations name them without their folders.
get_filename_component(fixtures "${INDEX}" DIRECTORY)
string(REPLACE "${fixtures}/" "" messages "${messages}")
string(REPLACE "${WORK}/" "" messages "${messages}")
string(FIND "${messages}" "${EXPECT}" at)
if(at LESS 0)
  message(FATAL_ERROR "make_help refused ${SOURCE} without the message\n  ${EXPECT}\nit said:\n${messages}")
endif()

# The help file QDX71R.HLP, built from its readable source by tools/make_help, which first checks the source
# against the help viewer's index lists (help/index.txt). The file lands beside the programs in the build
# folder, where they find it at first start, and is installed to share/qdx71r/.
add_executable(make_help ${CMAKE_SOURCE_DIR}/tools/make_help.cpp)
set_target_properties(make_help PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(QDX_HELP_SOURCE ${CMAKE_SOURCE_DIR}/help/qdx71r_help.txt)
set(QDX_HELP_INDEX ${CMAKE_SOURCE_DIR}/help/index.txt)
set(QDX_HELP_FILE ${CMAKE_BINARY_DIR}/QDX71R.HLP)
add_custom_command(OUTPUT ${QDX_HELP_FILE}
  COMMAND make_help --index ${QDX_HELP_INDEX} ${QDX_HELP_SOURCE} ${QDX_HELP_FILE}
  DEPENDS make_help ${QDX_HELP_SOURCE} ${QDX_HELP_INDEX}
  COMMENT "Building the help file QDX71R.HLP"
  VERBATIM)
add_custom_target(help_file ALL DEPENDS ${QDX_HELP_FILE})
install(FILES ${QDX_HELP_FILE} DESTINATION share/qdx71r)

if(QDX_TESTS)
  set(qdx_help_fixtures ${CMAKE_SOURCE_DIR}/tests/help_fixtures)
  # The real source agrees with the index lists, and the good fixture builds into the expected bytes.
  add_test(NAME help_file.source
    COMMAND make_help --index ${QDX_HELP_INDEX} --check ${QDX_HELP_SOURCE})
  add_test(NAME help_file.format
    COMMAND ${CMAKE_COMMAND} -DMAKE_HELP=$<TARGET_FILE:make_help> -DFIXTURES=${qdx_help_fixtures}
            -DWORK=${CMAKE_BINARY_DIR}/help_fixtures -P ${qdx_help_fixtures}/expect_file.cmake)
  set_tests_properties(help_file.source help_file.format PROPERTIES LABELS unit)
  # Each bad source is refused with a message that names the line at fault (tests/help_fixtures/cases.txt).
  file(STRINGS ${qdx_help_fixtures}/cases.txt qdx_help_cases REGEX "^[^#]")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qdx_help_fixtures}/cases.txt)
  foreach(qdx_help_case IN LISTS qdx_help_cases)
    string(REPLACE "|" ";" qdx_help_fields "${qdx_help_case}")
    list(GET qdx_help_fields 0 qdx_help_name)
    list(GET qdx_help_fields 1 qdx_help_source)
    list(GET qdx_help_fields 2 qdx_help_index)
    list(GET qdx_help_fields 3 qdx_help_expected)
    if(NOT qdx_help_source MATCHES "^generated:")
      set(qdx_help_source ${qdx_help_fixtures}/${qdx_help_source})
    endif()
    add_test(NAME help_file.refuses.${qdx_help_name}
      COMMAND ${CMAKE_COMMAND} -DMAKE_HELP=$<TARGET_FILE:make_help>
              -DINDEX=${qdx_help_fixtures}/${qdx_help_index} -DSOURCE=${qdx_help_source}
              -DEXPECT=${qdx_help_expected} -DWORK=${CMAKE_BINARY_DIR}/help_fixtures
              -P ${qdx_help_fixtures}/expect_failure.cmake)
    set_tests_properties(help_file.refuses.${qdx_help_name} PROPERTIES LABELS unit)
  endforeach()
endif()

include(${CMAKE_SOURCE_DIR}/man/man.cmake)

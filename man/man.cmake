# The manual pages of the four programs, installed to share/man/man1/, and a test that renders each page and
# fails on any warning of groff (-ww) or mandoc (-Tlint).
set(QDX_MAN_PAGES ${CMAKE_SOURCE_DIR}/man/qdx71r.1 ${CMAKE_SOURCE_DIR}/man/qdxprn.1
                  ${CMAKE_SOURCE_DIR}/man/radiosim.1 ${CMAKE_SOURCE_DIR}/man/qdxtool.1)
install(FILES ${QDX_MAN_PAGES} DESTINATION share/man/man1)

if(QDX_TESTS)
  add_test(NAME man_pages.render COMMAND sh ${CMAKE_SOURCE_DIR}/man/check_pages.sh ${QDX_MAN_PAGES})
  set_tests_properties(man_pages.render PROPERTIES LABELS unit SKIP_RETURN_CODE 77)
endif()

# The manual pages of the four programs, installed to share/man/man1/, and a test that renders each page and
# fails on any warning of groff (-ww) or mandoc (-Tlint).
set(QDX_MAN_PAGES ${CMAKE_SOURCE_DIR}/man/qdx71r.1 ${CMAKE_SOURCE_DIR}/man/qdxprn.1
                  ${CMAKE_SOURCE_DIR}/man/radiosim.1 ${CMAKE_SOURCE_DIR}/man/qdxtool.1)
# Installed compressed, as Debian keeps manual pages (man reads them so), without a time stamp in the gzip
# header so that two builds give the same bytes.
set(QDX_MAN_PAGES_GZ "")
foreach(page ${QDX_MAN_PAGES})
  get_filename_component(page_name ${page} NAME)
  set(page_gz ${CMAKE_BINARY_DIR}/man/${page_name}.gz)
  add_custom_command(OUTPUT ${page_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${page} ${page_gz}
    DEPENDS ${page}
    VERBATIM)
  list(APPEND QDX_MAN_PAGES_GZ ${page_gz})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${QDX_MAN_PAGES_GZ})
install(FILES ${QDX_MAN_PAGES_GZ} DESTINATION share/man/man1)

if(QDX_TESTS)
  add_test(NAME man_pages.render COMMAND sh ${CMAKE_SOURCE_DIR}/man/check_pages.sh ${QDX_MAN_PAGES})
  set_tests_properties(man_pages.render PROPERTIES LABELS unit SKIP_RETURN_CODE 77)
endif()

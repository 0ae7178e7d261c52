# What `cmake --install` puts beside the programs (bin/), the help file (share/qdx71r/) and the manual pages
# (share/man/man1/): the shell completions, the desktop entry and the package documentation; and the
# Debian package of all of it, made by `cpack -G DEB` in the build folder as qdx71r_VERSION_ARCH.deb.

set(QDX_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)

# bash-completion loads a command's completion from a file named after the command.
install(FILES ${QDX_PACKAGING}/completion/qdxtool ${QDX_PACKAGING}/completion/radiosim
              ${QDX_PACKAGING}/completion/qdx71r
        DESTINATION share/bash-completion/completions)
install(FILES ${QDX_PACKAGING}/completion/qdx71r DESTINATION share/bash-completion/completions RENAME qdxprn)

# The main program in a terminal, from the desktop's menu.
install(FILES ${QDX_PACKAGING}/qdx71r.desktop DESTINATION share/applications)

# The copyright file (Debian's machine-readable format), the changelog (Debian's form, compressed as Debian
# keeps it, without a time stamp so that two builds give the same bytes) and the README.
set(QDX_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${QDX_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${QDX_PACKAGING}/changelog ${QDX_CHANGELOG_GZ}
  DEPENDS ${QDX_PACKAGING}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${QDX_CHANGELOG_GZ})
install(FILES ${QDX_PACKAGING}/copyright ${QDX_CHANGELOG_GZ} ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION share/doc/qdx71r)

# ---- the Debian package -----------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qdx71r)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "QDX-71R developers <qdx71r@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programming software for HX-310, HX-320 and HX-210 two-way radios")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"A dealer's programming tool for the HX-310 (800 MHz), HX-320 (900 MHz) and
HX-210 (400 MHz) two-way radios on LTR trunked and conventional systems: a
full-screen 80 x 25 text-mode program that edits the radio's memory image
screen by screen, keeps it in data files, reads and writes the radio over a
serial programming cable, prints the edit data, and runs the radio's test and
tuning modes.

The package holds the main program qdx71r, its companion qdxprn, the radio
simulator radiosim for demonstrations and cable checks, and qdxtool for
scripting (new, info, check, report, read, write and clone).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)          # qdx71r_3.02_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)           # Depends from the libraries the programs link (dpkg-shlibdeps)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

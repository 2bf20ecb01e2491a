# Installs the program as a desktop program and packs it as a Debian package:
#   cmake --build build --target package  ->  build/relvane_<version>_amd64.deb
# /usr/bin/relvane, a .desktop entry, the SVG icon and a man page made from --help.

include(GNUInstallDirs)

set(RELVANE_MAN_PAGE ${CMAKE_BINARY_DIR}/relvane.1.gz)
add_custom_command(OUTPUT ${RELVANE_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:relvane> -DOUTPUT=${RELVANE_MAN_PAGE}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  DEPENDS relvane ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Writing the man page from relvane --help"
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${RELVANE_MAN_PAGE})

install(TARGETS relvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/relvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/pictures/relvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${RELVANE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME relvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Relvane")
set(CPACK_PACKAGE_CONTACT "Relvane developers <relvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Schema design for Firebird databases")
set(CPACK_PACKAGE_DESCRIPTION "A desktop schema-design tool for Firebird databases: a model repository
with versions (gbak), entity-relationship diagrams whose references become
foreign keys, table design dialogs that generate DDL, a change protocol with
an undo statement for every change, a schema compare with checked migrations
and a data dictionary.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # relvane_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON) # the libraries it links: Qt, QScintilla, fbclient, graphviz
# What it starts or loads without linking it: gbak and isql-fb, the embedded engine for
# local databases, the SVG picture plugins of its icons, the fonts of its diagrams.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "firebird3.0-utils, firebird3.0-server-core, libqt6svg6, fonts-liberation2")
# A local server is one way to reach databases, not the only one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-server")
set(CPACK_STRIP_FILES ON)
include(CPack)

# Installation and the Debian package (cpack -G DEB in the build folder).
include(GNUInstallDirs)

set(_bin raspedit-cli)
if(TARGET raspedit)
  list(APPEND _bin raspedit)
endif()
if(TARGET raspedit-server)
  list(APPEND _bin raspedit-server)
endif()
install(TARGETS ${_bin} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET raspedit)
  set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
  install(FILES ${_pkg}/raspedit.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${_pkg}/raspedit.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${_pkg}/raspedit.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The description the settings page links to, with its pictures.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/raspedit)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/raspedit
          FILES_MATCHING PATTERN "*.png")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME raspedit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "raspedit developers <raspedit@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "School timetable editor")
set(CPACK_PACKAGE_DESCRIPTION "Keeps a school's teachers, classes, rooms and load, the weekly grid\nand the timetable of every day; raspedit-cli works on the same files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# Shared libraries are found by dpkg-shlibdeps; the SQLite driver is a Qt
# plugin loaded at run time, the window's font comes from Carlito and Qt's own
# texts (context menus, the file dialog) are translated by qt6-translations-l10n.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, fonts-crosextra-carlito, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)

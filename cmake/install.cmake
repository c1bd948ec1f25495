# Installing and packaging: the programs with their manual pages, the copyright file, the desktop
# entry, the icons in the hicolor theme and the AppStream metadata; `cpack -G DEB` wraps the same tree into a Debian package.
include(GNUInstallDirs)

install(TARGETS callerid-test callerid-decode callerid-devices callerid-history
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES resources/desktop/callerid-test.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/io.github.calleridtest.callerid_test.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/man/callerid-test.1 resources/man/callerid-decode.1
        resources/man/callerid-devices.1 resources/man/callerid-history.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES resources/package/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY resources/src/hicolor/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "*.png")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME callerid-test)
set(CPACK_PACKAGE_VENDOR "Caller ID Test maintainers")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://callerid-test.invalid/")
set(CPACK_PACKAGE_CONTACT "Caller ID Test maintainers <maintainers@callerid-test.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "test and watch a USB caller-ID device on two or four telephone lines")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Every identified call appears in a grid with a short tone and a tray notice; the window\n\
shows whether the device is connected, its model and serial number, a signal meter per line\n\
and the latest error messages. The user interface is in Turkish.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_STRIP_FILES ON)
# The libraries come from dpkg-shlibdeps. Liberation is what "Arial" and "Arial Narrow" resolve to;
# with it alone, fontconfig's sans-serif (Qt's default font: balloons, menus, message boxes) falls
# to Liberation Mono, so DejaVu Sans comes along as the default face.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qt6-translations-l10n holds Qt's own texts in Turkish.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core, qt6-translations-l10n")
include(CPack)

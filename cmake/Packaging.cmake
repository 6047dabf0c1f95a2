# Installation and the Debian package.
#
# The programs live in lib/wartungskonsole/ together with their default settings files, because the
# program looks for its settings in the working folder and then beside its executable. bin/ holds a
# launcher for the desktop program (it gives every user a settings folder of their own) and a link to
# the command-line tool.

include(GNUInstallDirs)

set(WK_PROGRAM_DIR lib/wartungskonsole)
set(WK_PROGRAM_FOLDER ${CMAKE_INSTALL_PREFIX}/${WK_PROGRAM_DIR})

# The desktop program exists only where the Qt programs are built.
if(TARGET wartungskonsole)
    install(TARGETS wartungskonsole RUNTIME DESTINATION ${WK_PROGRAM_DIR})
endif()
install(TARGETS wartung RUNTIME DESTINATION ${WK_PROGRAM_DIR})
install(FILES resources/Setting.Ini resources/wartungskonsole.ini DESTINATION ${WK_PROGRAM_DIR})

set(PROGRAM_FOLDER ${WK_PROGRAM_FOLDER})
set(PROGRAM wartungskonsole)
configure_file(resources/wartungskonsole-launcher.sh ${CMAKE_BINARY_DIR}/install/wartungskonsole @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/wartungskonsole DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${WK_PROGRAM_DIR}/wartung
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/wartung\" SYMBOLIC)")

install(FILES resources/wartungskonsole.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/wartungskonsole.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/wartungskonsole.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES cli/wartung.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Scheduled backups and the daily look at the server log: systemd units that stay off after
# installation, and the one environment file they read (a conffile of the package). The
# maintainer scripts set up /etc/wartungskonsole/ once and never switch a timer on.
install(FILES resources/systemd/wartung-sicherung.service resources/systemd/wartung-sicherung.timer
              resources/systemd/wartung-logpruefung.service
              resources/systemd/wartung-logpruefung.timer
        DESTINATION lib/systemd/system)
install(FILES resources/systemd/wartungskonsole.default DESTINATION /etc/default
        RENAME wartungskonsole)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wartungskonsole)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Wartungskonsole <wartungskonsole@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wartungskonsole für Firebird- und InterBase-Server")
set(CPACK_PACKAGE_DESCRIPTION
    "Prüft, sichert, stellt wieder her, baut neu auf und repariert Firebird-Datenbanken;\nzeigt und verdichtet die Logdatei des Servers.")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/resources/debian/conffiles ${CMAKE_SOURCE_DIR}/resources/debian/postinst
    ${CMAKE_SOURCE_DIR}/resources/debian/prerm ${CMAKE_SOURCE_DIR}/resources/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# Installation and the Debian package.
#
# The programs live in lib/wartungskonsole/ together with their default settings files, because the
# program looks for its settings in the working folder and then beside its executable. bin/ holds a
# launcher for the desktop program (it gives every user a settings folder of their own) and a link to
# the command-line tool. Nothing installed names the build's prefix: the launcher finds the program
# folder from its own place, and the menu entry is written with the prefix of the installation
# itself (CPack's /usr for the package).

include(GNUInstallDirs)

set(WK_PROGRAM_DIR lib/wartungskonsole)

# The desktop program exists only where the Qt programs are built.
if(TARGET wartungskonsole)
    install(TARGETS wartungskonsole RUNTIME DESTINATION ${WK_PROGRAM_DIR})
endif()
install(TARGETS wartung RUNTIME DESTINATION ${WK_PROGRAM_DIR})
install(FILES resources/Setting.Ini resources/wartungskonsole.ini DESTINATION ${WK_PROGRAM_DIR})

file(RELATIVE_PATH PROGRAM_FOLDER_FROM_LAUNCHER /${CMAKE_INSTALL_BINDIR} /${WK_PROGRAM_DIR})
set(PROGRAM wartungskonsole)
configure_file(resources/wartungskonsole-launcher.sh ${CMAKE_BINARY_DIR}/install/wartungskonsole @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/install/wartungskonsole DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${WK_PROGRAM_DIR}/wartung
         \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/wartung\" SYMBOLIC)")

install(CODE "
    set(LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/wartungskonsole\")
    configure_file(\"${CMAKE_SOURCE_DIR}/resources/wartungskonsole.desktop\"
                   \"${CMAKE_BINARY_DIR}/install/wartungskonsole.desktop\" @ONLY)
    file(INSTALL \"${CMAKE_BINARY_DIR}/install/wartungskonsole.desktop\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")")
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
              resources/systemd/wartung-zustand.service resources/systemd/wartung-zustand.timer
        DESTINATION lib/systemd/system)
# Alert rules for Prometheus on the metrics the units write (README: how to load them).
install(FILES resources/prometheus/wartung.rules.yml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/wartungskonsole/prometheus)
# A drop-in for Debian's Firebird unit that starts the server with its standard input, output and
# error on /dev/null; installed ready to copy, never activated (README: how and why).
install(FILES resources/systemd/firebird3.0.service.d/wartungskonsole-stdio.conf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/wartungskonsole/firebird3.0.service.d)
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
# What the programs load at run time, beyond what the linker sees: the Firebird client library, the
# SVG plugins that draw the toolbar's pictures, and Qt's German texts for its buttons and dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2, libqt6svg6, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/resources/debian/conffiles ${CMAKE_SOURCE_DIR}/resources/debian/postinst
    ${CMAKE_SOURCE_DIR}/resources/debian/prerm ${CMAKE_SOURCE_DIR}/resources/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs without their debugging information (about a thirtieth of the size).
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

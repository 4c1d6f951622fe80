# The Debian package: `cpack -G DEB` in the build folder makes zulan_<version>_<arch>.deb.
# Everything it holds is installed by the build's install rules; this file adds the
# manual pages, the systemd units, the Debian documents and the maintainer scripts,
# and sets the package's fields. Its version is the project's.
include(GNUInstallDirs)

set(ZULAN_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(ZULAN_PACKAGE_NAME zulan)
# The system timer's service runs as this user, at home in its working folder.
set(ZULAN_SERVICE_USER zulan)
set(ZULAN_SERVICE_HOME /var/lib/zulan)

# Manual pages: scdoc sources, English under man1 and Russian under ru/man1.
find_program(ZULAN_SCDOC scdoc)
if(ZULAN_SCDOC)
    set(ZULAN_MAN_PAGES)
    foreach(lang IN ITEMS en ru)
        foreach(page IN ITEMS zulan-stat zulan-collect)
            set(source ${ZULAN_PACKAGING_DIR}/man/${lang}/${page}.1.scd)
            set(page_dir ${PROJECT_BINARY_DIR}/man/${lang}/man1)
            add_custom_command(
                OUTPUT ${page_dir}/${page}.1 ${page_dir}/${page}.1.gz
                COMMAND ${CMAKE_COMMAND} -E make_directory ${page_dir}
                COMMAND ${ZULAN_SCDOC} < ${source} > ${page_dir}/${page}.1
                COMMAND gzip -9nfk ${page_dir}/${page}.1
                DEPENDS ${source}
                COMMENT "Manual page ${lang}/${page}.1"
                VERBATIM)
            list(APPEND ZULAN_MAN_PAGES ${page_dir}/${page}.1.gz)
            if(lang STREQUAL "en")
                set(man_dest ${CMAKE_INSTALL_MANDIR}/man1)
            else()
                set(man_dest ${CMAKE_INSTALL_MANDIR}/${lang}/man1)
            endif()
            install(FILES ${page_dir}/${page}.1.gz DESTINATION ${man_dest})
        endforeach()
    endforeach()
    add_custom_target(zulan_man ALL DEPENDS ${ZULAN_MAN_PAGES})
else()
    message(STATUS "scdoc not found: no manual pages, and no package (scripts/install-deps --tests installs it)")
    return()
endif()

# systemd units: the system timer (disabled until the administrator enables it) and its
# service, and the same pair for a user's own manager. They call the packaged program.
set(ZULAN_UNIT_COLLECT /usr/${CMAKE_INSTALL_BINDIR}/zulan-collect)
foreach(scope IN ITEMS system user)
    foreach(unit IN ITEMS zulan-collect.service zulan-collect.timer)
        configure_file(${ZULAN_PACKAGING_DIR}/systemd/${scope}/${unit}.in
                       ${PROJECT_BINARY_DIR}/systemd/${scope}/${unit} @ONLY)
        install(FILES ${PROJECT_BINARY_DIR}/systemd/${scope}/${unit}
                DESTINATION lib/systemd/${scope})
    endforeach()
endforeach()

# Debian's documents: copyright, and a changelog in Debian's form for this version.
string(TIMESTAMP ZULAN_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ZULAN_PACKAGE_MAINTAINER "ZULAN tool developers <zulan-tool@example.org>")
configure_file(${ZULAN_PACKAGING_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian-doc/changelog @ONLY)
add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/debian-doc/changelog.gz
    # -k: the changelog stays, or the next build would miss what it depends on.
    COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/debian-doc/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/debian-doc/changelog
    VERBATIM)
add_custom_target(zulan_package_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/debian-doc/changelog.gz)
install(FILES ${ZULAN_PACKAGING_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian-doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ZULAN_PACKAGE_NAME})

# Maintainer scripts and triggers, filled with the user and folder names above.
set(ZULAN_CONTROL_EXTRA)
foreach(script IN ITEMS postinst prerm postrm triggers)
    configure_file(${ZULAN_PACKAGING_DIR}/debian/${script}.in ${PROJECT_BINARY_DIR}/debian-control/${script} @ONLY)
    list(APPEND ZULAN_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian-control/${script})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${ZULAN_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZULAN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service tool for the ZULAN heating controller")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "zulan-stat reads the statistics archive and the settings of a ZULAN
two-circuit heating controller over a serial line or a dial-up modem,
shows the archive as a table and a plot, exports it to a spreadsheet, and
edits and writes the controller's settings.
.
zulan-collect reads controllers without windows, for scripts and for the
systemd timer this package installs (disabled until enabled), which keeps
the history of a fleet of sites current.")
# Computed from the binaries, plus what the program loads or calls at run time:
# the Qt Sql drivers of the history, Qt's own translations, xdg-open for the
# exports, and adduser for the service user.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, xdg-utils, libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libreoffice-calc)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS postgresql)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${ZULAN_CONTROL_EXTRA})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

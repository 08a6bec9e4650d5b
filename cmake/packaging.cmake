# What installs beside the two programs, and the Debian package (`make deb`,
# which configures with the prefix /usr and the games directory for the
# programs): manual pages compressed as Debian wants them, the licence, a
# desktop entry with an icon drawn by the replay tool, and AppStream metadata.
# The reverse-DNS name of the desktop entry, icon and AppStream component, and
# the maintainer's address: placeholders until the project has a domain.
set(GYRO_APP_ID org.example.gyroglyphicon CACHE STRING "AppStream id of the program")
option(GYRO_DEBIAN_FILES "Install Debian's copyright file, changelog and lintian overrides" OFF)
set(GYRO_DEB_RELEASE 1 CACHE STRING "Debian revision of the package")
set(GYRO_DEB_MAINTAINER "The GYROGLYPHICON developers <gyroglyphicon@example.org>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")
set(GYRO_DEB_VERSION ${PROJECT_VERSION}-${GYRO_DEB_RELEASE})
set(GYRO_PACKAGING_DIR ${PROJECT_BINARY_DIR}/packaging)

# Manual pages: gzip -n, so that the same sources give the same bytes.
file(GLOB GYRO_MANUAL_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.6)
set(GYRO_COMPRESSED_PAGES)
foreach(page ${GYRO_MANUAL_PAGES})
  get_filename_component(name ${page} NAME)
  set(compressed ${GYRO_PACKAGING_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${GYRO_PACKAGING_DIR}/man/${name}
    COMMAND gzip -9nf ${GYRO_PACKAGING_DIR}/man/${name}
    DEPENDS ${page} VERBATIM)
  list(APPEND GYRO_COMPRESSED_PAGES ${compressed})
endforeach()
add_custom_target(gyro_manual_pages ALL DEPENDS ${GYRO_COMPRESSED_PAGES})
install(FILES ${GYRO_COMPRESSED_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The icon: one fixed summary line drawn by the replay tool at scale 2, cut to
# a square around the figure. The line was chosen for its ring of loops, which
# stays inside 256 pixels of the surface.
set(GYRO_ICON_LINE "3 y 11 2 2 3 7 25 45 0")
set(GYRO_ICON_PASSES 100000)
set(GYRO_ICON_SIZE 512)
find_package(PNG REQUIRED)
add_executable(square_icon packaging/square_icon.cpp)
target_link_libraries(square_icon PRIVATE PNG::PNG)
set(GYRO_ICON ${GYRO_PACKAGING_DIR}/${GYRO_APP_ID}.png)
add_custom_command(OUTPUT ${GYRO_ICON}
  COMMAND gyroglyphicon-render --quiet --passes ${GYRO_ICON_PASSES} --scale 2
          -o ${GYRO_PACKAGING_DIR}/icon-picture.png -- ${GYRO_ICON_LINE}
  COMMAND square_icon ${GYRO_PACKAGING_DIR}/icon-picture.png ${GYRO_ICON} ${GYRO_ICON_SIZE}
  DEPENDS gyroglyphicon-render square_icon
  COMMENT "Drawing the icon: ${GYRO_ICON_LINE}" VERBATIM)
add_custom_target(gyro_icon ALL DEPENDS ${GYRO_ICON})
install(FILES ${GYRO_ICON}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${GYRO_ICON_SIZE}x${GYRO_ICON_SIZE}/apps)

# The web page, when this build was given one (`make web` makes it): the
# replay tool's --gallery copies it beside its index.
if(GYRO_WEB_PAGE)
  install(FILES ${GYRO_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/gyroglyphicon OPTIONAL)
endif()

# The desktop entry starts the program in a terminal: its dialogue is text.
set(GYRO_DESKTOP_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/gyroglyphicon)
configure_file(packaging/gyroglyphicon.desktop.in ${GYRO_PACKAGING_DIR}/${GYRO_APP_ID}.desktop @ONLY)
configure_file(packaging/gyroglyphicon.metainfo.xml.in
               ${GYRO_PACKAGING_DIR}/${GYRO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${GYRO_PACKAGING_DIR}/${GYRO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GYRO_PACKAGING_DIR}/${GYRO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The licence, and Debian's copyright file (the same text in its
# machine-readable form) and changelog.
file(READ LICENSE GYRO_LICENSE_TEXT)
# The licence's terms, without its title and copyright line, indented as a
# paragraph of the copyright file.
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" GYRO_LICENSE_PARAGRAPH "${GYRO_LICENSE_TEXT}")
string(STRIP "${GYRO_LICENSE_PARAGRAPH}" GYRO_LICENSE_PARAGRAPH)
string(REGEX REPLACE "\n\n" "\n.\n" GYRO_LICENSE_PARAGRAPH "${GYRO_LICENSE_PARAGRAPH}")
string(REPLACE "\n" "\n " GYRO_LICENSE_PARAGRAPH " ${GYRO_LICENSE_PARAGRAPH}")
configure_file(packaging/copyright.in ${GYRO_PACKAGING_DIR}/copyright @ONLY)
configure_file(packaging/changelog.Debian.in ${GYRO_PACKAGING_DIR}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${GYRO_PACKAGING_DIR}/changelog.Debian.gz
  COMMAND gzip -9nkf ${GYRO_PACKAGING_DIR}/changelog.Debian
  DEPENDS ${GYRO_PACKAGING_DIR}/changelog.Debian VERBATIM)
add_custom_target(gyro_changelog ALL DEPENDS ${GYRO_PACKAGING_DIR}/changelog.Debian.gz)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(GYRO_DEBIAN_FILES)
  install(FILES ${GYRO_PACKAGING_DIR}/copyright ${GYRO_PACKAGING_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME gyroglyphicon)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gyroglyphicon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${GYRO_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive pattern generator of rotating arm chains")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"GYROGLYPHICON asks a few questions in a terminal, then draws a chain of
rotating arms in a 640x480, 16-colour window, one pixel at a time, until Esc,
and prints one summary line that records the picture.
.
gyroglyphicon-render draws the picture of such a line again, the same on any
machine, as a PNG or an animated GIF, or live in the window.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GYRO_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GYRO_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# Only the directories the package owns, with the modes Debian expects.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# `make install`, and the package built by `make deb`, each in a tree of its
# own; the package checked, unpacked, and both programs run from it. Once: a sanitized build would build the
# same package again.
if(GYRO_TESTS AND NOT GYRO_SANITIZE)
  set(GYRO_PACKAGE_TEST_DIR ${PROJECT_BINARY_DIR}/package-test)
  add_test(NAME package.build_deb
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/build_deb.sh ${PROJECT_SOURCE_DIR}
                   ${GYRO_PACKAGE_TEST_DIR})
  set_tests_properties(package.build_deb PROPERTIES TIMEOUT 900 LABELS package FIXTURES_SETUP deb)
  add_test(NAME package.run_unpacked
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/run_unpacked.sh ${GYRO_PACKAGE_TEST_DIR})
  add_test(NAME package.make_install
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packaging/make_install.sh ${PROJECT_SOURCE_DIR}
                   ${PROJECT_BINARY_DIR}/install-test)
  set_tests_properties(package.make_install PROPERTIES TIMEOUT 900 LABELS package)
  # Like the end-to-end tests, it starts its own X server and terminal.
  set_tests_properties(package.run_unpacked PROPERTIES
                       TIMEOUT 180 LABELS "package;e2e" RESOURCE_LOCK e2e FIXTURES_REQUIRED deb)
endif()

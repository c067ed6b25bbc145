# Who the program is to package managers and software centres, and the Debian
# package: `cpack -G DEB` in a build directory makes tavorin_VERSION_ARCH.deb
# from what `cmake --install` puts in place, laid out for Debian by
# cmake/DebianLayout.cmake.

# The AppStream id; the desktop entry and the metainfo are named after it.
set(TAVORIN_APP_ID io.github.tavorin.tavorin)
# This version's release date, for the metainfo and the Debian changelog.
set(TAVORIN_RELEASE_DATE 2026-12-25)
set(TAVORIN_MAINTAINER "Tavorin maintainers <maintainers@users.noreply.c-seed-c40a2459.example>")
# Where the README's pictures are served from, for the metainfo's screenshots.
set(TAVORIN_PICTURES_URL https://raw.githubusercontent.com/tavorin/tavorin/main/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavorin)
set(CPACK_PACKAGE_VENDOR "The Tavorin developers")
set(CPACK_PACKAGE_CONTACT "${TAVORIN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "1990s PC graphics demonstration of shaded ellipses")
# Lines as the control file shows them (CPack does not wrap), an empty line
# between paragraphs.
set(CPACK_PACKAGE_DESCRIPTION
    [[Tavorin is a faithful port of a graphics demonstration written for the PCs
of the early 1990s, with the machine it ran on (VGA, BIOS, DOS, timer and
speaker) rebuilt in software. It animates 100 shaded ellipses that drift,
bounce and pulse in the 320 x 200, 256-colour mode; any key switches the
drawing style.

It shows in a window, in a terminal (kitty or sixel images, or half-block
cells) or headless, and records GIF and video files (the latter through
ffmpeg), PNG shots and the PC speaker as a WAV file.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Video recording runs ffmpeg when asked; nothing else needs it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# What the layout script needs, passed through CPackConfig.cmake (which
# carries CPACK_ variables only).
configure_file(${PROJECT_SOURCE_DIR}/data/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
set(CPACK_TAVORIN_COPYRIGHT ${PROJECT_BINARY_DIR}/debian/copyright)
set(CPACK_TAVORIN_RELEASE_DATE ${TAVORIN_RELEASE_DATE})
set(CPACK_TAVORIN_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_TAVORIN_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_TAVORIN_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianLayout.cmake)

include(CPack)

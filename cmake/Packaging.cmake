# Debian packages, built by scripts/package.sh with `cpack -G DEB`. Two packages: trawlix-cli
# (the command-line program, which needs libcurl alone, for servers without a display) and
# trawlix (the desktop program with its data, module, desktop entry, icons and manual), which
# recommends trawlix-cli. Their dependencies come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME trawlix)
set(CPACK_PACKAGE_VENDOR "The Trawlix developers")
set(CPACK_PACKAGE_CONTACT "Trawlix developers <dev@trawlix.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://trawlix.org/")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL cli desktop)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Trawlix developers <dev@trawlix.org>")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME trawlix-cli)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME trawlix)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS trawlix-cli)
# The toolkit's platform plugins come only as a recommendation of its libraries; without them
# the program cannot open a window. The libraries' own dependencies come from dpkg-shlibdeps.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS qt6-qpa-plugins)
# After the install into the staging folder: the binaries lose the sections that only say
# which compiler made them, as Debian's own packages do.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPackagedBinaries.cmake)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION web)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION web)
set(trawlix_about "Trawlix copies web sites to the local disk over HTTP, HTTPS and FTP with up to\n\
sixteen download workers, within a chosen area, kinds of files and depth, and\n\
brings a saved copy up to date with If-Modified-Since.\n.\n")
set(CPACK_DEBIAN_CLI_DESCRIPTION "website copier, command-line program\n${trawlix_about}\
This package holds trawlix-cli, which runs without a display.")
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "website copier, desktop program\n${trawlix_about}\
This package holds the desktop program: a window per site with the tree of its\n\
addresses, the progress of each worker and the stored pages.")
include(CPack)

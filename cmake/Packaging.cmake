# cpack -G DEB: one package with the programs, the library, its header and its Python module,
# its dependencies read from the shared libraries actually linked.
# cpack --config CPackSourceConfig.cmake: the source archive. In a build for Windows, cpack
# makes a ZIP archive instead.
set(CPACK_PACKAGE_NAME tesmadil)
set(CPACK_PACKAGE_VENDOR "Pellumo")
set(CPACK_PACKAGE_CONTACT "Tesmadil maintainers <tesmadil@pellumo.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chinese text between simplified and traditional characters")
set(CPACK_PACKAGE_DESCRIPTION "Tesmadil converts Chinese text between simplified characters
and traditional characters with a built-in table of 2,553 character pairs: a window
(tesmadil), a command-line converter (tesmadil-convert), a C++ library (libtesmadil)
and a Python module (tesmadil).")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
if(WIN32)
    # cpack -G ZIP: the converter, the library and its header, to unpack anywhere.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "tesmadil-${PROJECT_VERSION}-windows-x64")
endif()
# The Debian package installs under /usr, its generator's own prefix; no prefix is set here, as
# the source archive would take it too and unpack into tesmadil-VERSION/usr/.

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")

set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "tesmadil-${PROJECT_VERSION}")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/" "~$")
include(CPack)

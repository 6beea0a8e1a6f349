# cpack: in a build for Windows, the ZIP to unpack anywhere; elsewhere a plain archive of what
# `cmake --install` installs (the Debian packages come from debian/ instead).
# cpack --config CPackSourceConfig.cmake: the source archive.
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
    # The converter, the library and its header, to unpack anywhere.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "tesmadil-${PROJECT_VERSION}-windows-x64")
else()
    set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "tesmadil-${PROJECT_VERSION}")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/" "~$")
include(CPack)

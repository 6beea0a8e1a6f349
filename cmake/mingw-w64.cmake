# Cross-builds the engine, the library and the converter for 64-bit Windows with Debian's
# MinGW-w64 (g++-mingw-w64-x86-64-posix). The programs are linked statically, so that an .exe
# runs on its own; tests run under Wine when it is installed.
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESMADIL_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix flavour: its C++ library has std::thread.
set(CMAKE_C_COMPILER ${TESMADIL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESMADIL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TESMADIL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TESMADIL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No MinGW runtime DLLs beside the programs: everything is linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(TESMADIL_WINE NAMES wine NO_CMAKE_FIND_ROOT_PATH)
if(TESMADIL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TESMADIL_WINE})
endif()

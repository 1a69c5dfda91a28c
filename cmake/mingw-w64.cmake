# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, for std::thread). The libraries built by scripts/build-windows live in
# STONEWICK_MINGW_PREFIX (a cache outside the repository).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT STONEWICK_MINGW_PREFIX AND DEFINED ENV{STONEWICK_MINGW_PREFIX})
  set(STONEWICK_MINGW_PREFIX $ENV{STONEWICK_MINGW_PREFIX})
endif()
set(STONEWICK_MINGW_PREFIX "${STONEWICK_MINGW_PREFIX}" CACHE PATH "Where the cross-built libraries are")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES STONEWICK_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${STONEWICK_MINGW_PREFIX})
set(CMAKE_PREFIX_PATH ${STONEWICK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must only see the cross-built libraries' .pc files.
set(ENV{PKG_CONFIG_LIBDIR} "${STONEWICK_MINGW_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Programs need no DLL of ours: the C and C++ runtimes and winpthreads go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(ZLIB_USE_STATIC_LIBS ON)

# Test discovery and anything else that runs a built program goes through Wine.
find_program(STONEWICK_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(STONEWICK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${STONEWICK_WINE})
endif()

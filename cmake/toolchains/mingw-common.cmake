# What both mingw-w64 toolchains share: libraries and packages come from the target's own
# sysroot only, never from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MARLIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the target's .pc files (none are installed for mingw unless a package
# brings them), so it cannot hand a Linux library to a Windows link.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${MARLIN_MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} /)

# Programs built for Windows run under wine when the build runs them (tests, discovery).
find_program(MARLIN_WINE wine)
if(MARLIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MARLIN_WINE})
endif()

# The modules link zlib statically, so no zlib1.dll has to travel with them.
set(ZLIB_USE_STATIC_LIBS ON)

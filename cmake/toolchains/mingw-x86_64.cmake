# Cross-compiling for Windows with Debian's mingw-w64 (x86_64, posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MARLIN_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${MARLIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARLIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MARLIN_MINGW_TRIPLE}-windres)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# libdeflate, where the build machine has it (Debian's libdeflate-dev; the Windows builds go
# without): the target marlin_libdeflate links it and defines MARLIN_HAVE_LIBDEFLATE=1 for the
# sources that use it; without libdeflate the target holds nothing and they use zlib alone.
# The PRC reader and the export benchmark include this; it is looked for once.
include_guard(GLOBAL)
add_library(marlin_libdeflate INTERFACE)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(LIBDEFLATE QUIET IMPORTED_TARGET GLOBAL libdeflate)
endif()
if(LIBDEFLATE_FOUND)
  target_link_libraries(marlin_libdeflate INTERFACE PkgConfig::LIBDEFLATE)
  target_compile_definitions(marlin_libdeflate INTERFACE MARLIN_HAVE_LIBDEFLATE=1)
else()
  message(STATUS "libdeflate not found: PRC sections are inflated with zlib only")
endif()

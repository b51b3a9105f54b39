# The Windows build's workbooks: libxlsxwriter built from Debian's source
# package with the same cross compiler, and linked statically with mingw's
# zlib (Debian's libz-mingw-w64-dev), so that labdesk-records.exe still needs
# no DLL beside it. cmake/fetch-xlsxwriter-source puts the source in
# third_party/; without it, or without that zlib, the Windows build writes
# CSV only. Defines the target labdesk_xlsxwriter when it can.
file(GLOB LABDESK_XLSXWRITER_TARBALLS
     ${PROJECT_SOURCE_DIR}/third_party/libxlsxwriter_*.orig.tar.gz)
list(SORT LABDESK_XLSXWRITER_TARBALLS)
list(POP_BACK LABDESK_XLSXWRITER_TARBALLS LABDESK_XLSXWRITER_NEWEST)
set(LABDESK_XLSXWRITER_SOURCE "${LABDESK_XLSXWRITER_NEWEST}"
    CACHE FILEPATH "libxlsxwriter's source, as Debian's orig tarball, for the Windows build")
find_library(LABDESK_MINGW_ZLIB NAMES libz.a)
find_path(LABDESK_MINGW_ZLIB_INCLUDE zlib.h)
if(LABDESK_XLSXWRITER_SOURCE AND EXISTS "${LABDESK_XLSXWRITER_SOURCE}" AND LABDESK_MINGW_ZLIB
   AND LABDESK_MINGW_ZLIB_INCLUDE)
  include(ExternalProject)
  set(prefix ${CMAKE_BINARY_DIR}/xlsxwriter)
  ExternalProject_Add(xlsxwriter_windows
    URL ${LABDESK_XLSXWRITER_SOURCE}
    PREFIX ${CMAKE_BINARY_DIR}/xlsxwriter-build
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
               -DCMAKE_BUILD_TYPE=Release
               -DCMAKE_INSTALL_PREFIX=${prefix}
               -DCMAKE_INSTALL_LIBDIR=lib
               -DBUILD_SHARED_LIBS=OFF
               # numbers in the XML whatever the locale
               -DUSE_DTOA_LIBRARY=ON
               -DZLIB_LIBRARY=${LABDESK_MINGW_ZLIB}
               -DZLIB_INCLUDE_DIR=${LABDESK_MINGW_ZLIB_INCLUDE}
    BUILD_BYPRODUCTS ${prefix}/lib/libxlsxwriter.a)
  file(MAKE_DIRECTORY ${prefix}/include)
  add_library(labdesk_xlsxwriter STATIC IMPORTED)
  set_target_properties(labdesk_xlsxwriter PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/libxlsxwriter.a
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_LINK_LIBRARIES ${LABDESK_MINGW_ZLIB})
  add_dependencies(labdesk_xlsxwriter xlsxwriter_windows)
endif()

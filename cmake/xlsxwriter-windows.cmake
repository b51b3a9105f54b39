# The Windows build's workbooks: libxlsxwriter built from Debian's source
# package with the same cross compiler, and linked statically with mingw's
# zlib (Debian's libz-mingw-w64-dev), so that labdesk-records.exe still needs
# no DLL beside it. The source is the tarball given as
# -DLABDESK_XLSXWRITER_SOURCE=FILE, or else the one that
# cmake/fetch-xlsxwriter-source puts in third_party/; without it, or without
# that zlib, the Windows build writes CSV only. Defines the target
# labdesk_xlsxwriter when it can.
#
# One version, named here with the SHA-256 of its orig tarball (the one in
# the .dsc of Debian 12's source package): the tarball is checked at each
# configure, and again before it is unpacked.
set(LABDESK_XLSXWRITER_DEBIAN_VERSION 1.1.4-2)
set(LABDESK_XLSXWRITER_SHA256 b379eb35fdd9c653ebe72485b9c992f612c7ea66f732784457997d6e782f619b)
string(REGEX REPLACE "-[^-]*$" "" upstream "${LABDESK_XLSXWRITER_DEBIAN_VERSION}")
set(LABDESK_XLSXWRITER_SOURCE "" CACHE FILEPATH
    "libxlsxwriter_${upstream}.orig.tar.gz, the source of the Windows build's --xlsx (default: third_party/'s)")
set(third_party_tarball ${PROJECT_SOURCE_DIR}/third_party/libxlsxwriter_${upstream}.orig.tar.gz)
set(xlsxwriter_tarball "")
if(LABDESK_XLSXWRITER_SOURCE AND NOT LABDESK_XLSXWRITER_SOURCE STREQUAL third_party_tarball)
  # A tarball asked for by name: one that is not the one pinned stops the build.
  get_filename_component(given "${LABDESK_XLSXWRITER_SOURCE}" ABSOLUTE)
  if(NOT EXISTS "${given}" OR IS_DIRECTORY "${given}")
    message(FATAL_ERROR "LABDESK_XLSXWRITER_SOURCE: ${given} is no file")
  endif()
  file(SHA256 "${given}" sha256)
  if(NOT sha256 STREQUAL LABDESK_XLSXWRITER_SHA256)
    message(FATAL_ERROR "LABDESK_XLSXWRITER_SOURCE: ${given} is not the libxlsxwriter "
            "${LABDESK_XLSXWRITER_DEBIAN_VERSION} source pinned (its SHA-256 is ${sha256}, "
            "the pinned one's ${LABDESK_XLSXWRITER_SHA256})")
  endif()
  set(xlsxwriter_tarball "${given}")
elseif(EXISTS ${third_party_tarball})
  # Looked for at every configure: a build folder configured before the
  # fetch finds the source the next time it is configured.
  file(SHA256 ${third_party_tarball} sha256)
  if(sha256 STREQUAL LABDESK_XLSXWRITER_SHA256)
    set(xlsxwriter_tarball ${third_party_tarball})
  else()
    message(WARNING "${third_party_tarball} is not the libxlsxwriter ${LABDESK_XLSXWRITER_DEBIAN_VERSION} "
            "source pinned (SHA-256 ${sha256}): it is not used")
  endif()
endif()
find_library(LABDESK_MINGW_ZLIB NAMES libz.a)
find_path(LABDESK_MINGW_ZLIB_INCLUDE zlib.h)
if(xlsxwriter_tarball AND LABDESK_MINGW_ZLIB AND LABDESK_MINGW_ZLIB_INCLUDE)
  include(ExternalProject)
  set(prefix ${CMAKE_BINARY_DIR}/xlsxwriter)
  ExternalProject_Add(xlsxwriter_windows
    URL ${xlsxwriter_tarball}
    URL_HASH SHA256=${LABDESK_XLSXWRITER_SHA256}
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

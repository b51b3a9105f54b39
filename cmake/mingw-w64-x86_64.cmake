# Cross-compiling labdesk for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64):
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#   cmake --build build-win -j
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LABDESK_MINGW_PREFIX x86_64-w64-mingw32)
# The POSIX threads flavour where Debian has both; the desk uses no threads.
find_program(CMAKE_CXX_COMPILER NAMES ${LABDESK_MINGW_PREFIX}-g++-posix ${LABDESK_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${LABDESK_MINGW_PREFIX}-gcc-posix ${LABDESK_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${LABDESK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LABDESK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

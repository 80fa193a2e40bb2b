# Cross-building for 64-bit Windows with MinGW-w64 (Debian: apt-get install
# mingw-w64), used by the "windows" preset:
#
#   cmake --preset windows && cmake --build --preset windows
#   wine build-windows/pole.exe
#
# Debian ships each MinGW-w64 compiler in two thread models, -win32 and
# -posix.  The program has one thread, and the win32 model needs no
# winpthreads library, so it is the first choice; the plain name (whatever
# the system's alternative points to) is the fallback.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(POLE_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${POLE_MINGW_TRIPLE}-g++-win32 ${POLE_MINGW_TRIPLE}-g++
             REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${POLE_MINGW_TRIPLE}-windres)

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${POLE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

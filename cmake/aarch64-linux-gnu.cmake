# Cross build for AArch64 Linux with Debian's g++-aarch64-linux-gnu.  The
# programs run on this machine under qemu-aarch64 (Debian's qemu-user) with
# the target's libraries from /usr/aarch64-linux-gnu; CTest and the tests'
# helpers go through it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
# No GoogleTest library for the target is installed; Debian's libgtest-dev
# ships the sources, which are built with the project.
set(POLE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")

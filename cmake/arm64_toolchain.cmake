# Toolchain file of the ARM64 cross build (the phones' processor): Debian's
# crossbuild-essential-arm64 compilers, the target's libraries under
# /usr/aarch64-linux-gnu, and the test programs run through qemu-user
# (scripts/test_arm64.sh sets it all up). The libraries without a packaged
# arm64 build here come from cmake/arm64_deps.cmake.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(JB_ARM64 ON)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(JB_ARM64_SYSROOT /usr/aarch64-linux-gnu CACHE PATH "The target's libraries (Debian: libc6-dev-arm64-cross)")

# Programs from the build machine, headers and libraries from the target's
# folder only: a host library must never be linked into a target program.
set(CMAKE_FIND_ROOT_PATH "${JB_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs (and GoogleTest's discovery of their cases) run under qemu.
find_program(JB_QEMU_AARCH64 qemu-aarch64 REQUIRED DOC "qemu-user's ARM64 emulator (Debian: qemu-user)")
set(CMAKE_CROSSCOMPILING_EMULATOR "${JB_QEMU_AARCH64};-L;${JB_ARM64_SYSROOT}")

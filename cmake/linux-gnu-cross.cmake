# The common part of a cross build for a 64-bit Linux CPU with Debian's g++-ARCH-linux-gnu, for
# a toolchain file that sets CMAKE_SYSTEM_PROCESSOR first; the programs run under qemu-user
# (qemu-ARCH -L /usr/ARCH-linux-gnu).
set(CMAKE_SYSTEM_NAME Linux)
set(cross_triple ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_CXX_COMPILER ${cross_triple}-g++)

# Libraries and packages of the target only: the host's Google Test and Benchmark do not fit.
set(CMAKE_FIND_ROOT_PATH /usr/${cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${cross_triple})

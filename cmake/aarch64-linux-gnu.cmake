# Cross-builds for 64-bit ARM with Debian's cross compiler; the libraries come from
# Debian's arm64 packages (multiarch), and the tests run under qemu's user mode.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# qemu 7.2's user mode hangs when threads of a dynamically linked program unwind
# exceptions at the same time; statically linked programs run.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(DEFLATE_LIBRARY /usr/lib/aarch64-linux-gnu/libdeflate.a CACHE FILEPATH "")
set(ZLIB_LIBRARY /usr/lib/aarch64-linux-gnu/libz.a CACHE FILEPATH "")

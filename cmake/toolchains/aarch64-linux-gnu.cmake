# aarch64 Linux, run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LOOPCOST_TRIPLE aarch64-linux-gnu)
set(LOOPCOST_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

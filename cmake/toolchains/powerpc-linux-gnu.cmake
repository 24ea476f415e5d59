# powerpc Linux, run under qemu-ppc.
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(LOOPCOST_TRIPLE powerpc-linux-gnu)
set(LOOPCOST_QEMU qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

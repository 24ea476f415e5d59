# s390x Linux, run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(LOOPCOST_TRIPLE s390x-linux-gnu)
set(LOOPCOST_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

# Shared by the Linux cross toolchains: Debian's cross compiler for
# LOOPCOST_TRIPLE, a static program (no target libraries needed to run it),
# and qemu-user to run it here.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${LOOPCOST_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${LOOPCOST_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LOOPCOST_QEMU})

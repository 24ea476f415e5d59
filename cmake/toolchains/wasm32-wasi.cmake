# WebAssembly (wasm32, WASI preview 1) with Debian's clang 14, wasi-libc and
# libc++ for wasm32, run here under Node's WASI. CMake 3.25 knows no WASI
# platform: the one beside this folder says what it is.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/..)
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# A module is linked whole: try-compile a library, which needs no runner.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Debian lays the target's headers out by architecture, and clang searches
# /usr/include after them: only the target's own, never the host's.
set(CMAKE_CXX_FLAGS_INIT
  "-nostdlibinc -isystem /usr/include/wasm32-wasi/c++/v1 -isystem /usr/include/wasm32-wasi -fno-exceptions -fno-rtti")
# The module holds its code and data alone: no debug sections (the C library
# brings its own) and no names.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wno-unused-command-line-argument -Wl,--strip-all")
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-warnings --no-turbo-fast-api-calls
  ${CMAKE_CURRENT_LIST_DIR}/../../wasm/run.mjs)

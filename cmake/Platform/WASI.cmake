# WASI: a WebAssembly module run by a host (Node, a browser page), with no
# shared libraries and programs named .wasm.
set(WASI 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)

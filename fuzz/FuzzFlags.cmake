# Coverage for libFuzzer in every library, with the sanitizers that turn a
# silent memory fault into a finding. Included by the top CMakeLists.txt before
# any library when QUORVIN_FUZZ is on; the harnesses themselves are in this
# folder's CMakeLists.txt.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUORVIN_FUZZ needs clang (libFuzzer): configure with CC=clang CXX=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
  -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)

#pragma once
// The options a sanitized program of this project starts with. Each program
// names them once, in its main file: QUORVIN_SANITIZER_OPTIONS("leak options").
// The sanitizer runtime asks for them by these names before main; in a build
// without sanitizers nothing asks.
//
// intercept_tls_get_addr=0: the address sanitizer's runtime (g++ 12's and
// clang 14's alike) notes each thread's dynamic thread-local blocks as
// __tls_get_addr hands them out, and takes a block that starts 16 bytes past a
// 4 KiB boundary for one of an old glibc, whose bounds it reads from the 16
// bytes before the block. glibc 2.36 takes these blocks from malloc, so those
// bytes are the sanitizer's own chunk header (a thread id and a stack id), and
// the leak check's thread-stopping tracer dies scanning from there ("Tracer
// caught signal 11"). Such a block is one in 64 to 256, so a process whose
// threads use a loaded library's thread-local storage (the GL driver, the
// audio library) met it now and then at its leak check. Every other block this
// runtime cannot size on glibc 2.36 and never scans, so the check loses
// nothing without the interception.
#define QUORVIN_SANITIZER_OPTIONS(leakOptions)                                           \
  extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; } \
  extern "C" const char* __lsan_default_options() { return leakOptions; }

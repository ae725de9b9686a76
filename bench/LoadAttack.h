#pragma once
// The attacks on the game's whole-load budgets: inputs from outside that stay
// within every reader's own caps, each a row of the load-attack benchmark.
// A row prepares its input as an attacker would (files in a folder, a server,
// a peer), then hands the game's part of the work to `measure`, which records
// the main thread's processor time spent in it; the process's peak resident
// memory is read when the row ends. Every row runs in a fresh process.
//
// A row is written in one of bench/attacks/*.cpp:
//
//   LOAD_ATTACK(JpegRepeatedScans, "a progressive JPEG whose last scan repeats 10,000 times") {
//     const std::string path = writeTheFile();
//     attack::measure([&] { loadTheFile(path); });
//   }

#include <functional>
#include <string>

namespace attack {

// Registers a row; returns a dummy for static registration.
int add(const char* name, const char* description, void (*row)());

// Runs the game's part of a row; its main-thread processor time is the row's.
// Call it once per row.
void measure(const std::function<void()>& work);

// The shared director on a headless surface, started once per process.
void startDirector();

// A fresh folder for the row's files, removed when the process ends.
const std::string& folder();

}  // namespace attack

#define LOAD_ATTACK(name, description)                                                             \
  static void name##Row();                                                                         \
  [[maybe_unused]] static const int name##Registered = attack::add(#name, description, name##Row); \
  static void name##Row()

#pragma once
// What every harness does once: no log output, and a home folder of its own
// (a fresh temporary folder, removed when the process ends) so that nothing a
// harness writes reaches the user's files.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace fuzzhome {

inline void setUp() {
  static const bool done = [] {
    platform::setLogSink([](const std::string&) {});
    std::string folder = (std::filesystem::temp_directory_path() / "quorvin-fuzz-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) std::abort();
    platform::Paths::overrideRoot(folder);
    // An app package with nothing in it: no list or image is installed from it.
    std::filesystem::create_directories(folder + "/package");
    platform::Bundle::overrideResourcePath(folder + "/package");
    static const std::string removeAtExit = folder;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removeAtExit, ignored);
    });
    return true;
  }();
  (void)done;
}

}  // namespace fuzzhome

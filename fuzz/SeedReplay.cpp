// A harness's main outside libFuzzer, for the tests: runs the harness once on
// an empty input, as libFuzzer does first, then once on every file of the
// folders and files given (a folder's files in name order, not recursed).
// Fails when a folder holds no file, so that a seed corpus that went missing
// is noticed, and when the leak check at the end finds a leak; a harness that
// finds a fault aborts or is stopped by a sanitizer.
// Usage: <harness>_replay FOLDER|FILE...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "LeakOptions.h"
#include "platform/LeakCheck.h"
#include "platform/Paths.h"
#include "platform/SanitizerOptions.h"

// The leak check runs at the end of main (platform/LeakCheck.h).
QUORVIN_SANITIZER_OPTIONS(QUORVIN_FUZZ_LEAK_SUPPRESSIONS ":leak_check_at_exit=0")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> inputsIn(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) return {path};
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(path, ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = std::filesystem::path(argv[0]).filename().string();
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER|FILE...\n", name.c_str());
    return 2;
  }
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::string> found = inputsIn(argv[i]);
    if (found.empty()) {
      std::fprintf(stderr, "%s: no input in %s\n", name.c_str(), argv[i]);
      return 1;
    }
    inputs.insert(inputs.end(), found.begin(), found.end());
  }
  // As under libFuzzer: no autorelease pool, and never a null pointer.
  static const uint8_t empty = 0;
  LLVMFuzzerTestOneInput(&empty, 0);
  for (const std::string& input : inputs) {
    auto bytes = platform::readFileBytes(input);
    if (!bytes) {
      std::fprintf(stderr, "%s: cannot read %s\n", name.c_str(), input.c_str());
      return 1;
    }
    LLVMFuzzerTestOneInput(bytes->empty() ? &empty : bytes->data(), bytes->size());
  }
  std::printf("%s: %zu inputs ran\n", name.c_str(), inputs.size());
  return platform::leaksFoundOnceThreadsSettle() ? 1 : 0;
}

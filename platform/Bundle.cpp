#include "platform/Bundle.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/Device.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace platform {

struct Bundle::State {
  std::string root;  // canonical, no trailing slash; empty when not found
  Value info;        // always a dictionary
};

namespace {

std::mutex& bundleMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<const Bundle::State>& currentState() {
  static std::shared_ptr<const Bundle::State> state;
  return state;
}
// Replaced states are kept so that references handed out stay valid; only
// tests replace the state, a handful of times.
std::vector<std::shared_ptr<const Bundle::State>>& retiredStates() {
  static std::vector<std::shared_ptr<const Bundle::State>> states;
  return states;
}
std::string& overriddenPath() {
  static std::string path;
  return path;
}

std::string canonicalOrEmpty(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? std::string() : c.string();
}

std::string findResourceRoot(const std::string& overridePath) {
  if (!overridePath.empty()) return canonicalOrEmpty(overridePath);
  if (const char* env = std::getenv("QUORVIN_RESOURCES"); env && *env) return canonicalOrEmpty(env);
  std::error_code ec;
  fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) return {};
  for (int level = 0; level < 6 && !dir.empty(); ++level) {
    std::error_code missing;
    if (fs::is_regular_file(dir / "Resources" / "Info.plist", missing)) return canonicalOrEmpty(dir / "Resources");
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return {};
}

std::shared_ptr<const Bundle::State> loadState(const std::string& overridePath) {
  auto state = std::make_shared<Bundle::State>();
  state->root = findResourceRoot(overridePath);
  state->info = Value(Value::Dictionary{});
  if (state->root.empty()) {
    logLine("Bundle: no Resources folder found (set QUORVIN_RESOURCES)");
    return state;
  }
  std::string infoPath = state->root + "/Info.plist";
  if (!fs::exists(infoPath)) {
    logLine(format("Bundle: %s is missing", infoPath.c_str()));
    return state;
  }
  auto info = Value::fromFile(infoPath);
  if (info && info->isDictionary()) {
    state->info = std::move(*info);
  } else {
    logLine(format("Bundle: %s is not a dictionary property list", infoPath.c_str()));
  }
  return state;
}

// A relative path that cannot climb out of the folder it is joined to.
bool isSafeRelative(const std::string& part) {
  if (part.empty()) return true;
  if (part[0] == '/' || part.find('\0') != std::string::npos) return false;
  for (const auto& component : fs::path(part)) {
    if (component == "..") return false;
  }
  return true;
}

bool isInside(const std::string& root, const std::string& candidate) {
  std::string resolved = canonicalOrEmpty(candidate);
  return !resolved.empty() && resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
         resolved[root.size()] == '/';
}

}  // namespace

Bundle& Bundle::mainBundle() {
  static Bundle bundle;
  return bundle;
}

void Bundle::overrideResourcePath(const std::string& dir) {
  std::lock_guard<std::mutex> lock(bundleMutex());
  overriddenPath() = dir;
  if (currentState()) retiredStates().push_back(currentState());
  currentState() = loadState(dir);
}

std::shared_ptr<const Bundle::State> Bundle::state() const {
  std::lock_guard<std::mutex> lock(bundleMutex());
  if (!currentState()) currentState() = loadState(overriddenPath());
  return currentState();
}

std::string Bundle::resourcePath() const { return state()->root; }

const Value& Bundle::infoDictionary() const { return state()->info; }

const Value& Bundle::objectForInfoDictionaryKey(const std::string& key) const { return state()->info[key]; }

std::string Bundle::bundleIdentifier() const { return state()->info["CFBundleIdentifier"].asString(); }

std::string Bundle::executableName() const {
  const std::string& name = state()->info["CFBundleExecutable"].asString();
  return name.empty() ? std::string(kDefaultExecutableName) : name;
}

std::string Bundle::version() const { return state()->info["CFBundleVersion"].stringValue(); }

std::string Bundle::shortVersion() const { return state()->info["CFBundleShortVersionString"].stringValue(); }

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& directory) const {
  auto s = state();
  if (s->root.empty() || name.empty()) return {};
  std::string file = name;
  if (!type.empty()) file += (type[0] == '.' ? "" : ".") + type;
  if (!isSafeRelative(file) || !isSafeRelative(directory)) {
    logLine(format("Bundle: refused resource path \"%s\" in \"%s\"", file.c_str(), directory.c_str()));
    return {};
  }
  std::string sub = directory.empty() ? file : directory + "/" + file;
  std::vector<std::string> candidates{s->root + "/" + sub};
  for (const std::string& language : Device::preferredLanguages()) {
    candidates.push_back(s->root + "/" + language + ".lproj/" + sub);
  }
  candidates.push_back(s->root + "/Base.lproj/" + sub);
  for (const std::string& candidate : candidates) {
    std::error_code ec;
    if (fs::exists(candidate, ec) && isInside(s->root, candidate)) return candidate;
  }
  return {};
}

}  // namespace platform

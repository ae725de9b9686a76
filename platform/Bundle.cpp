/*
 * Finds the app's resource package and answers lookups from it. state() builds one shared,
 * immutable State lazily under bundleMutex, holding the canonical root and Info.plist. The root
 * comes from an override path, an environment variable, or places beside the executable.
 * overrideResourcePath swaps in a new State and keeps the old one alive. Each lookup holds a
 * shared_ptr to the State it started with, so a swap mid-call cannot mix two packages.
 * pathForResource tries the root, then localized folders, then Base.lproj, refusing paths that
 * could leave the package. localizedStringEntry parses each string table once and caches it in the
 * State.
 */
#include "platform/Bundle.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/LogExcerpt.h"
#include "platform/Paths.h"
#include "platform/Utf.h"

namespace fs = std::filesystem;

namespace platform {

struct Bundle::State {
  std::string root;  // canonical, no trailing slash; empty when not found
  Value info;        // always a dictionary
  // String tables read so far, by file path (a broken file is an empty table).
  mutable std::mutex tablesMutex;
  // A table that fails to read or parse is stored as empty, so it is not read again on each
  // lookup.
  mutable std::map<std::string, Value::Dictionary> tables;
  // The localizations last resolved, and the user's languages they were
  // resolved from: the package's folders do not change while it is in use.
  mutable std::mutex localizationsMutex;
  // The first vector is the user's language list the result was computed from; the second is the
  // result.
  mutable std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>> localizations;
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

// Canonicalizing resolves symlinks and "..". A path that does not exist, or any other error, gives
// an empty string, which callers read as not found.
std::string canonicalOrEmpty(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? std::string() : c.string();
}

// Where the executable looks for its package, relative to its own folder: the
// build stages the package beside it, an installed game keeps it under the
// data folder (bin/ and share/ of one prefix).
#ifndef QUORVIN_INSTALLED_PACKAGE
#define QUORVIN_INSTALLED_PACKAGE "../share/quorvin"
#endif
constexpr const char* kPackagePlaces[] = {"Resources", QUORVIN_INSTALLED_PACKAGE};

std::string findResourceRoot(const std::string& overridePath) {
  // An override or QUORVIN_RESOURCES that does not resolve gives an empty root. There is no
  // fallback to the places beside the executable.
  if (!overridePath.empty()) return canonicalOrEmpty(overridePath);
  if (const char* env = std::getenv("QUORVIN_RESOURCES"); env && *env) return canonicalOrEmpty(env);
  std::error_code ec;
  const fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  if (ec) return {};
  for (const char* place : kPackagePlaces) {
    std::error_code missing;
    // A place counts only if it holds an Info.plist regular file. The first match wins,
    // "Resources" before the installed path.
    if (fs::is_regular_file(dir / place / "Info.plist", missing)) return canonicalOrEmpty(dir / place);
  }
  return {};
}

std::shared_ptr<const Bundle::State> loadState(const std::string& overridePath) {
  auto state = std::make_shared<Bundle::State>();
  state->root = findResourceRoot(overridePath);
  // The info is set before the early returns, so every path returns a dictionary.
  state->info = Value(Value::Dictionary{});
  if (state->root.empty()) {
    logLine("Bundle: no app package found beside the executable or in " QUORVIN_INSTALLED_PACKAGE
            " (set QUORVIN_RESOURCES)");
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
  // Absolute paths, embedded NULs and any ".." component (such as "a/../../x") are refused.
  // Symlinks are checked afterwards by isInside.
  if (part[0] == '/' || part.find('\0') != std::string::npos) return false;
  for (const auto& component : fs::path(part)) {
    if (component == "..") return false;
  }
  return true;
}

// The resolved path must continue the root with a '/'. With root /opt/pkg, /opt/pkgx/a is refused,
// and so is the root itself.
bool isInside(const std::string& root, const std::string& candidate) {
  std::string resolved = canonicalOrEmpty(candidate);
  return !resolved.empty() && resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
         resolved[root.size()] == '/';
}

// Whether the package has a folder "<code>.lproj" for a language code (Base
// is no language; a code with a '/' names no folder of the package).
bool hasLanguageFolder(const std::string& root, const std::string& code) {
  if (root.empty() || code.empty() || code == "Base" || code.find('/') != std::string::npos) return false;
  std::error_code ec;
  return fs::is_directory(root + "/" + code + ".lproj", ec);
}

bool hasAnyLanguageFolder(const std::string& root) {
  std::error_code ec;
  // An error opening or stepping through the folder ends the scan and counts as no folder found.
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    std::error_code kind;
    if (path.extension() == ".lproj" && path.stem() != "Base" && it->is_directory(kind)) return true;
  }
  return false;
}

// The text form of a string table: "key" = "value"; entries, /* */ and //
// comments, unquoted words for simple keys, and a lone "key"; meaning the key
// is its own value.
class StringsParser {
 public:
  explicit StringsParser(std::string text) : s_(std::move(text)) {}

  // Any error discards the whole table. A repeated key keeps its last value.
  std::optional<Value::Dictionary> parse() {
    Value::Dictionary table;
    for (;;) {
      // Besides an unterminated comment, this check also catches a failure that follows a key or
      // an '='.
      if (!skipSpaceAndComments()) return fail("unterminated comment");
      if (i_ >= s_.size()) return table;
      auto key = token();
      if (!key) return fail("expected a key");
      if (!skipSpaceAndComments()) return fail("unterminated comment");
      std::string value = *key;
      if (peek() == '=') {
        ++i_;
        if (!skipSpaceAndComments()) return fail("unterminated comment");
        auto v = token();
        if (!v) return fail("expected a value");
        value = *v;
        if (!skipSpaceAndComments()) return fail("unterminated comment");
      }
      if (peek() != ';') return fail("expected ';'");
      ++i_;
      table[*key] = Value(value);
    }
  }

 private:
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }

  std::optional<Value::Dictionary> fail(const char* what) {
    logLine(format("Bundle: string table: %s at byte %zu", what, i_));
    return std::nullopt;
  }

  bool skipSpaceAndComments() {
    while (i_ < s_.size()) {
      unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (std::isspace(c)) {
        ++i_;
      } else if (s_.compare(i_, 2, "//") == 0) {
        size_t end = s_.find('\n', i_);
        i_ = end == std::string::npos ? s_.size() : end + 1;
      } else if (s_.compare(i_, 2, "/*") == 0) {
        size_t end = s_.find("*/", i_ + 2);
        if (end == std::string::npos) return false;
        i_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }

  std::optional<std::string> token() {
    if (peek() == '"') return quoted();
    size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || std::strchr("_$./:-", s_[i_]))) ++i_;
    // No accepted character means no token, which the caller reports as a missing key or value.
    if (i_ == start) return std::nullopt;
    return s_.substr(start, i_ - start);
  }

  std::optional<std::string> quoted() {
    std::string out;
    ++i_;  // opening quote
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) break;
      char e = s_[i_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'U':
        case 'u': {
          uint32_t code = 0;
          int digits = 0;
          while (digits < 4 && i_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[i_]))) {
            char h = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[i_++])));
            code = code * 16 + static_cast<uint32_t>(h <= '9' ? h - '0' : h - 'a' + 10);
            ++digits;
          }
          if (digits == 0) return std::nullopt;
          appendUtf8(out, code);
          break;
        }
        default:
          out += e;
          break;  // \" \\ \' and anything else stand for themselves
      }
    }
    // Reached when the text ends before the closing quote, including right after a backslash.
    return std::nullopt;  // unterminated
  }

  std::string s_;
  size_t i_ = 0;
};

}  // namespace

Bundle& Bundle::mainBundle() {
  static Bundle bundle;
  return bundle;
}

void Bundle::overrideResourcePath(const std::string& dir) {
  std::lock_guard<std::mutex> lock(bundleMutex());
  overriddenPath() = dir;
  // The old State is kept so that references from infoDictionary() and similar calls stay valid.
  if (currentState()) retiredStates().push_back(currentState());
  currentState() = loadState(dir);
}

std::shared_ptr<const Bundle::State> Bundle::state() const {
  std::lock_guard<std::mutex> lock(bundleMutex());
  // Only one thread loads at a time, so the State is built once. Callers get their own shared_ptr
  // to it.
  if (!currentState()) currentState() = loadState(overriddenPath());
  return currentState();
}

std::string Bundle::resourcePath() const { return state()->root; }

// Returns a reference into the State, which the state's owners, including retiredStates after a
// swap, keep alive.
const Value& Bundle::infoDictionary() const { return state()->info; }

const Value& Bundle::objectForInfoDictionaryKey(const std::string& key) const { return state()->info[key]; }

std::string Bundle::bundleIdentifier() const { return state()->info["CFBundleIdentifier"].asString(); }

std::string Bundle::executableName() const {
  const std::string& name = state()->info["CFBundleExecutable"].asString();
  return name.empty() ? std::string(kDefaultExecutableName) : name;
}

std::string Bundle::version() const { return state()->info["CFBundleVersion"].stringValue(); }

std::string Bundle::shortVersion() const { return state()->info["CFBundleShortVersionString"].stringValue(); }

std::vector<std::string> Bundle::preferredLocalizations() const {
  auto s = state();
  // Reads the user's languages before taking the lock. The cache is reused only while that list is
  // unchanged.
  std::vector<std::string> user = Device::preferredLanguages();
  std::lock_guard<std::mutex> lock(s->localizationsMutex);
  if (s->localizations && s->localizations->first == user) return s->localizations->second;
  const std::string& region = s->info["CFBundleDevelopmentRegion"].asString();
  std::vector<std::string> out;
  for (const std::string& code : user) {
    // Keeps the user's order and drops duplicates and languages the package has no folder for.
    if (hasLanguageFolder(s->root, code) && std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
  }
  // A package without language folders (a small test package) has nothing to
  // resolve against: the user's list stays. The development region's folder,
  // when there, answers that without listing the package.
  if (out.empty() && !hasLanguageFolder(s->root, region) && !hasAnyLanguageFolder(s->root)) out = user;
  // Example: user {fr, de}, folders en and de, region en gives {de}, then {de, en}. With no .lproj
  // folders, user {fr} and region en gives {fr, en}.
  if (!region.empty() && std::find(out.begin(), out.end(), region) == out.end()) out.push_back(region);
  // No language of the user's and no development region: the user's list, as
  // nothing better is known.
  if (out.empty()) out = user;
  s->localizations.emplace(std::move(user), out);
  return out;
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& directory) const {
  auto s = state();
  if (s->root.empty() || name.empty()) return {};
  std::string file = name;
  // "png" and ".png" name the same file.
  if (!type.empty()) file += (type[0] == '.' ? "" : ".") + type;
  if (!isSafeRelative(file) || !isSafeRelative(directory)) {
    logLine(format("Bundle: refused resource path \"%s\" in \"%s\"", shownInLog(file).c_str(),
                   shownInLog(directory).c_str()));
    return {};
  }
  std::string sub = directory.empty() ? file : directory + "/" + file;
  // A file at the root wins over every localized copy. After that come languages in preference
  // order, then Base.lproj.
  std::vector<std::string> candidates{s->root + "/" + sub};
  for (const std::string& language : preferredLocalizations()) {
    candidates.push_back(s->root + "/" + language + ".lproj/" + sub);
  }
  candidates.push_back(s->root + "/Base.lproj/" + sub);
  for (const std::string& candidate : candidates) {
    std::error_code ec;
    // isInside re-checks after resolving, so a symlink pointing out of the package is skipped.
    if (fs::exists(candidate, ec) && isInside(s->root, candidate)) return candidate;
  }
  return {};
}

std::optional<Value::Dictionary> Bundle::parseStringsFile(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Byte-order marks select UTF-16: FF FE is little-endian and FE FF big-endian, the flag being
  // true for big-endian. An odd trailing byte is dropped by the halving.
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    text = utf16ToUtf8(bytes.data() + 2, (bytes.size() - 2) / 2, false);
  } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    text = utf16ToUtf8(bytes.data() + 2, (bytes.size() - 2) / 2, true);
  } else {
    // A UTF-8 byte-order mark is skipped. Without any mark the bytes are taken as they are.
    size_t skip = (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
    text.assign(bytes.begin() + static_cast<long>(skip), bytes.end());
  }
  // A property list (XML or binary) of strings is a string table too.
  size_t start = text.find_first_not_of(" \t\r\n");
  // "bplist" must come at the very start, while the XML forms may follow whitespace.
  if (text.compare(0, 6, "bplist") == 0 || (start != std::string::npos && text.compare(start, 5, "<?xml") == 0) ||
      (start != std::string::npos && text.compare(start, 6, "<plist") == 0)) {
    auto plist = Value::fromPlistData(text.data(), text.size());
    if (!plist || !plist->isDictionary()) {
      logLine("Bundle: string table is not a dictionary property list");
      return std::nullopt;
    }
    Value::Dictionary table;
    for (const auto& [key, value] : plist->asDictionary()) {
      // Entries whose value is not a string are left out of the table.
      if (value.isString()) table[key] = value;
    }
    return table;
  }
  return StringsParser(std::move(text)).parse();
}

std::string Bundle::localizedStringForKey(const std::string& key, const std::string& value,
                                          const std::string& table) const {
  // A present entry is returned even when empty. Otherwise the fallback value is used, or the key
  // when that is empty.
  if (std::optional<std::string> entry = localizedStringEntry(key, table)) return *entry;
  return value.empty() ? key : value;
}

std::optional<std::string> Bundle::localizedStringEntry(const std::string& key, const std::string& table) const {
  auto s = state();
  // Only the first table found along the localization order is used, so a key missing there falls
  // back to `value` rather than to another language's table.
  std::string path = pathForResource(table.empty() ? "Localizable" : table, "strings");
  if (!path.empty()) {
    // The lock is held while reading and parsing, so concurrent lookups wait and each path is
    // parsed once.
    std::lock_guard<std::mutex> lock(s->tablesMutex);
    auto it = s->tables.find(path);
    if (it == s->tables.end()) {
      Value::Dictionary entries;
      // Reads at most 4 MiB (4u << 20). If the read fails, an empty table is cached without a log
      // line.
      if (auto bytes = readFileBytes(path, 4u << 20)) {
        if (auto parsed = parseStringsFile(*bytes)) {
          entries = std::move(*parsed);
        } else {
          logLine(format("Bundle: cannot read the string table %s", path.c_str()));
        }
      }
      it = s->tables.emplace(path, std::move(entries)).first;
    }
    if (auto found = it->second.find(key); found != it->second.end()) return found->second.asString();
  }
  return std::nullopt;
}

}  // namespace platform

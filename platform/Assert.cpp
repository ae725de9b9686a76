#include "platform/Assert.h"

#include <string_view>

namespace platform {

std::string sourceNameForAssertion(const char* file) {
  std::string_view path(file ? file : "?");
  // Strip everything up to the library's source root so that messages stay
  // stable whatever the checkout directory is. The first root that matches wins.
  static constexpr std::string_view kRoots[] = {"/Tessarin/Tessarin/", "/Tessarin/Sonavel/", "/tests/", "/libs/",
                                                "/Classes/",            "/platform/",         "/app/"};
  for (std::string_view root : kRoots) {
    auto at = path.rfind(root);
    if (at != std::string_view::npos) {
      path.remove_prefix(at + root.size());
      break;
    }
  }
  auto dot = path.rfind('.');
  auto slash = path.rfind('/');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) path = path.substr(0, dot);
  return std::string(path);
}

void assertionFailed(const char* file, int line, const std::string& message) {
  throw AssertionFailure(sourceNameForAssertion(file) + ":" + std::to_string(line) + ": " + message);
}

}  // namespace platform

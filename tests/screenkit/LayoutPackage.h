#pragma once
// An app package in a temporary folder for screen-kit tests: its own home
// folders and user defaults, the preferred languages given, and a fresh
// screen-kit state that indexes the package's "UI-Common" and "Ludo" layout
// folders. Layout texts are built from controls.

#include <string>
#include <vector>

#include "BalsamiqLayerGlobals.h"
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "platform/Value.h"
#include "support/TempDir.h"

namespace screenkittest {

// One control of a layout: its type after "com.balsamiq.mockups::", its
// geometry and properties.
inline std::string control(const std::string& type, const std::string& geometry, const std::string& properties = "") {
  return "<control controlTypeID=\"com.balsamiq.mockups::" + type + "\" " + geometry + "><controlProperties>" +
         properties + "</controlProperties></control>";
}

inline std::string mockup(const std::string& controls) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mockup version=\"1.0\"><controls>" + controls +
         "</controls></mockup>\n";
}

class LayoutPackage {
 public:
  explicit LayoutPackage(std::vector<std::string> languages = {"en"}) {
    dir_.write("Resources/Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    dir_.write("Resources/UI-Common/0-Common/0-empty.bmml", mockup(""));
    dir_.write("Resources/Ludo/0-empty-root.bmml", mockup(""));
    platform::Bundle::overrideResourcePath(dir_.file("Resources"));
    platform::Value::Array codes(languages.begin(), languages.end());
    platform::UserDefaults::standardUserDefaults().setObject(platform::Value(codes), "AppleLanguages");
    BalsamiqLayerGlobals::shared().reset();
  }
  ~LayoutPackage() {
    BalsamiqLayerGlobals::shared().reset();
    platform::Bundle::overrideResourcePath("");
  }

  // Indexes the package's layout folders.
  void index() const {
    BalsamiqLayerGlobals::shared().setBalsamiqCommonDir("UI-Common");
    BalsamiqLayerGlobals::shared().setBalsamiqRootDir("Ludo");
  }
  // Writes a file below the package.
  std::string write(const std::string& name, const std::string& contents) const {
    return dir_.write("Resources/" + name, contents);
  }
  // The documents folder of this package's home.
  const testsupport::ScopedAppHome& home() const { return home_; }

 private:
  testsupport::ScopedAppHome home_;
  testsupport::TempDir dir_;
};

}  // namespace screenkittest

// Any bytes as a bitmap-font (.fnt) file: refused with a log line, or a
// configuration whose glyphs and kernings can be looked up. Never a crash,
// undefined behaviour, a hang or unbounded memory. An engine assertion on a
// malformed file is printed once per message (they are to become refusals)
// and fuzzing goes on.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "CCLabelBMFont.h"
#include "HeadlessDirector.h"
#include "platform/Assert.h"
#include "platform/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::startHeadlessDirector();
  static const std::string path = "/tmp/quorvin-fuzz-font-" + std::to_string(getpid()) + ".fnt";
  if (!platform::writeFileAtomically(path, data, size)) return 0;
  try {
    platform::Ptr<CCBMFontConfiguration> font = CCBMFontConfiguration::configurationWithFNTFile(path);
    if (font) {
      for (uint16_t c : {uint16_t('A'), uint16_t(0), uint16_t(0xFFFF)}) {
        font->fontDefForCharacter(c);
        font->kerningAmount(c, uint16_t('V'));
      }
      (void)font->description();
    }
  } catch (const platform::AssertionFailure& failure) {
    static std::set<std::string> seen;
    if (seen.insert(failure.what()).second) std::fprintf(stderr, "ASSERTION on malformed font: %s\n", failure.what());
  }
  fuzzsupport::drainAutoreleasePool();
  return 0;
}

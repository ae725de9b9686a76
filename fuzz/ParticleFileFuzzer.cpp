// Any bytes as a particle-designer file: refused (a log line, or one of the
// format's own assertions), or a system that then steps as the game steps it,
// with zero-time steps between, and draws. Never a crash, undefined
// behaviour, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>

#include "CCParticleSystemQuad.h"
#include "HeadlessDirector.h"
#include "platform/Assert.h"
#include "platform/Value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::startHeadlessDirector();
  std::optional<platform::Value> list = platform::Value::fromPlistData(data, size);
  if (!list || !list->isDictionary()) return 0;
  {
    auto system = platform::makeObject<CCParticleSystemQuad>();
    try {
      if (system->initWithDictionary(*list)) {
        for (float dt : {0.0f, 1.0f / 60, 0.0f, 0.5f, 1.0f / 60}) system->update(dt);
        system->visit();
      }
    } catch (const platform::AssertionFailure&) {
      // The format's own assertions ("Invalid emitterType in config file", a
      // texture that cannot be loaded): the file is refused.
    }
    system->cleanup();
  }
  fuzzsupport::drainAutoreleasePool();
  return 0;
}

#include "GameKitHelperProtocol.h"

#include <algorithm>

namespace {
// Never destroyed: delegates that live until the process ends (the shared
// manager and facade) still look at it from their destructors at exit.
std::vector<GameKitHelperProtocol**>& slots() {
  static auto* watched = new std::vector<GameKitHelperProtocol**>;
  return *watched;
}
}  // namespace

GameKitHelperProtocol::~GameKitHelperProtocol() {
  for (GameKitHelperProtocol** slot : slots())
    if (*slot == this) *slot = nullptr;
}

void GameKitHelperProtocol::watch(GameKitHelperProtocol** slot) {
  if (std::find(slots().begin(), slots().end(), slot) == slots().end()) slots().push_back(slot);
}

void GameKitHelperProtocol::unwatch(GameKitHelperProtocol** slot) { std::erase(slots(), slot); }

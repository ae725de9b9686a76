/*
 * Maps an effect type to a particle file found in the app package, loads it, then tunes the loaded
 * system. The win effect gets a star texture and a fixed emission rate, and on a tablet every
 * effect is scaled up. The name lookup runs first, so an unknown type or an absent file never
 * reaches the loader.
 */
#include "CCParticleManager.h"

#include <filesystem>
#include <initializer_list>

#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "Support/CGPointExtension.h"
#include "platform/Bundle.h"
#include "platform/Device.h"

OBJECT_DEFINE_CLASS(CCParticleManager, CCParticleSystemQuad)

namespace {

constexpr int kGameWinType = 2;
constexpr float kGameWinEmissionRate = 10000;

// The first of the names that is a file directly in the app package.
std::optional<std::string> firstPackagedFile(std::initializer_list<const char*> names) {
  const std::filesystem::path package = platform::Bundle::mainBundle().resourcePath();
  for (const char* name : names) {
    std::error_code error;
    // The error_code overload makes a failed lookup count as absent instead of throwing. Only a
    // regular file at the package root matches, not one in a subfolder.
    if (std::filesystem::is_regular_file(package / name, error)) return std::string(name);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CCParticleManager::particlePlistNameWithType(int type) {
  switch (type) {
    case 1:
      return firstPackagedFile({"PiecesFocus.plist"});
    case 2:
      return firstPackagedFile({"GameWin.plist"});
    case 3:
      return firstPackagedFile({"PiecesBg.plist"});
    case 4:
      // Order matters: the checker file is used only when the first name is absent from the
      // package.
      return firstPackagedFile({"PiecesMove.plist", "CheckerPiecesMove.plist"});
    case 5:
      return firstPackagedFile({"MoveFinish.plist"});
    default:
      return std::nullopt;
  }
}

platform::Ptr<CCParticleManager> CCParticleManager::particleWithParticleType(int type) {
  const std::optional<std::string> name = particlePlistNameWithType(type);
  if (!name) return nullptr;
  platform::Ptr<CCParticleManager> effect = particleWithFile<CCParticleManager>(*name);
  if (!effect) return nullptr;

  if (type == kGameWinType) {
    platform::Ptr<CCTexture2D> star = CCTextureCache::sharedTextureCache()->addImage("image_star.png");
    // Without the star image the file's own texture stays.
    if (star) effect->setTexture(star.get());
    // Set after loading, so it overrides whatever rate the file gives.
    effect->setEmissionRate(kGameWinEmissionRate);
  }
  if (platform::deviceUserInterfaceIdiom() == static_cast<int>(platform::UserInterfaceIdiom::Pad)) {
    // Example: a start size of 20, an end size of 5 and a life of 1.5 s become 40, 10 and 3 s.
    effect->setStartSize(effect->startSize() * 2);
    // Doubling the marker would turn "keep the start size" into a real end size of -2.
    if (effect->endSize() != kCCParticleEndSizeSameAsStart) effect->setEndSize(effect->endSize() * 2);
    // ccpMult scales both the x and the y spread, so a variance of (10, 4) becomes (20, 8).
    effect->setPosVar(ccpMult(effect->posVar(), 2));
    effect->setLife(effect->life() * 2);
  }
  return effect;
}

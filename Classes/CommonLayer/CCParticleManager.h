#pragma once
// CCParticleManager: makes the game's particle effects from an effect type.
// Each type names a particle-designer file directly in the app package:
//   1 "PiecesFocus.plist", 2 "GameWin.plist" (star texture, 10000 a second),
//   3 "PiecesBg.plist", 4 "PiecesMove.plist" or else "CheckerPiecesMove.plist",
//   5 "MoveFinish.plist"; any other type makes nothing.
// On a tablet an effect is twice as large, twice as widely spread and lives
// twice as long; an end size that means "keep the start size" stays so.
// Holds no state.

#include <optional>
#include <string>

#include "CCParticleSystemQuad.h"

class CCParticleManager : public CCParticleSystemQuad {
 public:
  OBJECT_DECLARE_CLASS(CCParticleManager)

  // The file name of the type when that file exists in the app package.
  static std::optional<std::string> particlePlistNameWithType(int type);
  // A new effect, or null for an unknown type, a missing file or a file the
  // loader refuses.
  static platform::Ptr<CCParticleManager> particleWithParticleType(int type);
};

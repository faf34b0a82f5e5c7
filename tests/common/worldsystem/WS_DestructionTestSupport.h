// Damage descriptions the land-pass tests hand the destruction manager.
#pragma once

#include "common/worldsystem/WS_DestructionObjects.h"

namespace wstest {

// A live girder centred on (x, y), reaching the half length along its
// angle (degrees) and the half height across it; colour and texture 0.
inline WS_DMGirderDesc Girder(float x, float y, float fHalfLength, float fHalfHeight, float fDegrees) {
  WS_DMGirderDesc g{};
  g.x = x;
  g.y = y;
  g.width = fHalfLength;
  g.height = fHalfHeight;
  g.angle = fDegrees;
  g.state = WS_DMGirderDesc::kStateLive;
  return g;
}

}  // namespace wstest

// The land and options of the headless gadget matches: the world's land
// state filled by the test, read by the game's collision as a baked world
// gives it, the masks the physics tests build (the headless round cannot
// load the "Masks" picture), and the creature options the round reads from
// the option tree.
#pragma once

#include <cmath>
#include <functional>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/world/CollisionMasks.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/xbase/QebPtr.h"

namespace gadgetmatch {

inline bool IsSolid(float x, float y) {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld != nullptr &&
         pWorld->GetCollisionManager().IsPixelSolid(static_cast<int32_t>(std::floor(x)),
                                                    static_cast<int32_t>(std::floor(y))) != 0;
}
inline bool AnySolid(const CollisionRect& r) {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld != nullptr && pWorld->GetCollisionManager().IsRectSolid(r.left, r.top, r.right, r.bottom) != 0;
}

// Each run starts from a world without land, as a new round would, with the
// creature's walking and the world's gravity as the creature tests set them.
inline void StartRun() {
  LandscapeCollisionMask::SetLandState({});
  if (WS_System* pWorld = WS_System::PeekInstance()) {
    pWorld->GetCollisionManager().ResetLandState();
    pWorld->GetDestructionManager().Reset();
  }
  GameOptions::Create();
  GameOptions::SetFloat("WorldGravity", 0.25f);
  GameOptions::SetFloat("ZarnWalkStep", 8.0f);
  GameOptions::SetFloat("ZarnWalkSpeed", 1.0f);
  GameOptions::SetFloat("ZarnAirDrag", 1.0f);
  GameOptions::SetFloat("ZarnPrawnVelY", 10.0f);
  GameOptions::SetFloat("FallDamageMinVelocity", 8.67f);
  GameOptions::SetFloat("FallDamageMaxVelocity", 20.0f);
}

// The land the fill makes, read by the game's collision; answers the masks
// the creatures use (held by the test until its tear-down).
inline QebPtr<CollisionMasks> BuildLand(const std::function<void(WS_CollisionManager&)>& fill) {
  WS_System* pWorld = WS_System::GetInstance();
  WS_CollisionManager& collision = pWorld->GetCollisionManager();
  WS_DestructionManager& dm = pWorld->GetDestructionManager();
  dm.Initialise();
  dm.Reset();
  dm.LoadThemeTextures();
  dm.SetCollisionManager(&collision);
  collision.ResetLandState();
  fill(collision);
  LandscapeCollisionMask::LandState state;
  state.pfnIsSolid = &IsSolid;
  state.pfnAnySolidIn = &AnySolid;
  LandscapeCollisionMask::SetLandState(state);
  QebPtr<CollisionMasks> pMasks = CollisionMasks::PeekInstance();
  if (pMasks == nullptr) pMasks = new CollisionMasks;
  if (pMasks->GetMask(2) == nullptr) {
    CollisionMasks::Picture picture;
    picture.iWidth = 1024;
    picture.iHeight = 64;
    picture.pixels.assign(1024u * 64u, 1u);
    pMasks->BuildMasks(CollisionMasks::MakeOneBitPicture(picture));
  }
  return pMasks;
}

// After the test: no land, and the options the test set go with it.
inline void EndRun() {
  LandscapeCollisionMask::SetLandState({});
  GameOptions::Create();
}

}  // namespace gadgetmatch

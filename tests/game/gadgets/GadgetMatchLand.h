// Land for the headless match tests of the gadgets: two slabs of land in the
// world's land state, their tops at a height, with a gap between them, read
// by the game's collision as a baked world gives it; the collision masks the
// creatures need (the headless round cannot load the "Masks" picture); and
// the comparison of two runs tick by tick.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/world/CollisionMasks.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/xbase/QebPtr.h"

namespace gadgettest {

inline bool MatchLandIsSolid(float x, float y) {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld != nullptr &&
         pWorld->GetCollisionManager().IsPixelSolid(static_cast<int32_t>(std::floor(x)),
                                                    static_cast<int32_t>(std::floor(y))) != 0;
}
inline bool MatchLandAnySolid(const CollisionRect& r) {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld != nullptr && pWorld->GetCollisionManager().IsRectSolid(r.left, r.top, r.right, r.bottom) != 0;
}

// A world without land, as a new round starts.
inline void ClearMatchLand() {
  LandscapeCollisionMask::SetLandState({});
  if (WS_System* pWorld = WS_System::PeekInstance()) {
    pWorld->GetCollisionManager().ResetLandState();
    pWorld->GetDestructionManager().Reset();
  }
}

// The masks the physics tests build, as the creatures and payloads need them.
inline QebPtr<CollisionMasks> EnsureMatchMasks() {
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

// The creature's walking and the world's gravity, as the creature tests set
// them (the round reads them from the option tree).
inline void SetMatchCreatureOptions() {
  GameOptions::Create();
  GameOptions::SetFloat("WorldGravity", 0.25f);
  GameOptions::SetFloat("ZarnWalkStep", 8.0f);
  GameOptions::SetFloat("ZarnWalkSpeed", 1.0f);
  GameOptions::SetFloat("ZarnAirDrag", 1.0f);
  GameOptions::SetFloat("ZarnPrawnVelY", 10.0f);
  GameOptions::SetFloat("FallDamageMinVelocity", 8.67f);
  GameOptions::SetFloat("FallDamageMaxVelocity", 20.0f);
}

// Slabs 20 high from x -fSlabEnd to -fGapHalf and from fGapHalf to fSlabEnd,
// their tops at world height fTop; answers the masks (kept by the caller).
inline QebPtr<CollisionMasks> BuildMatchLand(float fTop, float fGapHalf, float fSlabEnd) {
  WS_System* pWorld = WS_System::GetInstance();
  WS_CollisionManager& collision = pWorld->GetCollisionManager();
  WS_DestructionManager& dm = pWorld->GetDestructionManager();
  dm.Initialise();
  dm.Reset();
  dm.LoadThemeTextures();
  dm.SetCollisionManager(&collision);
  collision.ResetLandState();
  const float fHalf = (fSlabEnd - fGapHalf) * 0.5f;
  collision.FillGirder(-fGapHalf - fHalf, fTop - 20.0f, fHalf, 20.0f, 0.0f);
  collision.FillGirder(fGapHalf + fHalf, fTop - 20.0f, fHalf, 20.0f, 0.0f);
  LandscapeCollisionMask::LandState state;
  state.pfnIsSolid = &MatchLandIsSolid;
  state.pfnAnySolidIn = &MatchLandAnySolid;
  LandscapeCollisionMask::SetLandState(state);
  return EnsureMatchMasks();
}

// Two runs of a scripted match agree on the tree's checksum on every tick.
inline void ExpectSameTicks(const std::vector<uint32_t>& first, const std::vector<uint32_t>& second) {
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "tick " << i;
}

}  // namespace gadgettest

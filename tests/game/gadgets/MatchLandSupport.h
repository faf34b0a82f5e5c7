// Land for the headless matches of the tests and benchmarks: land filled
// into the world system's land state, read by the game's collision through
// the program's own land-state hook as a baked world gives it; the
// collision masks the creatures need (a headless round cannot load the
// "Masks" picture); and the creature options the round reads from the
// option tree. Free of the test framework, so benchmarks use it too.
#pragma once

#include <cstdint>
#include <functional>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/world/CollisionMasks.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace gadgettest {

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

// Creatures that go off as they die, with the death explosion the game's
// option file gives them (the match options above have none: a creature
// then dies without a blast). Creatures read it as they are set up.
inline void SetMatchDeathExplosion() {
  static const char kOptions[] =
      "GameOptions = { ZarnDeathExplosion = { EpicentreOffsetX = 0; EpicentreOffsetY = 0; PushYOffset = 5;"
      " LandGougeRadius = 25; ShockRangeMin = 0; ShockRangeMax = 50; ShockDamageMin = 5; ShockDamageMax = 25;"
      " PushRangeMin = 0; PushRangeMax = 50; PushForceMin = 1; PushForceMax = 5; RepeatHitTimer = 0;"
      " MaxRepeatDamage = 0; LimitDamage = false; DegradeDamage = true; ShakeMagnitudeX = 0; ShakeMagnitudeY = 0;"
      " ShakeFrequencyX = 0; ShakeFrequencyY = 0; ShakeDuration = 0; ShakeFadeOffDuration = 0;"
      " ExplosionSoundName = \"\"; ExplosionParticleName = \"\"; ExplosionInterest = \"High\";"
      " GibletFrequencyScale = 1; } }";
  QebPtr<QebScript::Datum> pFile = QebScript::Datum::Parse("match death explosion", kOptions,
                                                           kOptions + sizeof(kOptions) - 1);
  if (pFile) GameOptions::Merge(pFile.Get());
}

// Each run starts from a world without land, as a new round would, with the
// creature options set.
inline void StartMatchRun() {
  ClearMatchLand();
  SetMatchCreatureOptions();
}

// After the test: no land, and the options the test set go with it.
inline void EndMatchRun() {
  LandscapeCollisionMask::SetLandState({});
  GameOptions::Create();
}

// The land the fill makes, read by the game's collision; answers the masks
// (held by the caller until its tear-down).
inline QebPtr<CollisionMasks> BuildMatchLand(const std::function<void(WS_CollisionManager&)>& fill) {
  WS_System* pWorld = WS_System::GetInstance();
  WS_CollisionManager& collision = pWorld->GetCollisionManager();
  WS_DestructionManager& dm = pWorld->GetDestructionManager();
  dm.Initialise();
  dm.Reset();
  dm.LoadThemeTextures();
  dm.SetCollisionManager(&collision);
  collision.Initialise();  // as the baker does when it loads a world
  collision.ResetLandState();
  fill(collision);
  LandscapeCollisionMask::InstallWorldSystemLandState();  // as the program reads the world's land
  return EnsureMatchMasks();
}

// Slabs 20 high from x -fSlabEnd to -fGapHalf and from fGapHalf to fSlabEnd,
// their tops at world height fTop.
inline QebPtr<CollisionMasks> BuildMatchLand(float fTop, float fGapHalf, float fSlabEnd) {
  const float fHalf = (fSlabEnd - fGapHalf) * 0.5f;
  return BuildMatchLand([&](WS_CollisionManager& collision) {
    collision.FillGirder(-fGapHalf - fHalf, fTop - 20.0f, fHalf, 20.0f, 0.0f);
    collision.FillGirder(fGapHalf + fHalf, fTop - 20.0f, fHalf, 20.0f, 0.0f);
  });
}

}  // namespace gadgettest

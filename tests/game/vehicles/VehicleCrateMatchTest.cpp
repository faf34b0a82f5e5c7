// Vehicle crates in a headless match of the program's round: the carried
// vehicle floats down under its parachute at the crate's drop speed, lands
// on the land and stays in play while the crate leaves; a helicopter's
// parts drop hard and without drag once the parachute closes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/EffectsMan.h"
#include "game/effects/ParticleMan.h"
#include "game/effects/TransientParticleEffect.h"
#include "game/render/BaseMesh.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/CrateMan.h"
#include "game/vehicles/VehicleCrate.h"
#include "game/vehicles/VehicleData.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "tests/game/vehicles/VehicleMatchSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

// Clips "Drop" (1 s), "Close" (1.5 s) and "Impact" (0.25 s).
struct VehicleCrateClips : vehicletest::TestClips {
  VehicleCrateClips() : TestClips({{"Drop", 1.0f}, {"Close", 1.5f}, {"Impact", 0.25f}}) {}
};

class VehicleCrateMatchTest : public vehicletest::VehicleMatchTest {
 protected:
  static constexpr float kDropX = -300.0f;

  // The crate carrying the vehicle of the pool index (null with a failure).
  static VehicleCrate* CrateCarrying(const BaseVehicle* pVehicle) {
    const CrateMan* pCrates = CrateMan::GetInstance();
    for (int32_t i = 0; pCrates != nullptr && i < 20; ++i) {
      auto* pCrate = static_cast<VehicleCrate*>(pCrates->GetCrate(CrateMan::kVehicleCrate, i));
      if (pCrate != nullptr && pCrate->IsActive() && pCrate->GetVehicleIndex() == pVehicle->GetVehicleIndex())
        return pCrate;
    }
    ADD_FAILURE() << "no live crate carries the vehicle";
    return nullptr;
  }

  // A vehicle of the kind carried in by parachute over the land at kDropX.
  BaseVehicle* DropVehicle(int32_t iKind) {
    if (StartWithVehicle(kVehicle_Tank) == nullptr) return nullptr;
    CrateMan* pCrates = CrateMan::GetInstance();
    EXPECT_NE(pCrates, nullptr);
    if (pCrates == nullptr) return nullptr;
    // A parachute that opens 900 above the land and sinks 2 a tick.
    static const char kText[] =
        "Crates = { MaxCratesOnLandscape = 10; PickupRadius = 20.0; ParachuteSpawnHeight = 1400.0; "
        "ParachuteDropHeight = 0.0; ParachuteDropSpeed = 2.0; }";
    QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("crates", kText, kText + sizeof(kText) - 1);
    EXPECT_TRUE(pCrates->ApplyTweakData(pTree.Get()));
    BaseVehicle* pVehicle = pCrates->SpawnVehicleCrate(iKind, {kDropX, kTop}, true, 1);
    EXPECT_NE(pVehicle, nullptr);
    return pVehicle;
  }
};

TEST_F(VehicleCrateMatchTest, ATankFloatsDownAtTheDropSpeedLandsAndStaysWhileItsCrateLeaves) {
  BaseVehicle* pTank = DropVehicle(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  VehicleCrate* pCrate = CrateCarrying(pTank);
  ASSERT_NE(pCrate, nullptr);
  const float fSpeed = pCrate->GetDesc().m_ParachuteDropSpeed;
  ASSERT_GT(fSpeed, 0.0f);
  EXPECT_GT(pTank->GetPosition().y, kTop + 100.0f);

  // Well into the descent every part still sinks at exactly the drop speed
  // with no gravity: neither speeding up nor slowed to a stop by its air
  // friction.
  EXPECT_TRUE(TickUntil([&] { return pCrate->GetCrateState() == BaseCrate::kCrateState_ParachuteDrop; }, 5));
  Tick(60);
  ASSERT_EQ(pCrate->GetCrateState(), BaseCrate::kCrateState_ParachuteDrop);
  const float y0 = pTank->GetPosition().y;
  Tick(30);
  ASSERT_EQ(pCrate->GetCrateState(), BaseCrate::kCrateState_ParachuteDrop);
  const float fSunk = y0 - pTank->GetPosition().y;
  EXPECT_GT(fSunk, 0.0f);
  for (uint32_t i = 0; i < pTank->GetNumParts(); ++i) {
    VehiclePart* pPart = pTank->GetPart(i);
    if (pPart->IsFixed()) continue;
    EXPECT_FLOAT_EQ(pPart->GetGravityResponse(), 0.0f) << "part " << i;
    EXPECT_NEAR(pPart->GetVelocity().y, fSpeed, 1e-4f) << "part " << i;
    EXPECT_NEAR(pPart->GetVelocity().x, 0.0f, 1e-4f) << "part " << i;
  }
  const float y1 = pTank->GetPosition().y;
  Tick(30);
  EXPECT_NEAR(y1 - pTank->GetPosition().y, fSunk, 0.05f * fSunk);
  // The crate hangs where its vehicle is.
  EXPECT_NEAR(pCrate->GetPosition().x, pTank->GetPosition().x, 1.0f);
  EXPECT_NEAR(pCrate->GetPosition().y, pTank->GetPosition().y, 1.0f);

  // Down on the land: the crate leaves play, the tank stays where it landed
  // with its gravity back, and the crates count as settled.
  EXPECT_TRUE(TickUntil([&] { return !pCrate->IsActive(); }, 3000));
  EXPECT_TRUE(pTank->IsInPlay(false, false));
  EXPECT_FALSE(pTank->IsOutOfPlay());
  EXPECT_NEAR(pTank->GetPosition().x, kDropX, 10.0f);
  EXPECT_LT(std::fabs(pTank->GetPosition().y - kTop), 60.0f);
  EXPECT_TRUE(CrateMan::GetInstance()->AreAllCratesSettled());
  for (uint32_t i = 0; i < pTank->GetNumParts(); ++i) {
    if (!pTank->GetPart(i)->IsFixed()) {
      EXPECT_GT(pTank->GetPart(i)->GetGravityResponse(), 0.0f) << "part " << i;
    }
  }
}

// The crate's arrival effect starts where the crate appears, high above
// its landing place, once for the drop.
TEST_F(VehicleCrateMatchTest, ADroppedVehiclesCrateStartsItsArrivalEffectWhereItAppears) {
  ASSERT_NE(StartWithVehicle(kVehicle_Tank), nullptr);
  EffectsMan* pEffects = EffectsMan::GetInstance();
  ParticleMan* pParticles = ParticleMan::GetInstance();
  ASSERT_NE(pEffects, nullptr);
  ASSERT_NE(pParticles, nullptr);
  const auto spawned = [&](const std::string& name) {
    int32_t n = 0;
    for (int32_t i = 0; i < EffectsMan::kMaxTransients; ++i) {
      const TransientParticleEffect* p = pEffects->GetTransient(i);
      if (p == nullptr || !p->IsBusy() || p->GetEffectData()->m_Name != name) continue;
      ++n;
      EXPECT_EQ(p->GetLayer(), VehicleCrate::kSpawnEffectLayer);
      EXPECT_EQ(p->GetPosition()[0], kDropX);
      EXPECT_EQ(p->GetPosition()[1], 1400.0f);
    }
    return n;
  };
  CrateMan* pCrates = CrateMan::GetInstance();
  static const char kText[] =
      "Crates = { MaxCratesOnLandscape = 10; PickupRadius = 20.0; ParachuteSpawnHeight = 1400.0; "
      "ParachuteDropHeight = 0.0; ParachuteDropSpeed = 2.0; SpawnEffect = \"Crate_Arrives\"; }";
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("crates", kText, kText + sizeof(kText) - 1);
  ASSERT_TRUE(pCrates->ApplyTweakData(pTree.Get()));
  ASSERT_EQ(pCrates->GetParams(CrateMan::kVehicleCrate).m_SpawnEffect, "Crate_Arrives");
  pParticles->BuildEffect("Crate_Arrives.txt", "File = dust.xml\n");
  Tick();
  EXPECT_EQ(spawned("Crate_Arrives"), 0);
  ASSERT_NE(pCrates->SpawnVehicleCrate(kVehicle_Tank, {kDropX, kTop}, true, 1), nullptr);
  Tick();
  EXPECT_EQ(spawned("Crate_Arrives"), 1);
  Tick(30);
  EXPECT_LE(spawned("Crate_Arrives"), 1);
}

TEST_F(VehicleCrateMatchTest, AHelicoptersPartsDropWithDoubleGravityAndNoDragOnceTheParachuteCloses) {
  BaseVehicle* pHeli = DropVehicle(kVehicle_Helicopter);
  ASSERT_NE(pHeli, nullptr);
  VehicleCrate* pCrate = CrateCarrying(pHeli);
  ASSERT_NE(pCrate, nullptr);
  // Let go at once: the parachute closes at the next step.
  pCrate->SetDropNow(true);
  EXPECT_TRUE(TickUntil([&] { return pCrate->GetCrateState() == BaseCrate::kCrateState_ParachuteClose; }, 10));
  for (uint32_t i = 0; i < pHeli->GetNumParts(); ++i) {
    VehiclePart* pPart = pHeli->GetPart(i);
    EXPECT_FLOAT_EQ(pPart->GetGravityResponse(), VehicleCrate::kHelicopterCloseGravity) << "part " << i;
    EXPECT_FLOAT_EQ(pPart->GetAirFriction(), 1.0f) << "part " << i;
  }
  EXPECT_TRUE(TickUntil([&] { return !pCrate->IsActive(); }, 3000));
  EXPECT_TRUE(pHeli->IsInPlay(false, false));
}

// A vehicle whose mesh has the crate's clips: "Drop" loops on its main
// channel while the parachute carries it, and the parachute stays closing
// for as long as "Close" plays there (longer than the crate's own time),
// after which the main channel is let go.
TEST_F(VehicleCrateMatchTest, AVehicleWithAMeshPlaysTheCratesClipsOnItsMainChannel) {
  vehicletest::NamedVehicleMesh named("CrateTestVehicle");
  ASSERT_TRUE(named.IsNamed());
  VehicleCrateClips clips;
  BaseVehicle* pTank = DropVehicle(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  EXPECT_EQ(pTank->GetMeshName(0), "CrateTestVehicle");
  BaseMesh* pMesh = pTank->GetCurrentMesh();
  ASSERT_NE(pMesh, nullptr);
  EXPECT_TRUE(pMesh->IsVisible());
  VehicleCrate* pCrate = CrateCarrying(pTank);
  ASSERT_NE(pCrate, nullptr);
  // Until the mesh has its clips the request waits.
  Tick(3);
  EXPECT_EQ(pTank->GetMainAnim(), -1);
  EXPECT_EQ(pCrate->GetAnimationRequest(), BaseCrate::kAnim_Fall);
  pMesh->SetClipLibrary(clips.p);
  const int32_t iDrop = pTank->GetAnimID("Drop"), iClose = pTank->GetAnimID("Close");
  ASSERT_GE(iDrop, 0);
  ASSERT_GE(iClose, 0);
  Tick(2);
  EXPECT_EQ(pTank->GetMainAnim(), iDrop);
  EXPECT_TRUE(pTank->IsMainAnimPlaying(iDrop));
  EXPECT_NE(pTank->GetChannel(BaseVehicle::kChannel_Main).m_Looping, 0);
  // The mesh follows the vehicle.
  Tick(90);
  EXPECT_TRUE(pTank->IsMainAnimPlaying(iDrop)) << "the drop loops";
  EXPECT_NEAR(pMesh->GetLogicalData().m_Position[0], pTank->GetPosition().x, 50.0f);
  EXPECT_NEAR(pMesh->GetLogicalData().m_Position[1], pTank->GetPosition().y, 50.0f);

  pCrate->SetDropNow(true);
  EXPECT_TRUE(TickUntil([&] { return pCrate->GetCrateState() == BaseCrate::kCrateState_ParachuteClose; }, 10));
  int32_t iClosingTicks = 0;
  while (pCrate->GetCrateState() == BaseCrate::kCrateState_ParachuteClose && iClosingTicks < 600) {
    Tick();
    ++iClosingTicks;
    if (iClosingTicks == 2) {
      EXPECT_EQ(pTank->GetMainAnim(), iClose);
      EXPECT_TRUE(pTank->IsMainAnimPlaying(iClose));
      EXPECT_FALSE(pTank->IsMainAnimPlaying(iDrop));
    }
  }
  const float fClose = pCrate->GetDesc().m_CloseSeconds;
  EXPECT_GT(iClosingTicks, static_cast<int32_t>(fClose * 60.0f) + 30);
  EXPECT_NEAR(iClosingTicks, 90, 3);
  EXPECT_FALSE(pTank->IsMainAnimPlaying(iClose));
  EXPECT_TRUE(TickUntil([&] { return !pCrate->IsActive(); }, 3000));
  EXPECT_EQ(pTank->GetMainAnim(), -1);
  EXPECT_TRUE(pTank->IsInPlay(false, false));
}

}  // namespace

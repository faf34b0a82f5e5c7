// The headless match of the vehicle tests: the program's round on built
// land with one vehicle of a kind, driven only by the logical input feed,
// and the tree's checksum kept after every tick for the comparison of two
// runs.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/ExplosionMan.h"
#include "game/input/InputSystem.h"
#include "game/input/PropertyInput.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/vehicles/VehicleData.h"
#include "game/vehicles/VehicleMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "game/world/PhysicsMan.h"
#include "tests/game/gadgets/GadgetMatchLand.h"
#include "tests/game/gadgets/GadgetTestSupport.h"

namespace vehicletest {

// The vehicle data held loaded for a test, with the intact damage level's
// "Mesh" naming a resource (the shipped data names no meshes) and text keys
// of the kind naming clips; put back (empty) and released when the test
// ends.
class NamedVehicleMesh {
 public:
  explicit NamedVehicleMesh(const char* pszMesh, int32_t iKind = kVehicle_Tank,
                            std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
    gadgettest::PrepareOnce();  // the scripts' folder
    VehicleData::Load();
    m_pKind = const_cast<QebScript::Datum*>(VehicleData::GetDatum(iKind));
    m_pName = m_pKind != nullptr ? m_pKind->Find("VehicleMeshes.Mesh0.Mesh") : nullptr;
    if (m_pName != nullptr) m_pName->SetValueText(pszMesh);
    for (const auto& k : keys) {
      if (m_pKind == nullptr) break;
      QebScript::Datum* p = m_pKind->Find(k.first);
      if (p == nullptr)
        p = QebScript::InsertText(m_pKind, k.first, k.second);
      else
        p->SetValueText(k.second);
      if (p != nullptr) m_Keys.push_back(p);
    }
  }
  ~NamedVehicleMesh() {
    if (m_pName != nullptr) m_pName->SetValueText("");
    for (QebScript::Datum* p : m_Keys) p->SetValueText("");
    VehicleData::Unload();
  }
  bool IsNamed() const { return m_pName != nullptr; }

 private:
  QebScript::Datum* m_pKind = nullptr;
  QebScript::Datum* m_pName = nullptr;
  std::vector<QebScript::Datum*> m_Keys;
};

// A clip library of named clips with their lengths (seconds), for a
// vehicle's mesh.
struct TestClips {
  XAnimClipLibrary* p;
  TestClips(std::initializer_list<std::pair<const char*, float>> clips)
      : p(static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>())) {
    p->AddRef();
    p->SetAttributeCount(1);
    for (const auto& c : clips) p->AddClip(XAnimClipInfo{c.first, c.second}, nullptr);
  }
  ~TestClips() { p->Release(); }
  TestClips(const TestClips&) = delete;
  TestClips& operator=(const TestClips&) = delete;
};

class VehicleMatchTest : public gadgettest::FedLandMatchTest {
 protected:
  static constexpr float kVehicleX = -800.0f;

  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  static bool Exploded(int32_t iCause) {
    const ExplosionMan* pExplosions = ExplosionMan::GetInstance();
    for (uint32_t i = 0; pExplosions != nullptr && i < pExplosions->GetCount(); ++i)
      if (pExplosions->GetEntry(i).m_Desc.m_Cause == iCause) return true;
    return false;
  }

  // A round of two teams of two with one vehicle of the kind at kVehicleX,
  // facing right, its creatures standing far to the left; ticks on to the
  // first turn. Answers the vehicle (null with a failure).
  BaseVehicle* StartWithVehicle(int32_t iKind) {
    m_Sums.clear();
    gadgettest::PrepareOnce();
    for (const char* psz : {"ZarnJumpSecondary", "ZarnEnterExitVehicle"})
      if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
    PhysicsMan::InstallStartUpHooks(nullptr);
    ExplosionMan::InstallStartUpHooks(nullptr);
    gadgettest::ClearMatchLand();
    gadgettest::SetMatchCreatureOptions();
    // The masks are there before the vehicles are set up, as in the program.
    m_pMasks = gadgettest::EnsureMatchMasks();
    matchflow_test::SpecOptions o;
    o.uTurnTimeSecs = 60;
    o.uZarnsPerTeam = 2;
    Start(o, [iKind] {
      MatchSpec::SetNumVehicles(1);
      MatchSpec::SetVehicleID(0, static_cast<uint32_t>(iKind));
      MatchSpec::SetVehiclePosition(0, XVector2f{kVehicleX, kTop + 40.0f});
      MatchSpec::SetVehicleFacing(0, kFacing_Right);
      MatchSpec::SetVehicleHealth(0, 0);
      MatchSpec::SetVehicleMaxHealth(0, 0);
    });
    m_pMasks = gadgettest::BuildMatchLand(kTop, 61.0f, 3000.0f);
    ZarnMan* pZarns = ZarnMan::GetInstance();
    for (int32_t i = 0; i < pZarns->GetNumZarns(); ++i) {
      Zarn* p = pZarns->GetZarnEntity(i);
      if (p == nullptr) continue;
      p->SetLegacyPositionXY(-1400.0f - 150.0f * static_cast<float>(i), -kTop - 20.0f);
      p->SetVelocityXY(0.0f, 0.0f);
      p->Wake();
    }
    EXPECT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }, 3000));
    VehicleMan* pVehicles = VehicleMan::GetInstance();
    EXPECT_NE(pZarns->GetCurrentZarnEntity(), nullptr);
    EXPECT_NE(pVehicles, nullptr);
    if (pZarns->GetCurrentZarnEntity() == nullptr || pVehicles == nullptr) return nullptr;
    BaseVehicle* pVehicle = pVehicles->FindVehicleToEnter({kVehicleX, kTop + 20.0f}, 1);
    EXPECT_NE(pVehicle, nullptr);
    if (pVehicle != nullptr) {
      EXPECT_EQ(static_cast<int32_t>(pVehicle->GetVehicleID()), iKind);
    }
    return pVehicle;
  }
  // The current creature walks up beside the vehicle.
  static void WalkUpTo(Zarn* pZarn, BaseVehicle* pVehicle) {
    pZarn->SetLegacyPositionXY(pVehicle->GetPosition().x - 20.0f, -kTop - 20.0f);
    pZarn->Wake();
  }
  // The enter/exit control pressed and released.
  void PressEnterExit() {
    Feed(GadgetInputEvents::kPositive, "ZarnEnterExitVehicle", 1.0f);
    Tick();
    Feed(GadgetInputEvents::kZero, "ZarnEnterExitVehicle", 0.0f);
  }
};

}  // namespace vehicletest

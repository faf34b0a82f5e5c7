// The movement tools' and the girder's costs (targets: the girder's
// placement test of a 120 x 20 beam 200 us, a jet pack update 2 us, a rope
// update with its swing step 10 us).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/app/GameOptions.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/GirderGadget.h"
#include "game/gadgets/JetPackGadget.h"
#include "game/gadgets/NinjaRopeGadget.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/NinjaRopePhysics.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "bench/game/gadgets/GadgetBenchSupport.h"
#include "tests/game/gadgets/GadgetClassList.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"
#include "tests/game/input/LogicalGuiInputFeed.h"

namespace {

// Land in every cell (the placement test samples them all) but never under
// a sample of the beam at the origin; right of x = 1000 a ceiling for the
// rope at y = -150 (legacy 150).
struct MovementGadgetsBenchLand {
  static bool IsSolid(float x, float y) { return y < -200.0f || (x > 1000.0f && y > -150.0f); }
  static bool AnySolid(const CollisionRect&) { return true; }
};

// One routed event of a kind on a named channel, as the input feed sends it.
void MovementGadgetsBenchSend(int32_t iKind, const char* pszChannel, float fValue) {
  logicalinputtest::Send(iKind, pszChannel != nullptr ? InputSystem::FindChannel(pszChannel) : 0, fValue);
}

struct MovementGadgetsBenchSet {
  MovementGadgetsBenchSet() {
    QebAssertCapture asserts;
    gadgettest::RegisterGadgetClasses();
    gadgettest::AddGadgetChannels();
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.25f);
    LandscapeCollisionMask::LandState land;
    land.pfnIsSolid = &MovementGadgetsBenchLand::IsSolid;
    land.pfnAnySolidIn = &MovementGadgetsBenchLand::AnySolid;
    LandscapeCollisionMask::SetLandState(land);
    pWorld = std::make_unique<physics_world_test::PhysicsWorld>();
    LogicalGuiInput::Initialise();
    pMan = new GadgetMan;
    pMan->Initialize();
    GadgetMan::SetMainInstance(pMan.Get());
    params = gadgetbench::CurrentCreatureParams(0x101);
  }
  std::unique_ptr<physics_world_test::PhysicsWorld> pWorld;
  QebPtr<GadgetMan> pMan;
  GadgetParams params;
};

MovementGadgetsBenchSet& MovementGadgetsBenchObjects() {
  static MovementGadgetsBenchSet* s_pSet = new MovementGadgetsBenchSet;
  return *s_pSet;
}

void BM_GirderTestPlacementOf120By20Beam(benchmark::State& state) {
  MovementGadgetsBenchSet& set = MovementGadgetsBenchObjects();
  QebAssertCapture asserts;
  QebPtr<QebScript::Datum> pDatum = gadgetbench::GadgetDatum(
      "Type = \"Normal\"; Height = 10.0; Width = 60.0; AltWidth = 30.0; Angles = 8;");
  auto* pGirder = static_cast<GirderGadget*>(set.pMan->GetGadget(GadgetMan::kGadget_Girder));
  pGirder->SetUp(14, pDatum.Get());
  GadgetParams params = set.params;
  pGirder->Select(&params);
  // An eighth of a turn: the bounding box is largest and every cell holds land.
  pGirder->UpdateGeometry(0.0f, 0.0f);
  bool bValid = false;
  for (auto _ : state) {
    bValid = pGirder->TestPlacement(0.0f, 0.0f);
    benchmark::DoNotOptimize(bValid);
  }
  state.counters["valid"] = bValid ? 1.0 : 0.0;
  pGirder->Deselect(&params);
}
BENCHMARK(BM_GirderTestPlacementOf120By20Beam);

void BM_JetPackUpdateWhileFlying(benchmark::State& state) {
  MovementGadgetsBenchSet& set = MovementGadgetsBenchObjects();
  QebAssertCapture asserts;
  QebPtr<QebScript::Datum> pDatum = gadgetbench::GadgetDatum(
      "MaxJetpackSpeed = 4.0; FuelDecayRate = 0.0; GravityScale = 2.0; InterestTimeOut = 1.0; TrailSound = "
      "\"\"; "
      "IdleSound = \"\"; ReleaseSound = \"\"; IdleReleaseSound = \"\";");
  auto* pJet = static_cast<JetPackGadget*>(set.pMan->GetGadget(GadgetMan::kGadget_JetPack));
  pJet->SetUp(7, pDatum.Get());
  GadgetParams params = set.params;
  pJet->Select(&params);
  pJet->SetInputValue(BaseGadget::kInput_Fire, 1.0f);
  pJet->UpdateGadget(params);
  params.m_OwnerFlags.m_Bits = 0x100;  // in the air
  params.m_OwnerValues[GadgetParams::kOwnerValue_Right] = 1.0f;
  params.m_OwnerValues[GadgetParams::kOwnerValue_Up] = 1.0f;
  params.m_VelX = 2.0f;
  for (auto _ : state) {
    params.m_Time += 1.0f / 60.0f;
    params.ResetOutput();
    pJet->UpdateGadget(params);
    benchmark::DoNotOptimize(params.m_OutForceY);
  }
  state.counters["flying"] = pJet->GetState() == JetPackGadget::kJetPackState_Flying ? 1.0 : 0.0;
  pJet->Deselect(&params);
}
BENCHMARK(BM_JetPackUpdateWhileFlying);

void BM_RopeUpdateWithItsSwingStep(benchmark::State& state) {
  MovementGadgetsBenchSet& set = MovementGadgetsBenchObjects();
  QebAssertCapture asserts;
  QebPtr<QebScript::Datum> pDatum = gadgetbench::GadgetDatum(
      "NinjaRopeMinLength = 10.0; NinjaRopeMaxLength = 300.0; NinjaRopeFireSpeed = 20.0; NinjaRopeReelSpeed "
      "= 2.0; "
      "NinjaRopeSwingSpeed = 0.1; DropRadialOffset = { x = 0.0; y = 0.0; } DropOriginOffset = { x = 0.0; y = "
      "0.0; }");
  auto* pRope = static_cast<NinjaRopeGadget*>(set.pMan->GetGadget(GadgetMan::kGadget_NinjaRope));
  pRope->SetUp(25, pDatum.Get());
  GadgetParams params = set.params;
  params.m_PosX = 1100.0f;
  params.m_PosY = 190.0f;
  pRope->Select(&params);
  physics_world_test::WorldTestEntity* pRoper =
      set.pWorld->Add(TaskType_Zarn, CollisionMask_SmallBox, params.m_PosX, params.m_PosY, 0);
  pRope->GetRope()->SetRoper(pRoper);
  set.pMan->GetAimAngleHelper()->SetAimAngle(1, 0.0f);
  MovementGadgetsBenchSend(GadgetInputEvents::kPositive, "ZarnFireWeapon", 1.0f);
  // The press is read once: the input feed clears its edges after each
  // tick (a press still set would fire again and let go).
  for (int i = 0; i < 20 && pRope->GetRopeState() != NinjaRopePhysics::kState_Attached; ++i) {
    params.m_Time += 1.0f / 60.0f;
    params.ResetOutput();
    pRope->UpdateGadget(params);
    MovementGadgetsBenchSend(GadgetInputEvents::kClear, nullptr, 0.0f);
  }
  MovementGadgetsBenchSend(GadgetInputEvents::kValue, "ZarnRight", 1.0f);
  params.m_OwnerFlags.m_Bits = 0x100;
  for (auto _ : state) {
    params.m_Time += 1.0f / 60.0f;
    params.ResetOutput();
    pRope->UpdateGadget(params);
    benchmark::DoNotOptimize(params.m_StateFlags.m_Bits);
  }
  state.counters["attached"] = pRope->GetRopeState() == NinjaRopePhysics::kState_Attached ? 1.0 : 0.0;
  pRope->Deselect(&params);
}
BENCHMARK(BM_RopeUpdateWithItsSwingStep);

}  // namespace

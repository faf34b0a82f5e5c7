/*
 * Gives tests an opened round to work on and a repeatable source of damage. Start builds the spec,
 * harness and round and ticks until the round is initialised; TickUntil then advances it, and
 * TearDown dismantles it.
 */
#include "tests/game/match/MatchFlowTestSupport.h"

#include "game/creatures/ZarnMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/PhysicsMan.h"

namespace matchflow_test {

void OpenRoundTest::Start(const SpecOptions& options, const std::function<void()>& adjust) {
  BuildMatchSpec(options);
  // Runs after the spec is locked but before the harness and round exist.
  if (adjust) adjust();
  m_pHarness = std::make_unique<FlowHarness>();
  AddLocalRound(*m_pHarness, options.uTeams, m_pEnder, m_pRound);
  // Starts out true without a callback, so the expectation below holds.
  bool bBuildingCalled = !m_OnRoundBuilding;
  for (int i = 0; i < 20 && !m_pRound->IsSignalled(BaseFlowLogic::kSignal_Init); ++i) {
    m_pHarness->Tick();
    PhysicsMan* pPhysics = PhysicsMan::GetMainInstance();
    if (!bBuildingCalled && pPhysics != nullptr && !pPhysics->IsEntitiesLocked() && PayloadMan::GetInstance() != nullptr) {
      bBuildingCalled = true;
      m_OnRoundBuilding();
    }
  }
  EXPECT_TRUE(bBuildingCalled) << "the round was built before the call";
  m_pRound->Open();
}

void OpenRoundTest::TearDown() {
  if (m_pHarness) {
    m_pHarness->GetTaskMan()->LockTaskTree(false);
    TaskMan::RemoveAllChildren(m_pHarness->GetRoot());
  }
  // The round and ender are released while the harness's managers still exist.
  m_pRound = nullptr;
  m_pEnder = nullptr;
  m_pHarness.reset();
}

// done is asked before each tick and once more at the end, so it should have no side effects.
bool OpenRoundTest::TickUntil(const std::function<bool()>& done, uint32_t uBudget) {
  for (uint32_t i = 0; i < uBudget && !done(); ++i) m_pHarness->Tick();
  return done();
}

// Targets follow from the tick: at 262, 262 / 131 = 2 selects kind 3.
void HurtCreaturesAndVehiclesNowAndThen(uint32_t uTick) {
  ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns != nullptr && uTick % 97 == 0 && pZarns->GetNumZarns() > 0)
    pZarns->AddPendingDamage(static_cast<int32_t>((uTick / 97) % static_cast<uint32_t>(pZarns->GetNumZarns())), 45);
  VehicleMan* pVehicles = VehicleMan::GetInstance();
  if (pVehicles != nullptr && uTick % 131 == 0) {
    BaseVehicle* p = pVehicles->FindVehicleOfKind(1 + static_cast<int32_t>((uTick / 131) % 9), false);
    if (p != nullptr) {
      p->SetUpVehicle({static_cast<float>(uTick % 400), 0.0f}, BaseVehicle::kFacing_Right, 30, 0);
      p->SetSettling(false);
      p->AddPendingDamage(50, 0);
    }
  }
}

}  // namespace matchflow_test

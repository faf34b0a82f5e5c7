// A headless match for the shot planner's tests: the source tree's scripts
// and equipment data, a match of two teams (team 0 a computer team playing
// "Earthzarn", team 1 human) with one creature each unless asked for more,
// the main physics manager with the game's gravity, flat land below y = 0,
// the turn statistics with team 0 on turn, the AI's random stream and the
// shot simulations in Shot mode (each with its gadget manager) with the
// main update open. Explosions of a
// shot simulation reach it through the explosion manager's simulation hook,
// as in the program.
#pragma once

#include <cstdint>
#include <memory>

#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIPhantomZarn.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AISimulationState.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/ExplosionMan.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/tasktree/Property.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/ai/AISimTestClasses.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/gadgets/GadgetClassList.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace ai_shot_test {

inline bool FlatLandBelowZero(float, float y) { return y < 0.0f; }
inline bool NoLandIn(const CollisionRect&) { return false; }
// The flat land below y = 0 for a world rectangle (either edge order).
inline bool FlatLandIn(const CollisionRect& r) { return (r.top < r.bottom ? r.top : r.bottom) < 0.0f; }

class ShotWorld {
 public:
  // Creatures per team (team 0 plays the turn).
  // With bThreaded the shot jobs run on the game job pool, which the test
  // runs between planner updates as the task manager's tick would.
  // With bLandEntity the land also stands in the physics tables (the
  // simulations copy it), so that entities settle and stand on it there.
  explicit ShotWorld(uint32_t uZarnsTeam0 = 1, uint32_t uZarnsTeam1 = 1, uint32_t uShotSims = 2,
                     bool bThreaded = false, bool bLandEntity = false) {
    QebLogicalRandomSeed(1);
    equiptest::MountScripts();
    EquipData::Load();
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.15f);
    GameOptions::SetUint("AIMaxSimulations.Traversal", 0);
    GameOptions::SetUint("AIMaxSimulations.Shot", uShotSims);
    GameOptions::SetUint("AIMaxSimulations.Legacy", 1);
    GameOptions::SetBool("AIThreadedSimEnabled.Traversal", false);
    GameOptions::SetBool("AIThreadedSimEnabled.Shot", bThreaded);
    ai_sim_test::RegisterSimulationClasses();
    // Each simulation's gadget manager, whose gadgets the gun, melee and
    // air-raid tests fire on the phantom.
    gadgettest::RegisterGadgetClasses();
    gadgettest::AddGadgetChannels();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    MatchSpec::SetTeamZarnCount(0, uZarnsTeam0);
    MatchSpec::SetTeamZarnCount(1, uZarnsTeam1);
    MatchSpec::SetTeamAICharacter(0, "Earthzarn");
    MatchSpec::SetTeamAICharacter(1, "");
    MatchSpec::SetNumAlliances(2);
    for (uint32_t a = 0; a < 2; ++a) {
      MatchSpec::SetNumAllianceTeams(a, 1);
      MatchSpec::SetAllianceTeam(a, 0, a);
    }
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    LandscapeCollisionMask::LandState land;
    land.pfnIsSolid = &FlatLandBelowZero;
    // With the land entity the physics meets the flat land (creatures
    // stand on it); without, entities pass through it.
    land.pfnAnySolidIn = bLandEntity ? &FlatLandIn : &NoLandIn;
    LandscapeCollisionMask::SetLandState(land);
    m_pPhysics = std::make_unique<physics_world_test::PhysicsWorld>();
    if (bLandEntity) m_pPhysics->AddLandEntity();
    m_pTurn = new BaseTurnStats;
    m_pTurn->SetCurrentTeamIndex(0);
    m_pTurn->SetWaterLevel(-500.0f, false);
    m_pRound = new BaseRoundStats;
    m_pZarns = new ZarnMan;
    m_pZarns->Initialize();
    m_pMap = new AIInfluenceMap;
    m_pExplosions = new ExplosionMan;
    ExplosionMan::SetSimulationHook(&AISimulationManager::ApplyExplosionToSimulation);
    m_pSims = new AISimulationManager;
    m_pSims->Initialize();
  }
  ~ShotWorld() {
    if (m_pSims) {
      if (m_pSims->IsInMainUpdate()) m_pSims->EndMainUpdate();
      m_pSims->OnRemoved();
    }
    m_pSims = nullptr;
    ExplosionMan::SetSimulationHook(nullptr);
    m_pExplosions = nullptr;
    Property::SetSimulationUpdate(false);
    m_pMap = nullptr;
    m_pZarns = nullptr;
    m_pRound = nullptr;
    m_pTurn = nullptr;
    m_pPhysics.reset();
    LandscapeCollisionMask::SetLandState(LandscapeCollisionMask::LandState());
    MatchSpec::Kill();
    GameOptions::Release();
    while (EquipData::GetLoadCount() > 0) EquipData::Unload();
  }
  // Whether either capture (the physics world's is the inner one) has it.
  bool HasAssert(const char* pszText) const {
    return m_Asserts.HasExpression(pszText) || m_pPhysics->m_Asserts.HasExpression(pszText);
  }
  // The creature stood at a world point (y up), its feet on the land, at
  // rest there as after a tick of the match (its last motion saved: a blow
  // measures its reach from where the creature stood last).
  Zarn* Place(int32_t iIndex, float x, float y) {
    Zarn* p = m_pZarns->GetZarnEntity(iIndex);
    if (p == nullptr) return nullptr;
    p->SetLegacyPositionXY(x, -y);
    p->SetPositionXY(x, y);
    p->SaveLastMotion();
    return p;
  }
  // The match's water rise setting (2 rises fMediumRise a turn) and the
  // water at fLevel: the turn statistics are made anew to read the rise.
  void SetRisingWater(uint32_t uRise, float fMediumRise, float fLevel) {
    MatchSpecDebug::BeginHack();
    MatchSpec::SetWaterRiseSetting(static_cast<eWaterRiseRate>(uRise));
    MatchSpecDebug::EndHack();
    GameOptions::SetFloat("WaterRiseAmount_Medium", fMediumRise);
    m_pTurn = nullptr;
    m_pTurn = new BaseTurnStats;
    m_pTurn->SetCurrentTeamIndex(0);
    m_pTurn->SetWaterLevel(fLevel, false);
  }
  // Team 0's first creature plays; the planner's nodes, targets and list.
  void StartTurn(AIShotMan& shots, AINodeMan& nodes) {
    m_pZarns->BeginZarnTurn(0);
    m_pSims->SetSimMode(AISimMode::kShot);
    m_pSims->BeginMainUpdate();
    nodes.BuildStartNode(m_pZarns->GetCurrentZarnEntity(-1));
    shots.SetNodeMan(&nodes);
    shots.BuildTargets(m_pZarns->GetCurrentZarnEntity(-1));
  }

  QebAssertCapture m_Asserts;
  std::unique_ptr<physics_world_test::PhysicsWorld> m_pPhysics;
  QebPtr<BaseTurnStats> m_pTurn;
  QebPtr<BaseRoundStats> m_pRound;
  QebPtr<ZarnMan> m_pZarns;
  QebPtr<AIInfluenceMap> m_pMap;
  QebPtr<ExplosionMan> m_pExplosions;
  QebPtr<AISimulationManager> m_pSims;
};

}  // namespace ai_shot_test

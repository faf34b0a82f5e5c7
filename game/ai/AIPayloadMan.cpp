/*
 * Keeps, for one AI simulation, a pool of ready-made payloads per kind, launches them on request
 * and steps them until they end. The simulation id has to be set before Initialize, because pool
 * creation stamps it on the payloads and looks up that simulation's physics with it. A launch
 * enters through Drop, directly or routed by simulation id, takes a payload from FindFreePayload
 * and enters it in the simulation. PumpSimulation then advances what is in play and writes the
 * flight's path, distance and overhead passes into the shot data. ResetPayloads clears the field
 * for another run while the pools keep their payloads.
 */
#include "game/ai/AIPayloadMan.h"

#include <cmath>
#include <string>

#include "game/ai/AIDebug.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AIShotSimData.h"
#include "game/ai/AIShotTestJob.h"
#include "game/ai/AISimulationManager.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/FirePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_AIPayloadManInfo = {
    "AIPayloadMan", 0, sizeof(AIPayloadMan), &CLSID_AIPayloadMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass AIPayloadMan::c_class(&s_AIPayloadManInfo, &BaseManager::c_class,
                                   &QebCreateTracked<AIPayloadMan>, kCategoryEntity, nullptr);

// The pools in the order they are made: kind, count, reuse.
const AIPayloadMan::PoolSpec AIPayloadMan::kPoolSpecs[kNumPoolSpecs] = {
    {PayloadEnum::kPayload_Bazooka, 1, true},
    {PayloadEnum::kPayload_SilverGrenade, 1, true},
    {PayloadEnum::kPayload_Grenade, 1, true},
    {PayloadEnum::kPayload_GoldenBazooka, 1, true},
    {PayloadEnum::kPayload_HolyHandGrenade, 1, true},
    {PayloadEnum::kPayload_ClusterBomb, 1, true},
    {PayloadEnum::kPayload_ClusterFragment, 4, false},
    {PayloadEnum::kPayload_BananaBomb, 1, true},
    {PayloadEnum::kPayload_BananaFragment, 4, false},
    {PayloadEnum::kPayload_Dynamite, 1, true},
    {PayloadEnum::kPayload_Mine, 1, true},
    {PayloadEnum::kPayload_Sheep, 1, true},
    {PayloadEnum::kPayload_OldLady, 1, true},
    {PayloadEnum::kPayload_HomingMissile, 1, true},
    {PayloadEnum::kPayload_AirStrike, 15, true},
    {PayloadEnum::kPayload_Donkey, 1, true},
    {PayloadEnum::kPayload_CarpetBomb, 15, true},
    {PayloadEnum::kPayload_UnwantedPresent, 1, true},
    {PayloadEnum::kPayload_DodgyPhoneBattery, 1, true},
    {PayloadEnum::kPayload_StaticMortar, 1, false},
    {PayloadEnum::kPayload_StaticMortarFragment, 10, false},
    {PayloadEnum::kPayload_StaticFlameThrower, 10, false},
    {PayloadEnum::kPayload_TankGun, 1, false},
    {PayloadEnum::kPayload_HelicopterGun, 11, false},
    {PayloadEnum::kPayload_OilFire, 10, false},
    {PayloadEnum::kPayload_BazookaPie, 1, true},
    {PayloadEnum::kPayload_GasGrenade, 1, true},
    {PayloadEnum::kPayload_ClusterBombMk2, 1, true},
    {PayloadEnum::kPayload_ClusterFragmentMk2, 4, false},
    {PayloadEnum::kPayload_BarbecuedSheep, 1, true},
    {PayloadEnum::kPayload_BunkerBuster, 1, true},
    {PayloadEnum::kPayload_Electromagnet, 1, true},
    // The demon strike's bombs, a strike's worth like the air strike's.
    {PayloadEnum::kPayload_DemonStrike, 15, true},
};

namespace AIPayloadManLocal {

// One simulation step in seconds, about 0.0167. PumpSimulation uses it to recognise the last step
// of a run and to allow one step beyond the payload time limit.
constexpr float kStep = 1.0f / 60.0f;

void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed("AIPayloadMan", iLine, pszExpression);
}

// Fused payloads that go off as soon as they come to rest in a simulation.
bool ExplodesWhenSettled(int32_t iKind) {
  switch (iKind) {
    case PayloadEnum::kPayload_Grenade:
    case PayloadEnum::kPayload_HolyHandGrenade:
    case PayloadEnum::kPayload_ClusterBomb:
    case PayloadEnum::kPayload_BananaBomb:
    case PayloadEnum::kPayload_Dynamite:
    case PayloadEnum::kPayload_Mine:
    case PayloadEnum::kPayload_UnwantedPresent:
    case PayloadEnum::kPayload_ClusterBombMk2:
      return true;
    default:
      return false;
  }
}

// Fires and magnets: they end when still, or after six seconds.
bool EndsWhenStill(int32_t iKind) {
  return iKind == PayloadEnum::kPayload_FlameThrower || iKind == PayloadEnum::kPayload_OilFire ||
         iKind == PayloadEnum::kPayload_Electromagnet ||
         iKind == PayloadEnum::kPayload_IndustrialElectromagnet;
}

}  // namespace AIPayloadManLocal

AIPayloadMan::AIPayloadMan() = default;

// After OnRemoved the pools are already empty and this does nothing; it matters when the manager
// goes without having been removed.
AIPayloadMan::~AIPayloadMan() { ForgetPayloads(); }

// Meant to be called once, with a valid id, and before Initialize: CreatePool copies the id into
// each payload, and Drop refuses any request whose id differs from it.
void AIPayloadMan::SetSimulationID(int32_t iSimID) {
  if (iSimID == -1) AIPayloadManLocal::Report(__LINE__, "uSimID != Simulation::kInvalidSimID");
  if (m_SimulationID != -1)
    AIPayloadManLocal::Report(__LINE__, "m_SimulationID == Simulation::kInvalidSimID");
  m_SimulationID = iSimID;
}

void AIPayloadMan::Initialize() {
  BaseManager::Initialize();
  for (Pool& pool : m_Pools) {
    pool.m_AllowReuse = false;
    pool.m_Payloads.clear();
  }
  // A false answer from CreatePool is ignored here, since a kind without a class simply keeps an
  // empty pool and its launches fail later in FindFreePayload.
  for (const PoolSpec& spec : kPoolSpecs) CreatePool(spec.m_Kind, spec.m_Count, spec.m_AllowReuse);
}

// Does no payload work: the payloads move only when PumpSimulation is called, on the shot's clock
// and not on this manager's own update.
float AIPayloadMan::LogicUpdate(float) { return TaskMan::kLogicStep; }

void AIPayloadMan::OnRemoved() {
  // Has to come before the clear below, because it reaches the payloads by walking the pools.
  ForgetPayloads();
  for (Pool& pool : m_Pools) pool.m_Payloads.clear();
  BaseManager::OnRemoved();
}

// The pooled payloads hold collision ids in the live table: the live
// manager forgets them before they go.
void AIPayloadMan::ForgetPayloads() {
  PhysicsMan* pLive = PhysicsMan::GetMainInstance();
  for (Pool& pool : m_Pools)
    for (QebPtr<BasePayload>& p : pool.m_Payloads) {
      if (pLive != nullptr) pLive->ForgetEntity(p.Get());
      // (The simulation's manager may be gone before them.)
      p->ForgetPhysicsMan();
    }
}

// Names the kinds of the pool table that have no class yet, separated by commas. When each kind is
// built the result is empty, so a caller can test for that instead of printing a line.
std::string AIPayloadMan::LeastFormLine() {
  std::string strKinds;
  for (const PoolSpec& spec : kPoolSpecs) {
    if (PayloadMan::IsKindBuilt(spec.m_Kind)) continue;
    if (!strKinds.empty()) strKinds += ", ";
    strKinds += PayloadEnum::GetPayloadName(spec.m_Kind);
  }
  if (strKinds.empty()) return strKinds;
  return "AIPayloadMan: least form, these payload kinds have no payload class yet: " + strKinds +
         "; their simulation pools are empty and a simulated launch of them is refused";
}

// Answers true only when at least one payload was made. Kind 0 and kinds from kNumKinds up are
// refused, since the kind indexes m_Pools directly.
bool AIPayloadMan::CreatePool(int32_t iKind, uint32_t uCount, bool bAllowReuse) {
  using namespace AIPayloadManLocal;
  if (iKind <= 0 || iKind >= kNumKinds) {
    Report(__LINE__, "(PayloadID != kPayload_None) && (PayloadID < kPayload_Max)");
    return false;
  }
  if (uCount >= kHandlesPerKind) {
    Report(__LINE__, "Count < 256");
    return false;
  }
  Pool& pool = m_Pools[iKind];
  if (!pool.m_Payloads.empty()) Report(__LINE__, "List->m_Head == 0");
  pool.m_AllowReuse = bAllowReuse;
  pool.m_Payloads.clear();
  // A kind without its own class gets no payloads: it must never fly as
  // another kind.
  if (!PayloadMan::IsKindBuilt(iKind)) return false;
  pool.m_Payloads.reserve(uCount);
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  // The unsigned cast turns an unset id of -1 into 4294967295, which fails the range test, so the
  // payloads then keep the live physics manager they register with.
  PhysicsMan* pSimPhysics =
      pSims != nullptr && static_cast<uint32_t>(m_SimulationID) < pSims->GetMaxSimulations()
          ? pSims->GetSimPhysicsMan(m_SimulationID)
          : nullptr;
  for (uint32_t i = 0; i < uCount; ++i) {
    QebPtr<BasePayload> p = PayloadMan::CreatePayloadOfKind(iKind);
    if (!p) {
      Report(__LINE__, "pSimPayload != NULL");
      continue;
    }
    p->SetPayloadID(iKind);
    p->SetSimulationID(m_SimulationID);
    // Handles are unique across the pools: kind k owns k * kHandlesPerKind up to (k + 1) *
    // kHandlesPerKind - 1. The count check above keeps i inside that block, so a larger pool would
    // run into the next kind's handles.
    p->SetHandle(static_cast<uint32_t>(iKind) * kHandlesPerKind + i);
    // The pool index selects the random set, so fires of the same pool each load by a different
    // index.
    if (p->GetClass()->IsKindOf(&FirePayload::c_class)) static_cast<FirePayload*>(p.Get())->LoadRandomSet(i);
    AddChild(p.Get());
    // An id of its own in the live table (which each simulation copies),
    // moving in this simulation's manager.
    p->RegisterWithPhysicsMan(PhysicsMan::GetMainInstance());
    if (pSimPhysics != nullptr) p->UseSimulationPhysicsMan(pSimPhysics);
    // Payloads wait suspended in the pool; Drop resumes the one it launches.
    p->Suspend();
    pool.m_Payloads.push_back(p);
  }
  return !pool.m_Payloads.empty();
}

// Takes the first payload that is fully out of play, or else the one with the earliest drop time.
// That one is handed out only if the pool allows reuse or it no longer counts as in play by the
// narrower test. With one bazooka in flight, a second request gets the same bazooka; with four
// cluster fragments in flight, a fifth request fails. Nothing is reserved, so two calls without a
// launch between them give the same payload.
HRESULT AIPayloadMan::FindFreePayload(int32_t iKind, BasePayload*& pOut) {
  pOut = nullptr;
  if (iKind <= 0 || iKind >= kNumKinds || m_Pools[iKind].m_Payloads.empty()) return E_FAIL;
  const Pool& pool = m_Pools[iKind];
  BasePayload* pBest = nullptr;
  for (const QebPtr<BasePayload>& p : pool.m_Payloads) {
    if (!p->IsInPlay(true, false)) {
      pBest = p.Get();
      break;
    }
    // The oldest in play; on equal times the earlier one stays.
    if (pBest == nullptr || p->GetDropTime() < pBest->GetDropTime()) pBest = p.Get();
  }
  if (pBest->IsInPlay(false, false) && !pool.m_AllowReuse) return E_FAIL;
  if (pBest->IsCollisionActive() && !pBest->IsInPlay(true, false))
    AIPayloadManLocal::Report(__LINE__, "!(*Best)->IsCollisionActive()");
  pOut = pBest;
  return S_OK;
}

// Null means that nothing was launched: bad kind, another simulation's request, no payload to
// spare, or a payload that did not stay in play after its drop. The returned pointer still belongs
// to the pool.
BasePayload* AIPayloadMan::Drop(const PayloadDrop& drop) {
  using namespace AIPayloadManLocal;
  if (drop.m_Kind == PayloadEnum::kPayload_None || drop.m_Kind >= kNumKinds || drop.m_Kind < 0) {
    Report(__LINE__, "ePayload != kPayload_None && ePayload != kPayload_Max");
    return nullptr;
  }
  if (drop.m_SimulationID != m_SimulationID) return nullptr;
  BasePayload* p = nullptr;
  if (FindFreePayload(drop.m_Kind, p) != S_OK) return nullptr;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  // The payload has to be entered in the simulation before it is dropped and resumed; if that is
  // refused it stays as it was.
  if (pSims == nullptr || !pSims->AddEntity(p, m_SimulationID)) return nullptr;
  p->Drop(drop);
  p->Resume();
  if (!p->IsInPlay(false, false)) return nullptr;
  // The shot test's steps are bounded by the weapon of what flies.
  if (AIShotMan* pShots = AIShotMan::GetInstance(); pShots != nullptr)
    pShots->LimitShotJobUpdates(m_SimulationID, p->GetEquipID());
  return p;
}

bool AIPayloadMan::DropSimPayload(const PayloadDrop& drop) { return Drop(drop) != nullptr; }

// The unsigned comparison also rejects negative ids, so a drop carrying -1 is refused here and not
// routed anywhere.
BasePayload* AIPayloadMan::RouteSimulationDrop(const PayloadDrop& drop) {
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  if (pSims == nullptr || static_cast<uint32_t>(drop.m_SimulationID) >= pSims->GetMaxSimulations())
    return nullptr;
  AIPayloadMan* pPayloads = pSims->GetSimPayloadMan(drop.m_SimulationID);
  return pPayloads != nullptr ? pPayloads->Drop(drop) : nullptr;
}

// Finds a payload and the physics manager it would move in, without launching it. Both outputs
// count only when the answer is true: if just the physics manager is absent, pPayload is already
// filled in.
bool AIPayloadMan::FindSimulationSpawnPayload(int32_t iSimID, int32_t iKind, BasePayload*& pPayload,
                                              PhysicsMan*& pPhysics) {
  pPayload = nullptr;
  pPhysics = nullptr;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  if (pSims == nullptr || static_cast<uint32_t>(iSimID) >= pSims->GetMaxSimulations()) return false;
  AIPayloadMan* pPayloads = pSims->GetSimPayloadMan(iSimID);
  if (pPayloads == nullptr || pPayloads->FindFreePayload(iKind, pPayload) != S_OK) return false;
  pPhysics = pSims->GetSimPhysicsMan(iSimID);
  return pPhysics != nullptr;
}

void AIPayloadMan::EmptyRandomLatches() {
  for (Pool& pool : m_Pools)
    for (QebPtr<BasePayload>& p : pool.m_Payloads) p->EmptyRandomLatches();
}

// Takes everything out of play so the pools can serve the next run; with bKeep set, the payloads
// are left where they are.
void AIPayloadMan::ResetPayloads(bool bKeep) {
  if (bKeep) return;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  PhysicsMan* pPhysics = pSims != nullptr ? pSims->GetSimPhysicsMan(m_SimulationID) : nullptr;
  if (pPhysics == nullptr) return;
  pPhysics->RegisterLogicalRanges();
  for (Pool& pool : m_Pools)
    for (QebPtr<BasePayload>& p : pool.m_Payloads) {
      if (p->IsInPlay(false, false)) {
        // Ranges are registered ahead of each change to a payload here, as in PumpSimulation; keep
        // that order when adding a change.
        p->RegisterLogicalRanges();
        p->RemoveFromPlay();
      }
      // A removal completes in the payload's next step.
      for (int32_t i = 0; i < 2 && p->IsInPlay(true, false); ++i) {
        p->RegisterLogicalRanges();
        p->PayloadLogicUpdate(0.0f);
      }
    }
}

// Answers false when the item's pool is empty or has nothing to give, which also covers an item
// without a payload, as FindFreePayload refuses kind 0 and below.
bool AIPayloadMan::ExplodeAt(int32_t iEquip, const CollisionVec2& world) {
  const int32_t iKind = static_cast<int32_t>(EquipEnum::GetPayloadID(iEquip));
  if (iKind == PayloadEnum::kPayload_None)
    AIPayloadManLocal::Report(__LINE__, "payloadType != kPayload_None");
  BasePayload* p = nullptr;
  if (FindFreePayload(iKind, p) != S_OK) return false;
  // Explode takes legacy landscape coordinates, as its calls in PumpSimulation do, so the world
  // position is converted first.
  const CollisionVec2 legacy = LegacyLandscape::WorldToLegacy(world.x, world.y);
  // The same explosion the payload would make there, stamped with this
  // simulation; the payload itself stays out of play.
  p->Explode(legacy);
  return true;
}

// One step for each payload in play: decide whether it ends, record its path, then run its own
// logic. True means the simulation is over. A payload counts as in play before it is stepped, so
// the call in which the last one ends still answers false and the next call answers true, unless
// the time limit is passed.
bool AIPayloadMan::PumpSimulation(AIShotSimData& simData) {
  using namespace AIPayloadManLocal;
  const float fElapsed = simData.m_ElapsedTime;
  bool bAnyInPlay = false;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pShooter = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  for (Pool& pool : m_Pools) {
    for (size_t i = 0; i < pool.m_Payloads.size(); ++i) {
      BasePayload* p = pool.m_Payloads[i].Get();
      if (!p->IsInPlay(true, false)) continue;
      bAnyInPlay = true;
      const int32_t iKind = p->GetPayloadID();
      // The shot's own path: the first payload of a pool, unless its drop
      // exempted it (a fragment of another payload).
      const bool bTracked = i == 0 && !p->IsTrackingExempt();
      if (p->IsInPlay(false, false)) {
        if (ExplodesWhenSettled(iKind)) {
          if (p->IsSettled()) p->Explode(p->GetLegacyPosition());
        } else if (iKind == PayloadEnum::kPayload_Sheep) {
          // A sheep goes off on the last step of its run: with a run time of 2 s it explodes once
          // the elapsed time reaches about 1.983 s.
          if (simData.m_RunTime <= fElapsed + kStep) p->Explode(p->GetLegacyPosition());
        } else if (EndsWhenStill(iKind)) {
          const CollisionVec2 v = p->GetVelocity();
          // The squared limit 1e-18 means a speed below 1e-9. The 0.1 s wait keeps a payload that
          // starts without speed from being removed at once.
          if ((v.x * v.x + v.y * v.y < 1e-18f && fElapsed > 0.1f) || fElapsed > 6.0f) p->RemoveFromPlay();
        }
        // Asked again because the rules above may just have exploded or removed the payload.
        if (p->IsInPlay(false, false)) {
          if (p->IsDrowning()) {
            p->RemoveFromPlay();
          } else if (fElapsed > kMaxPayloadSecs) {
            const std::string strLine = std::string("[AIPayloadMan::PumpSimulation] ") +
                                        PayloadEnum::GetPayloadName(iKind) + "[" + std::to_string(iKind) +
                                        "] simulation took too long! Payload logic or physics issue..?";
            AIDebug::Print(strLine.c_str());
            p->RemoveFromPlay();
          }
        }
        if (!simData.m_AffectedByMagnet && p->IsMagnetAttracted()) simData.m_AffectedByMagnet = true;
        // Still runs in the step that ends the payload, so the path includes that step.
        if (bTracked) {
          const CollisionVec2 L{p->GetLogicalBlock().m_DropWorldPosition[0],
                                p->GetLogicalBlock().m_DropWorldPosition[1]};
          const CollisionVec2 pos = p->GetPosition();
          // The lowest height at which a pass over the launch point counts: one shooter's height
          // below it, or the launch height itself when there is no shooter.
          const float T = L.y - (pShooter != nullptr ? pShooter->GetCollisionSize().y : 0.0f);
          const int32_t iEquip = p->GetEquipID();
          if (EquipEnum::GetGadgetType(iEquip) == 1 && iEquip != EquipEnum::kEquip_HelicopterGun) {
            const float d = pos.x - L.x;
            // Counting starts only once the payload has been behind its launch point. Launched at
            // x = 10 facing 1, it gives d = -0.5 at x = 9.5, and the count becomes 1. Moving on to
            // x = 10.2 gives -0.5 * 0.2 = -0.1, a change of side, and the count becomes 2. A
            // facing other than 0 or 1 makes f zero, so counting never starts.
            if (simData.m_OverheadPasses == 0) {
              const int32_t iFacing = p->GetFacing();
              const float f = iFacing == 0 ? -1.0f : (iFacing == 1 ? 1.0f : 0.0f);
              if (f * d < 0.0f) simData.m_OverheadPasses = 1;  // behind its launch point
            } else if (simData.m_TravelDistance > 1e-9f && pos.y >= T &&
                       (simData.m_PayloadPos[0] - L.x) * d <= 0.0f) {
              ++simData.m_OverheadPasses;  // back over the launch point's vertical
            }
          }
          // m_PayloadPos holds the previous step's position up to here. The crossing test above
          // and this distance both need it, so it may be overwritten only afterwards.
          const float dx = pos.x - simData.m_PayloadPos[0], dy = pos.y - simData.m_PayloadPos[1];
          simData.m_TravelDistance += std::sqrt(dx * dx + dy * dy);
          simData.m_PayloadPos[0] = pos.x;
          simData.m_PayloadPos[1] = pos.y;
        }
      }
      p->RegisterLogicalRanges();
      // Receives the simulation's elapsed time, not the length of a step.
      p->LogicUpdate(fElapsed);
    }
  }
  // The limit lies one step beyond the payloads' own, so an overdue payload is first removed by
  // the check in the loop.
  return !bAnyInPlay || fElapsed > kStep + kMaxPayloadSecs;
}

// True only for a payload that is also a simulation copy; a live payload, another kind of entity
// or null gives false.
bool AIPayloadMan::IsSimPayload(DestructibleEntity* pEntity) {
  return pEntity != nullptr && pEntity->GetClass()->IsKindOf(&BasePayload::c_class) &&
         pEntity->IsSimulationCopy();
}

uint32_t AIPayloadMan::GetPoolSize(int32_t iKind) const {
  return iKind >= 0 && iKind < kNumKinds ? static_cast<uint32_t>(m_Pools[iKind].m_Payloads.size()) : 0u;
}

// The pointer is borrowed: the pool owns the payload, which may be in or out of play.
BasePayload* AIPayloadMan::GetPooled(int32_t iKind, uint32_t uIndex) const {
  if (iKind < 0 || iKind >= kNumKinds || uIndex >= m_Pools[iKind].m_Payloads.size()) return nullptr;
  return m_Pools[iKind].m_Payloads[uIndex].Get();
}

// Passes the same query to each payload in play, so their answers gather in one object. Payloads
// whose removal is still pending are not asked.
uint32_t AIPayloadMan::CollectPayloadStatus(PayloadInputQuery& rQuery) {
  uint32_t uAsked = 0;
  for (Pool& pool : m_Pools)
    for (QebPtr<BasePayload>& p : pool.m_Payloads)
      if (p->IsInPlay(false, false)) {
        p->HandleGadgetInput(rQuery);
        ++uAsked;
      }
  return uAsked;
}

// True means the simulation was found, even if no payload was in play to answer.
bool AIPayloadMan::CollectSimulationStatus(int32_t iSimID, PayloadInputQuery& rQuery) {
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  if (pSims == nullptr || static_cast<uint32_t>(iSimID) >= pSims->GetMaxSimulations()) return false;
  AIPayloadMan* pPayloads = pSims->GetSimPayloadMan(iSimID);
  if (pPayloads == nullptr) return false;
  pPayloads->CollectPayloadStatus(rQuery);
  return true;
}

// Uses the wider test, which includes payloads whose removal is still pending, so it can exceed
// the number asked by CollectPayloadStatus.
uint32_t AIPayloadMan::CountInPlay() const {
  uint32_t n = 0;
  for (const Pool& pool : m_Pools)
    for (const QebPtr<BasePayload>& p : pool.m_Payloads)
      if (p->IsInPlay(true, false)) ++n;
  return n;
}

// ---- logical data: one byte of its own ----

FLOW_DATA_DEFINE_CHAIN(AIPayloadMan, BaseManager, m_Ld)
FLOW_DATA_DEFINE_NAMES(AIPayloadMan, BaseManager, m_Ld)

uint32_t AIPayloadMan::RestoreData(const uint8_t* pIn) {
  FlowData::Restore(this, "AIPayloadMan", &m_Ld, pIn, kOwnDataSize);
  // This class's bytes come first and the base's follow, so the base reads from just past them.
  // The sum tells the caller how far to advance.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

void AIPayloadMan::RegisterLogicalRanges() {
  BaseManager::RegisterLogicalRanges();
  // The end pointer is one past m_Ld, so the range covers exactly that member; the base registers
  // its own.
  Property::RegisterLogicalRange(&m_Ld, &m_Ld + 1);
}

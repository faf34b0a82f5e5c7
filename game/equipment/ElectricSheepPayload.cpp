/*
 * Gives a walking sheep a repeating shock driven by one timer. Drop arms the timer, LogicUpdate
 * counts it down after the sheep's own update, and at 0 FindTarget chooses the entity whose
 * position the chained payloads are released at. The timer, delay and range live in the logical
 * block, which is checked as a whole before a restore writes it.
 */
#include "game/equipment/ElectricSheepPayload.h"

#include <cmath>
#include <cstring>

#include "game/equipment/EquipData.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_ElectricSheepPayload = {
    0xF23C3831, 0xCFB7, 0x4105, {0x85, 0xC1, 0x24, 0xE2, 0xE9, 0x50, 0x77, 0x73}};

static const QebClassInfo s_ElectricSheepPayloadInfo = {
    "ElectricSheepPayload", 0, sizeof(ElectricSheepPayload), &CLSID_ElectricSheepPayload, &g_GameUnit, 0, 0, 0,
    nullptr, nullptr};
XEntityClass ElectricSheepPayload::c_class(&s_ElectricSheepPayloadInfo, &SheepPayload::c_class,
                                           &QebCreateTracked<ElectricSheepPayload>, kCategoryEntity, nullptr);

ElectricSheepPayload::ElectricSheepPayload() {
  m_ExplodeMode = 1;
  m_Electric.m_ShockDelay = 1.0f;
  // LogicUpdate fires at exactly 0, so the timer starts at a value outside that test until Drop
  // arms it.
  m_Electric.m_ShockTimer = -1.0f;
  m_Electric.m_ShockRange = 0.0f;
  m_Electric.m_LauncherID = -1;
}

ElectricSheepPayload::~ElectricSheepPayload() = default;

void ElectricSheepPayload::Drop(const PayloadDrop& drop) {
  SheepPayload::Drop(drop);
  m_Electric.m_LauncherID = drop.m_Launcher;
  // The range comes from the bolt's equipment data, the delay from the sheep's own tuning. The
  // delay has to be read before the timer below is worked out from it: a delay of 1 gives a first
  // wait of 1.5.
  QebScript::ToNumber(EquipData::GetDatum(kBoltEquip), "ShockRange", m_Electric.m_ShockRange);
  GetNumberParam("ShockDelay", m_Electric.m_ShockDelay);
  m_Electric.m_ShockTimer = m_Electric.m_ShockDelay + 0.5f;
}

PhysicsEntity* ElectricSheepPayload::FindTarget() {
  PhysicsMan* pPhysics = m_pPhysicsMan;
  if (pPhysics == nullptr) return nullptr;
  const CollisionVec2 legacy = GetLegacyPosition();
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
  const float fRange = m_Electric.m_ShockRange;
  // The bound starts at twice the squared range, 20000 for a range of 100, and shrinks to the
  // squared distance of each closer entity found.
  float fBestSq = 2.0f * fRange * fRange;
  PhysicsEntity* pBest = nullptr;
  int32_t iList = 0;
  uint32_t uSlot = 0;
  // The list and slot variables are the walk's cursor: both calls must share them and be given the
  // same point, range and type set.
  for (PhysicsEntity* p = pPhysics->GetFirstEntityInRange(world, fRange, kTargetSet, &iList, &uSlot); p != nullptr;
       p = pPhysics->GetNextEntityInRange(world, fRange, kTargetSet, &iList, &uSlot)) {
    if (p == this || !p->IsInPlay(false, false) || p->IsOutOfPlay()) continue;
    const float fDistSq = p->GetDistanceSqTo(legacy);
    // The strict comparison keeps the first entity met when two are equally far away.
    if (fDistSq < fBestSq) {
      pBest = p;
      fBestSq = fDistSq;
    }
  }
  return pBest;
}

float ElectricSheepPayload::LogicUpdate(float fLogicalTime) {
  SheepPayload::LogicUpdate(fLogicalTime);
  DecrementTimer(m_Electric.m_ShockTimer);
  if (m_Electric.m_ShockTimer == 0.0f && IsInPlay(false, false)) {
    if (PhysicsEntity* pTarget = FindTarget()) {
      SpawnChainedPayloads(TaskMan::kLogicStep, pTarget->GetLegacyPosition(), -1);
      // The timer is armed again only after a release; with no target it is left alone, which is
      // what makes the search repeat.
      m_Electric.m_ShockTimer = m_Electric.m_ShockDelay;
    }
  }
  return TaskMan::kLogicStep;
}

bool ElectricSheepPayload::IsValidBlock(const uint8_t* pBlock) {
  ElectricBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  const auto timer = [](float f) { return std::isfinite(f) && f >= -1.0f && f < 3600.0f; };
  return timer(b.m_ShockDelay) && timer(b.m_ShockTimer) && std::isfinite(b.m_ShockRange) && b.m_ShockRange >= 0.0f &&
         b.m_LauncherID >= -1 && SheepPayload::IsValidChain(pBlock + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(ElectricSheepPayload, SheepPayload, m_Electric)
FLOW_DATA_DEFINE_NAMES(ElectricSheepPayload, SheepPayload, m_Electric)

uint32_t ElectricSheepPayload::RestoreData(const uint8_t* pIn) {
  // A refused block leaves the object as it was, yet the full size of the chain is returned, so
  // the caller's read position still moves past the sheep's bytes too.
  if (!IsValidBlock(pIn)) {
    QebAssertFailed("ElectricSheepPayload", __LINE__, "0 && \"restored ElectricSheepPayload block refused\"");
    return ElectricSheepPayload::GetDataSize();
  }
  FlowData::Restore(this, "ElectricSheepPayload", &m_Electric, pIn, kOwnDataSize);
  return kOwnDataSize + SheepPayload::RestoreData(pIn + kOwnDataSize);
}

/*
 * Carries an entity from set-up through play, damage and death to suspension, with its state in
 * m_Ld. SetUp resets that block and, except for a simulation copy, puts the entity in play.
 * TakeDamage and AddPendingDamage only add to the pending totals, which ApplyPendingDamage later
 * takes from health. ScheduleDeath stores a tick that LogicUpdate watches for; once it comes, the
 * entity explodes and is marked for removal, and a later LogicUpdate suspends it. Work on
 * activities and turn statistics is skipped inside a simulation, so simulated steps leave those
 * managers alone.
 */
#include "game/world/DestructibleEntity.h"

#include <cmath>
#include <cstring>

#include "game/equipment/ExplosionMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LandscapeMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

namespace DestructibleEntityLocal {

DestructibleEntity::WorldBoundsQuery g_pfnWorldBounds = nullptr;


}  // namespace DestructibleEntityLocal

void DestructibleEntity::SetWorldBoundsQuery(WorldBoundsQuery pfnQuery) {
  DestructibleEntityLocal::g_pfnWorldBounds = pfnQuery;
}

CollisionRect DestructibleEntity::GetWorldBounds() {
  // World y grows upwards, so top is the larger value. A query is handed r with these values
  // already in it.
  CollisionRect r{-4096.0f, 2047.0f, 4095.0f, -2048.0f};
  if (DestructibleEntityLocal::g_pfnWorldBounds != nullptr) {
    DestructibleEntityLocal::g_pfnWorldBounds(r);
  } else if (const LandscapeMan* pLand = LandscapeMan::GetInstance(); pLand != nullptr) {
    float af[4];
    pLand->GetWorldBounds(af);
    r = CollisionRect{af[0], af[1], af[2], af[3]};
  }
  return r;
}

DestructibleEntity::DestructibleEntity() {
  m_Ld.m_Flags = 0;
  m_Ld.m_PosX = m_Ld.m_PosY = 0.0f;
  m_SimulationID = -1;
  m_Ld.m_ActivityHandle = kInvalidActivityHandle;
  m_Ld.m_ActivityInterest = Interest::kInterest_None;
  m_bVisible = 0;
  m_LastDamage = 0;
}

DestructibleEntity::~DestructibleEntity() = default;

// Reports but does not stop anything: the callers here ignore the answer and carry on. iLine is
// the caller's line, so the report points at the call and not at this check.
bool DestructibleEntity::CheckSetUp(int iLine) {
  if (IsSetUp()) return true;
  QebAssertFailed("DestructibleEntity", iLine,
                  "m_Ld.m_Flags.IsSet(kFlag_SetUpCalled) && \"Entity not set-up! (was DestructibleEntity::SetUp "
                  "overidden without calling the superclass?)\"");
  return false;
}

uint32_t DestructibleEntity::CurrentFrame() {
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0;
}

void DestructibleEntity::SetUp() {
  MarkLogicalDataWritten();
  // The activity has to go before the block is reset, because the reset overwrites the handle that
  // ActivityMan needs to find it.
  if (!IsSimulationCopy() && HasActivity() && !IsInSimulation()) {
    SetActivityFlag(false);
    if (ActivityMan* pActivities = ActivityMan::GetInstance()) pActivities->RemoveActivity(m_Ld.m_ActivityHandle);
    m_Ld.m_ActivityHandle = kInvalidActivityHandle;
  }
  m_Ld.m_Flags = kFlag_SetUpCalled;
  m_Ld.m_PosX = m_Ld.m_PosY = 0.0f;
  m_Ld.m_Health = 0;
  // With no maximum yet, ApplyPendingDamage and GetHealthFraction can report, so SetMaxHealth
  // should follow before either is used.
  m_Ld.m_MaxHealth = -1;
  m_Ld.m_PendingDamage[0] = m_Ld.m_PendingDamage[1] = 0;
  m_Ld.m_ActivityHandle = kInvalidActivityHandle;
  m_Ld.m_ActivityInterest = Interest::kInterest_None;
  m_Ld.m_DeathTick = kNoDeath;
  if (!IsInSimulation()) m_bVisible = 0;
  m_LastDamage = 0;
  // A simulation copy stops here: it is set up, but not in play until AddToPlay is called on it.
  if (IsSimulationCopy()) return;
  if (!IsInSimulation()) m_bVisible = 1;
  AddToPlay();
}

PhysicsMan* DestructibleEntity::GetPhysicsMan() {
  QebAssertFailed("DestructibleEntity", __LINE__, "0");
  return PhysicsMan::GetMainInstance();
}

// Clearing the removing flag also cancels a removal that LogicUpdate has not finished. The
// activity that RemoveFromPlay dropped is not given back.
void DestructibleEntity::AddToPlay() {
  MarkLogicalDataWritten();
  CheckSetUp(__LINE__);
  m_Ld.m_Flags = static_cast<uint8_t>((m_Ld.m_Flags | kFlag_InPlay) & ~kFlag_Removing);
}

// The first half of leaving play. The in-play flag stays set until LogicUpdate finds CanLeavePlay
// true, so IsInPlay(true, false) still holds meanwhile. A repeated call returns early, so
// OnRemovedFromPlay runs once per removal.
void DestructibleEntity::RemoveFromPlay() {
  MarkLogicalDataWritten();
  CheckSetUp(__LINE__);
  if (!(m_Ld.m_Flags & kFlag_InPlay) || (m_Ld.m_Flags & kFlag_Removing)) return;
  m_Ld.m_Flags |= kFlag_Removing;
  if (!IsSimulationCopy() && HasActivity() && !IsInSimulation()) RemoveActivity();
  OnRemovedFromPlay();
}

float DestructibleEntity::LogicUpdate(float fLogicalTime) {
  TaskObject::LogicUpdate(fLogicalTime);
  // The second half of RemoveFromPlay. While CanLeavePlay says no, the update goes on below, but
  // IsInPlay(false, false) is already false, so fall damage is not added again.
  if ((m_Ld.m_Flags & kFlag_Removing) && CanLeavePlay()) {
    m_Ld.m_Flags = static_cast<uint8_t>(m_Ld.m_Flags & ~(kFlag_InPlay | kFlag_Removing));
    Suspend();
    return 0.0f;
  }
  CheckSetUp(__LINE__);
  const CollisionVec2 world = GetPosition();
  const CollisionVec2 legacy{world.x, -world.y};
  // The test is >=, so a death tick that passed without an update still fires at the next one.
  if (IsDeathScheduled() && CurrentFrame() >= m_Ld.m_DeathTick) {
    Explode(legacy);
    RemoveFromPlay();
  } else if (IsInPlay(false, false) && IsBelowWorld(legacy.y)) {
    // Tops the pending damage up to exactly the health left. With health 100 and 30 ordinary plus
    // 10 unconditional pending, 60 more is added and ApplyPendingDamage then reaches 0. At
    // unlimited health the ordinary part would be ignored, so it is not counted: 1000 - 10 = 990.
    const int32_t iDamage = m_Ld.m_Health == kUnlimitedHealth
                                ? m_Ld.m_Health - m_Ld.m_PendingDamage[1]
                                : m_Ld.m_Health - m_Ld.m_PendingDamage[0] - m_Ld.m_PendingDamage[1];
    if (iDamage > 0) AddPendingDamage(iDamage, 1);
    RemoveFromPlay();
  }
  return 0.0f;
}

float DestructibleEntity::GraphicalUpdate(float fGraphicalTime) {
  TaskObject::GraphicalUpdate(fGraphicalTime);
  return 0.0f;
}

// Depth is y down while the bounds are y up, hence the minus. A bottom of -2048 gives 800 + 2048 =
// 2848, which is 800 units under the bottom edge.
bool DestructibleEntity::IsBelowWorld(float fDepth) { return fDepth >= 800.0f - GetWorldBounds().bottom; }

// Without an activity the interest is not even stored, so AddActivity has to come first.
void DestructibleEntity::SetActivityInterest(int32_t iInterest) {
  MarkLogicalDataWritten();
  if (IsInSimulation() || m_Ld.m_ActivityHandle == kInvalidActivityHandle) return;
  if (ActivityMan* pActivities = ActivityMan::GetInstance()) pActivities->SetInterest(m_Ld.m_ActivityHandle, iInterest);
  m_Ld.m_ActivityInterest = iInterest;
}

void DestructibleEntity::SetPositionXY(float x, float y) {
  MarkLogicalDataWritten();
  m_Ld.m_PosX = x;
  m_Ld.m_PosY = y;
}

// No history is kept at this level: the answer is the current position with y flipped.
CollisionVec2 DestructibleEntity::GetLastTickPosition() {
  const CollisionVec2 p = GetPosition();
  return {p.x, -p.y};
}

// The qualified call bypasses a derived GetLastTickPosition, so a class that overrides only that
// one still gets the current position here.
CollisionVec2 DestructibleEntity::GetTwoTicksAgoPosition() { return DestructibleEntity::GetLastTickPosition(); }

int32_t DestructibleEntity::GetAlliance() {
  const int32_t iTeam = GetTeamIndex();
  // Having no team is a normal case and is answered before the range check, which reports.
  if (iTeam == -1 || !MatchSpec::IsAlive()) return -1;
  if (iTeam < 0 || static_cast<uint32_t>(iTeam) >= MatchSpec::GetNumTeams()) {
    QebAssertFailed("DestructibleEntity", __LINE__,
                    "uTeamIndex == kInvalidTeamIndex || uTeamIndex < MatchSpec::GetNumTeams()");
    return -1;
  }
  return MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam));
}

std::string DestructibleEntity::GetDebugDescription() { return Interest::GetName(m_Ld.m_ActivityInterest); }

void DestructibleEntity::ClearPendingDamage() {
  MarkLogicalDataWritten();
  m_Ld.m_PendingDamage[0] = m_Ld.m_PendingDamage[1] = 0;
}

bool DestructibleEntity::TakeDamage(int32_t iDamage, int32_t iType, int32_t iSimulationID) {
  MarkLogicalDataWritten();
  // Damage that comes from a simulation is refused, and the pending totals stay as they were.
  if (iSimulationID != -1) return false;
  AddPendingDamage(iDamage, iType);
  return true;
}

// An unknown type is dropped, since it would index outside the array. An amount of 0 or less is
// reported yet still added, without marking the turn. m_LastDamage holds the latest amount, not
// the sum: hits of 10 and 15 leave 25 pending and 15 here.
void DestructibleEntity::AddPendingDamage(int32_t iDamage, int32_t iType) {
  MarkLogicalDataWritten();
  if (iDamage <= 0) QebAssertFailed("DestructibleEntity", __LINE__, "Damage > 0");
  if (iType < 0 || iType >= kMaxDamageTypes) {
    QebAssertFailed("DestructibleEntity", __LINE__, "DamageType != kMaxDamageTypes");
    return;
  }
  if (!IsInSimulation() && iDamage > 0)
    if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) pTurn->SetDamagePending(true);
  m_Ld.m_PendingDamage[iType] += iDamage;
  m_LastDamage = iDamage;
}

void DestructibleEntity::ApplyPendingDamage() {
  MarkLogicalDataWritten();
  int32_t iTotal = m_Ld.m_PendingDamage[1];
  if (m_Ld.m_Health != kUnlimitedHealth) iTotal += m_Ld.m_PendingDamage[0];
  // Overkill stops at 0: health 40 with 55 pending gives 0, not -15.
  if (m_Ld.m_Health < iTotal && iTotal > 0) {
    m_Ld.m_Health = 0;
  } else {
    m_Ld.m_Health -= iTotal;
    if (m_Ld.m_Health < 0) QebAssertFailed("DestructibleEntity", __LINE__, "Health>=0");
    if (m_Ld.m_MaxHealth <= 0) QebAssertFailed("DestructibleEntity", __LINE__, "m_Ld.m_MaxHealth > 0");
    // A negative total raises health, so it is capped: 90 of 100 with -30 pending becomes 120,
    // then 100. Exactly 1000 is exempt because it marks unlimited health.
    if (m_Ld.m_MaxHealth > 0 && m_Ld.m_Health != kUnlimitedHealth && m_Ld.m_Health > m_Ld.m_MaxHealth)
      m_Ld.m_Health = m_Ld.m_MaxHealth;
  }
  // Both types are cleared, so ordinary damage ignored at unlimited health is discarded, not kept
  // for later.
  ClearPendingDamage();
}

bool DestructibleEntity::CanScheduleDeath() {
  return !IsDeathScheduled() && !IsDrowning() && IsInPlay(false, false);
}

bool DestructibleEntity::ScheduleDeath() {
  MarkLogicalDataWritten();
  if (!CanScheduleDeath()) return false;
  float fDelay = GetDeathDelay();
  if (fDelay < 0.0f) {
    QebAssertFailed("DestructibleEntity", __LINE__, "0 && \"Negative death delay provided!\"");
    fDelay = 0.0f;
  }
  // The cast rounds down and the next line rounds back up, so the delay is not cut short: 2.5
  // steps give 2, then 3 ticks. A delay of 0 makes death due on the current frame.
  uint32_t uTicks = static_cast<uint32_t>(fDelay / TaskMan::kLogicStep);
  if (static_cast<float>(uTicks) * TaskMan::kLogicStep < fDelay) ++uTicks;
  m_Ld.m_DeathTick = CurrentFrame() + uTicks;
  return true;
}

void DestructibleEntity::Explode(const CollisionVec2& point) {
  MarkLogicalDataWritten();
  ExplosionDesc desc;
  // The base GetExplosionDesc answers false, so only classes that fill in a description explode.
  if (!GetExplosionDesc(desc, point)) return;
  desc.m_PushYOffset = -desc.m_PushYOffset;
  const CollisionVec2 v = GetWorldVelocity();
  const float fLenSq = v.x * v.x + v.y * v.y;
  // An entity at rest has no direction, and dividing by its length could divide by zero. Otherwise
  // the velocity is normalised: (3, 4) gives (0.6, 0.8).
  if (fLenSq <= 1e-9f) {
    desc.m_DirX = 0.0f;
    desc.m_DirY = -1.0f;
  } else {
    const float fLen = std::sqrt(fLenSq);
    desc.m_DirX = v.x / fLen;
    desc.m_DirY = v.y / fLen;
  }
  desc.SetSimulationID(m_SimulationID);
  desc.CalculateRange();
  if (ExplosionMan* pExplosions = ExplosionMan::GetInstance()) pExplosions->AddExplosion(desc);
}

void DestructibleEntity::SetHealth(int32_t iHealth) {
  MarkLogicalDataWritten();
  if (iHealth < 0) QebAssertFailed("DestructibleEntity", __LINE__, "Health>=0");
  m_Ld.m_Health = iHealth;
}

void DestructibleEntity::SetMaxHealth(int32_t iMaxHealth) {
  MarkLogicalDataWritten();
  if (iMaxHealth < 0) QebAssertFailed("DestructibleEntity", __LINE__, "MaxHealth>=0");
  m_Ld.m_MaxHealth = iMaxHealth;
}

float DestructibleEntity::GetHealthFraction() const {
  const float fHealth = static_cast<float>(m_Ld.m_Health);
  float fMax = static_cast<float>(m_Ld.m_MaxHealth);
  // Avoids dividing by a missing maximum: health 0 gives 0, and any other health is divided by
  // itself and gives 1.
  if (fMax <= 1e-9f) {
    QebAssertFailed("DestructibleEntity", __LINE__, "Invalid maximum health value");
    if (m_Ld.m_Health == 0) return 0.0f;
    fMax = fHealth;
  }
  return fHealth / fMax;
}

int32_t DestructibleEntity::GetPendingDamage(int32_t iType) const {
  if (iType < 0 || iType >= kMaxDamageTypes) {
    QebAssertFailed("DestructibleEntity", __LINE__, "DamageType != kMaxDamageTypes");
    return 0;
  }
  return m_Ld.m_PendingDamage[iType];
}

void DestructibleEntity::AddActivity() {
  MarkLogicalDataWritten();
  if (IsInSimulation()) return;
  // Drops the old activity first, so the entity holds at most one and its handle is not lost.
  RemoveActivity();
  ActivityMan* pActivities = ActivityMan::GetInstance();
  const int32_t iHandle = pActivities != nullptr ? pActivities->AddActivity(GetActivityOwner()) : kInvalidActivityHandle;
  if (iHandle == kInvalidActivityHandle) QebAssertFailed("DestructibleEntity", __LINE__, "newHandle != kInvalidActivityHandle");
  m_Ld.m_ActivityHandle = iHandle;
}

ActivityOwner DestructibleEntity::GetActivityOwner() { return {GetHandle(), 0}; }

void DestructibleEntity::RemoveActivity() {
  MarkLogicalDataWritten();
  if (IsInSimulation() || m_Ld.m_ActivityHandle == kInvalidActivityHandle) return;
  // The flag must be cleared while the handle is still valid; SetActivityFlag does nothing without
  // one.
  SetActivityFlag(false);
  if (ActivityMan* pActivities = ActivityMan::GetInstance()) pActivities->RemoveActivity(m_Ld.m_ActivityHandle);
  m_Ld.m_ActivityHandle = kInvalidActivityHandle;
}

void DestructibleEntity::SetActivityFlag(bool bFlag) {
  MarkLogicalDataWritten();
  if (IsInSimulation() || m_Ld.m_ActivityHandle == kInvalidActivityHandle) return;
  if (ActivityMan* pActivities = ActivityMan::GetInstance())
    pActivities->SetActivityFlag(m_Ld.m_ActivityHandle, bFlag ? 1 : 0);
}

bool DestructibleEntity::GetActivityFlag() {
  if (IsInSimulation() || m_Ld.m_ActivityHandle == kInvalidActivityHandle) return false;
  ActivityMan* pActivities = ActivityMan::GetInstance();
  return pActivities != nullptr && pActivities->GetActivityFlag(m_Ld.m_ActivityHandle);
}

void DestructibleEntity::SetVisible(bool bVisible) {
  if (!IsInSimulation()) m_bVisible = bVisible ? 1 : 0;
}

void DestructibleEntity::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t) {
    // A query that already has an answer is left alone.
    if (query.m_Type != TrackableQuery::kt_Unset) return;
  if (uFourCC == FourCC("Pos2")) {
    query.SetVector2(m_Ld.m_PosX, m_Ld.m_PosY);
  } else if (uFourCC == FourCC("Rot3")) {
    query.m_Value[0] = query.m_Value[1] = query.m_Value[2] = 0.0f;
    query.m_Type = 1;
    query.m_Flags |= TrackableQuery::kComplete;
  }
}

void DestructibleEntity::Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t) {
  MarkLogicalDataWritten();
  if (uFourCC == FourCC("Pos2") && query.m_Type != TrackableQuery::kt_Unset)
    SetPosition({query.m_Value[0], query.m_Value[1]});
}

void DestructibleEntity::RegisterLogicalRanges() {
  TaskObject::RegisterLogicalRanges();
  // The range is given by the addresses of m_Ld and the member declared right after it, so the
  // order of these members matters.
  Property::RegisterLogicalRange(&m_Ld, &m_bVisible);
}

FLOW_DATA_DEFINE_CHAIN(DestructibleEntity, BaseEntity, m_Ld)

uint32_t DestructibleEntity::RestoreData(const uint8_t* pIn) {
  // The own block comes first and the base reads on from where it ended; the sum tells the caller
  // how far to advance.
  const uint32_t uOwn = FlowData::Restore(this, "DestructibleEntity", &m_Ld, pIn, kOwnDataSize);
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

std::string DestructibleEntity::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "DestructibleEntity";
  // The base counts from its own start: offset 44 here is offset 4 there.
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void DestructibleEntity::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  // The text puts the base first, the reverse of the data order.
  strOut = strBase + FlowData::ChecksumText(&m_Ld, kOwnDataSize);
}

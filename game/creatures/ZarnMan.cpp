/*
 * Keeps the round's creatures as a table of plain records in m_Ld, with an array of entities under
 * the same index whose slots may be empty; much of the code asks the entity first and falls back
 * to the record. Initialize clears the table, fills it from MatchSpec and then makes the entities.
 * LogicUpdate then copies entity damage and deaths into the records, counts down dying creatures
 * and publishes team health. Damage runs from AddPendingDamage through ApplyAllPendingDamage to
 * FindNextDeadZarn and ScheduleZarnDeath, whose countdown LogicUpdate finishes. Changes to m_Ld in
 * play are marked with MarkLogicalDataWritten, or the kept checksum hash would go stale.
 */
#include "game/creatures/ZarnMan.h"

#include <cstdint>
#include <cstring>

#include "game/app/GameJobPool.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/creatures/ZarnTracker.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/input/UserMan.h"
#include "game/teams/TeamLogic.h"
#include "game/world/PhysicsMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_ZarnMan = {0xA8B2CBE2, 0xD9A9, 0x446A, {0xB4, 0x54, 0xA1, 0x67, 0x7E, 0x4B, 0x14, 0xE0}};

static const QebClassInfo s_ZarnManInfo = {"ZarnMan", 0, sizeof(ZarnMan), &CLSID_ZarnMan, &g_GameUnit,
                                           0, 0, 0, nullptr, nullptr};
XEntityClass ZarnMan::c_class(&s_ZarnManInfo, &BaseManager::c_class, &QebCreateTracked<ZarnMan>,
                              kCategoryEntity, nullptr);

ZarnMan::ZarnMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ZarnMan", __LINE__, "c_pTheInstance == 0");
  // The newest manager takes the pointer. The destructor clears it only if it still names the
  // dying object, so destroying an older manager does not cut off a newer one.
  c_pTheInstance = this;
  // Creatures own their activities by creature index.
  ActivityMan::SetOwnerResolver(kActivitySource_Zarn, [](uint32_t uIndex) -> Trackable* {
    // The instance is looked up at each call, not captured, so the resolver answers null once the
    // manager is gone. The unsigned index is checked against kMaxZarns before the cast, which
    // keeps a huge value from turning negative; GetZarnEntity then checks it against the real
    // count.
    const ZarnMan* pMan = ZarnMan::GetInstance();
    return pMan != nullptr && uIndex < static_cast<uint32_t>(kMaxZarns) ? pMan->GetZarnEntity(static_cast<int32_t>(uIndex))
                                                                         : nullptr;
  });
  // With a count of 0 the loops over the creatures do nothing and index checks fail, so the
  // records are not read before Initialize fills them.
  m_Ld.m_Count = 0;
  m_Ld.m_CurrentIndex = -1;
  m_Ld.m_KillsThisTurn = 0;
  m_Ld.m_DeathCount = 0;
}

ZarnMan::~ZarnMan() {
  if (c_pTheInstance == this) {
    c_pTheInstance = nullptr;
    // Links registered by SetInputEnabled carry addresses inside m_aInputCounts, so they have to
    // go before this object's memory does.
    LogicalGuiInput::UnregisterKey(kInputKey);
  }
}

// For callers to whom a bad index is an error: it is reported, and the caller still has to stop on
// false. IsInPlay and GetZarnEntity test the same range silently, for callers that may well hold
// -1.
bool ZarnMan::IndexOk(int32_t iIndex) const {
  if (iIndex >= 0 && iIndex < GetNumZarns()) return true;
  QebAssertFailed("ZarnMan", __LINE__, "OUT-OF-BOUNDS zarn index requested");
  return false;
}

void ZarnMan::Initialize() {
  MarkLogicalDataWritten();
  m_Ld.m_Count = 0;
  m_Ld.m_CurrentIndex = -1;
  m_Ld.m_KillsThisTurn = 0;
  m_Ld.m_DeathCount = 0;
  m_bRefused = false;
  // Clears all 48 records, not just those in use, and the padding too: the checksum and the
  // restore treat m_Ld as one block of raw bytes, so a leftover byte would make two equal rounds
  // differ.
  for (ZarnRecord& z : m_Ld.m_Zarns) {
    z.m_Team = -1;
    z.m_Unit = -1;
    z.m_Health = 0;
    z.m_PendingDamage = 0;
    z.m_DeathTicks = 0;
    z.m_Activity = -1;
    z.m_State = kState_Dead;
    z.m_Current = 0;
    z.m_Pad[0] = z.m_Pad[1] = 0;
  }
  // Made before the early returns, so the tracker exists even in a round without creatures, and
  // before CreateEntities, which adds each creature to it.
  CreateTracker();
  if (!MatchSpec::IsAlive()) return;
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  // Every table of the round holds 48 creatures: a larger match is refused
  // before any creature is made, rather than cut short.
  uint64_t uTotal = 0;
  // Summed in 64 bits so that very large team counts cannot wrap round to a small total and pass
  // the limit below.
  for (uint32_t t = 0; t < uTeams; ++t) uTotal += MatchSpec::GetTeamZarnCount(t);
  // Both limits are inclusive: 6 teams of 8 give 48 and pass, while 7 teams of 1 fail on the team
  // count. UpdateTeamHealth relies on the six, as its sums are an array of that size.
  if (uTeams > 6 || uTotal > static_cast<uint64_t>(kMaxZarns)) {
    m_bRefused = true;
    MatchFlowLog("ZarnMan: the match has %u teams and %llu creatures, more than the round holds (6 teams, %d "
                 "creatures); no creature is made",
                 uTeams, static_cast<unsigned long long>(uTotal), static_cast<int>(kMaxZarns));
    return;
  }
  for (uint32_t t = 0; t < uTeams; ++t) {
    const uint32_t uUnits = MatchSpec::GetTeamZarnCount(t);
    for (uint32_t u = 0; u < uUnits; ++u) {
      // Indexes run team after team. With teams of 4 and 3 creatures, unit 2 of team 1 gets index
      // 6. Entities, input links and HUD panels use this same index.
      ZarnRecord& z = m_Ld.m_Zarns[m_Ld.m_Count++];
      z.m_Team = static_cast<int32_t>(t);
      z.m_Unit = static_cast<int32_t>(u);
      const uint32_t uHealth = MatchSpec::GetZarnHealth(t, u);
      // A health of 0 in the MatchSpec means "not given" and becomes kDefaultHealth; otherwise the
      // creature would start the round ready to die.
      z.m_Health = uHealth != 0 ? static_cast<int32_t>(uHealth) : kDefaultHealth;
      z.m_State = kState_Alive;
    }
  }
  CreateEntities();
  // Runs after the entities exist, so the round statistics have health and peak values before the
  // first logic update.
  UpdateTeamHealth();
}

void ZarnMan::CreateTracker() {
  // Initialize may run again on the same manager; the tracker made the first time is kept and not
  // linked twice.
  if (m_pTracker) return;
  // Created through its class record; a program that has not registered
  // the class (a unit test) builds the same class directly.
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_ZarnTracker, "ZarnMan:");
  // The kind check is what makes the static_cast valid: an object of another class under this id
  // is dropped and a plain ZarnTracker is built instead.
  QebPtr<ZarnTracker> p = (pObject && pObject->GetClass()->IsKindOf(&ZarnTracker::c_class))
                              ? static_cast<ZarnTracker*>(pObject.Get())
                              : new ZarnTracker;
  p->Initialize();
  TaskMan::LinkChild(this, p.Get());
  m_pTracker = p;
}

void ZarnMan::FindStartPosition(Zarn& rZarn, int32_t iIndex, int32_t iCount, float& x, float& y) {
  const CollisionRect r = DestructibleEntity::GetWorldBounds();
  // Dividing by count + 1 leaves a gap at both edges and is never a division by zero. In a world
  // from 0 to 1000 with 4 creatures, index 0 stands at 200 and index 3 at 800.
  x = r.left + (r.right - r.left) * static_cast<float>(iIndex + 1) / static_cast<float>(iCount + 1);
  x = static_cast<float>(static_cast<int32_t>(x));
  // World bounds have y up and the result has y down, hence the minus signs. This value, the top
  // of the world, stands if the search finds no land.
  y = -r.top;
  // Coarse steps down to the first land, then pixel by pixel from the last
  // free step (a start on land thinner than a step lands lower, which is fine).
  constexpr float kStep = 8.0f;
  for (float fy = -r.top; fy < -r.bottom; fy += kStep) {
    if (!rZarn.IsBlockedAt(x, fy + 1.0f)) continue;
    // The test looks one pixel below the candidate, so the creature ends on the last free pixel.
    // With the top at -600 and land from -587 down, the coarse loop stops at -584, the fine loop
    // starts at -592, and at -588 it finds -587 blocked: y is -588.
    for (float fFine = fy - kStep > -r.top ? fy - kStep : -r.top; fFine <= fy; fFine += 1.0f) {
      if (rZarn.IsBlockedAt(x, fFine + 1.0f)) {
        y = fFine;
        return;
      }
    }
    // At fy the fine loop repeats the test that stopped the coarse one, so this line matters only
    // if rounding lets the fine steps pass fy.
    y = fy;
    return;
  }
}

void ZarnMan::CreateEntities() {
  MarkLogicalDataWritten();
  // Entities need the round's physics manager; without one the creatures
  // stay records.
  if (PhysicsMan::GetMainInstance() == nullptr) return;
  for (int32_t i = 0; i < GetNumZarns(); ++i) {
    const ZarnRecord& z = m_Ld.m_Zarns[i];
    // Created through its class record; a program that has not registered
    // the class (a unit test) builds the same class directly.
    QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_Zarn, "ZarnMan:");
    QebPtr<Zarn> p = (pObject && pObject->GetClass()->IsKindOf(&Zarn::c_class)) ? static_cast<Zarn*>(pObject.Get())
                                                                                : new Zarn;
    p->Initialize();
    TaskMan::LinkChild(this, p.Get());
    // SetUp runs twice: first at the origin, to give the creature its index and team before
    // FindStartPosition probes the land through it, then again with the position found. Collision
    // is switched on only after that.
    p->SetUp(i, z.m_Team, z.m_Unit, 0.0f, 0.0f);
    float x = 0.0f, y = 0.0f;
    FindStartPosition(*p, i, GetNumZarns(), x, y);
    p->SetUp(i, z.m_Team, z.m_Unit, x, y);
    p->SetMaxHealth(z.m_Health);
    p->SetHealth(z.m_Health);
    p->SetCollisionActive(true);
    m_apEntities[i] = p;
    // The creature's input link is known from its creation; it joins the
    // creature node only while the creature plays its turn.
    p->RegisterInput();
    if (m_pTracker) m_pTracker->AddZarn(p.Get());
    // There may be more creatures than HUD panels; those from kNumPanels on simply get none.
    if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance(); pHud != nullptr && i < ZarnHUDMan::kNumPanels)
      pHud->SetZarnPanel(i, MatchSpec::IsAlive() && z.m_Team >= 0 && z.m_Unit >= 0 &&
                                MatchSpec::GetZarnIsVital(static_cast<uint32_t>(z.m_Team), static_cast<uint32_t>(z.m_Unit)));
  }
  // Told once after the loop, when all the new children are linked.
  TaskMan::SetTreeChanged();
  MatchFlowLog("ZarnMan: %d creature entities set up", static_cast<int>(GetNumZarns()));
}

Zarn* ZarnMan::GetZarnEntity(int32_t iIndex) const {
  // A bad index and a record without an entity both give null, so callers need only the one test.
  // An index of -1 is an accepted input here, for example when no creature is current.
  return (iIndex >= 0 && iIndex < GetNumZarns()) ? m_apEntities[iIndex].Get() : nullptr;
}

void ZarnMan::SetDubstepDanceAll(bool bOn, int32_t iExcept) {
  for (int32_t i = 0; i < GetNumZarns(); ++i)
    if (Zarn* pZarn = i != iExcept ? GetZarnEntity(i) : nullptr) pZarn->SetReactionPose(bOn);
}

namespace {
// A record's death, however the creature ended: the record leaves play.
void MarkRecordDead(ZarnMan::ZarnRecord& z, int32_t iIndex) {
  // Changes the state and logs, nothing more. Health, activity and the death count are left to the
  // callers because they differ: a creature that left play by itself is counted in
  // SyncFromEntities, a scheduled one was already counted in ScheduleZarnDeath.
  z.m_State = ZarnMan::kState_Dead;
  MatchFlowLog("ZarnMan: creature %d (team %d, unit %d) is dead", static_cast<int>(iIndex), static_cast<int>(z.m_Team),
               static_cast<int>(z.m_Unit));
}
}  // namespace

// Only records still alive are synchronised. A dying record is driven by its countdown in
// LogicUpdate, and a dead one never changes again here.
void ZarnMan::SyncFromEntities() {
  for (int32_t i = 0; i < GetNumZarns(); ++i) {
    Zarn* pZarn = m_apEntities[i].Get();
    ZarnRecord& z = m_Ld.m_Zarns[i];
    if (pZarn == nullptr || z.m_State != kState_Alive) continue;
    // A creature that ended without the damage phase (drowned in the sea)
    // leaves play by itself: its record follows, or its team would keep a
    // creature that is alive to the round's end and yet never gets a turn.
    if (pZarn->GetState() == ZarnState_Dead && pZarn->IsOutOfPlay()) {
      MarkLogicalDataWritten();
      MarkRecordDead(z, i);
      z.m_Health = 0;
      z.m_PendingDamage = 0;
      // ScheduleZarnDeath never ran for this creature, so its death is counted here. The state is
      // now dead, so the next update skips it and no death counts twice.
      ++m_Ld.m_DeathCount;
      continue;
    }
    const int32_t iPending = pZarn->GetTotalPendingDamage();
    // Only a rise is copied. With 20 in the record and 35 in the entity the record becomes 35 and
    // the turn statistics are told; on the next update 35 is not above 35, so nothing is written
    // or marked.
    if (iPending > z.m_PendingDamage) {
      MarkLogicalDataWritten();
      z.m_PendingDamage = iPending;
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) {
        pStats->SetDamagePending(true);
        pStats->SetZarnDamagePending(true);
      }
    }
  }
}

void ZarnMan::DeathJob(void* pContext, uint32_t uIndex) {
  // Runs on a job thread: writes its own creature's record only.
  ZarnRecord& z = static_cast<ZarnMan*>(pContext)->m_Ld.m_Zarns[uIndex];
  if (z.m_State == kState_Dying && z.m_DeathTicks > 0) --z.m_DeathTicks;
}

float ZarnMan::LogicUpdate(float) {
  // Comes first, so that creatures which died by themselves are already out of play when team
  // health is worked out at the end of this update.
  SyncFromEntities();
  for (int32_t i = 0; i < GetNumZarns(); ++i) {
    ZarnRecord& z = m_Ld.m_Zarns[i];
    if (z.m_State != kState_Dying) continue;
    // Marked here, on the logic thread, because DeathJob changes the record without marking it.
    MarkLogicalDataWritten();
    // The countdown starts at kDeathTicks, 30. Thirty updates take it down to 0, and the update
    // after them finds 0 and finishes the death. The job takes effect after this walk, so pooled
    // and inline runs end on the same update.
    if (z.m_DeathTicks > 0) {
      // The death sequence advances on the game's job pool while TaskMan
      // waits after the walk (inline when the pool is not in use).
      if (GameJobPool::IsInstalled())
        GameJobPool::Queue(&ZarnMan::DeathJob, this, static_cast<uint32_t>(i));
      else
        DeathJob(this, static_cast<uint32_t>(i));
      continue;
    }
    MarkRecordDead(z, i);
    // Removing the activity releases the turn that the death was holding. The handle is -1 if the
    // death never got an activity, and then there is nothing to release.
    if (ActivityMan* pActivities = ActivityMan::GetInstance(); pActivities != nullptr && z.m_Activity != -1)
      pActivities->RemoveActivity(z.m_Activity);
    z.m_Activity = -1;
  }
  UpdateTeamHealth();
  return TaskMan::kLogicStep;
}

int32_t ZarnMan::FindZarn(int32_t iTeam, int32_t iUnit) const {
  for (int32_t i = 0; i < GetNumZarns(); ++i)
    if (m_Ld.m_Zarns[i].m_Team == iTeam && m_Ld.m_Zarns[i].m_Unit == iUnit) return i;
  return -1;
}

// The pointer leads into the live table: its contents change with each update, restore or
// Initialize, so read it at once and do not treat it as a snapshot.
const ZarnMan::ZarnRecord* ZarnMan::GetZarn(int32_t iIndex) const {
  return IndexOk(iIndex) ? &m_Ld.m_Zarns[iIndex] : nullptr;
}

bool ZarnMan::IsInPlay(int32_t iIndex) const {
  // A dying creature is still in play; only the end of its countdown takes it out.
  return iIndex >= 0 && iIndex < GetNumZarns() && m_Ld.m_Zarns[iIndex].m_State != kState_Dead;
}

bool ZarnMan::IsSinking(int32_t iIndex) const {
  const Zarn* pZarn = GetZarnEntity(iIndex);
  return pZarn != nullptr &&
         (pZarn->GetState() == ZarnState_Drowning || pZarn->GetPendingState() == ZarnState_Drowning);
}

void ZarnMan::AddPendingDamage(int32_t iIndex, int32_t iDamage) {
  MarkLogicalDataWritten();
  if (!IndexOk(iIndex) || iDamage <= 0 || m_Ld.m_Zarns[iIndex].m_State != kState_Alive) return;
  int32_t& pending = m_Ld.m_Zarns[iIndex].m_PendingDamage;
  // Compares with the room left instead of adding first, so a huge iDamage cannot overflow. With
  // 99990 pending and 50 more, 50 exceeds the room of 10 and the total becomes 100000.
  pending = (iDamage > 100000 - pending) ? 100000 : pending + iDamage;
  if (Zarn* pZarn = m_apEntities[iIndex].Get(); pZarn != nullptr) {
    // The entity's rules (surrender, the current creature's turn end) apply.
    pZarn->AddPendingDamage(iDamage, 0);
    // The entity may count a different amount than was asked for, so its total replaces the sum
    // formed above, which stands only for records without an entity.
    pending = pZarn->GetTotalPendingDamage();
  }
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) {
    pStats->SetDamagePending(true);
    pStats->SetZarnDamagePending(true);
  }
}

void ZarnMan::ApplyAllPendingDamage() {
  MarkLogicalDataWritten();
  // Brings in damage the entities collected since the last logic update; without this the test for
  // zero below would skip them.
  SyncFromEntities();
  for (int32_t i = 0; i < GetNumZarns(); ++i) {
    ZarnRecord& z = m_Ld.m_Zarns[i];
    if (z.m_PendingDamage == 0) continue;
    if (Zarn* pZarn = m_apEntities[i].Get(); pZarn != nullptr && z.m_State == kState_Alive) {
      pZarn->ApplyPendingDamage();
      // Health is read back instead of subtracted, as the entity decides how its damage is
      // applied.
      z.m_Health = pZarn->GetHealth();
      z.m_PendingDamage = 0;
      continue;
    }
    // Comparing first keeps health from going below 0: 30 damage leaves 20 of 50, and 0 of 20. The
    // state is not touched, so a creature at 0 stays alive in the record until its death is
    // scheduled.
    z.m_Health = z.m_PendingDamage >= z.m_Health ? 0 : z.m_Health - z.m_PendingDamage;
    z.m_PendingDamage = 0;
  }
  UpdateTeamHealth();
}

// Not a plain query: finding a creature of a team not allied with the turn's team also adds a
// kill. The caller should pass the result to ScheduleZarnDeath before asking again, since until
// the state leaves alive the same creature is found and counted once more. Repeating the pair
// until -1 handles every death.
int32_t ZarnMan::FindNextDeadZarn() {
  MarkLogicalDataWritten();
  for (int32_t i = 0; i < GetNumZarns(); ++i) {
    const ZarnRecord& z = m_Ld.m_Zarns[i];
    if (z.m_State != kState_Alive) continue;
    if (Zarn* pZarn = m_apEntities[i].Get(); pZarn != nullptr) {
      if (!pZarn->IsInPlay(false, false) || pZarn->GetHealth() != 0 || pZarn->IsDying() || pZarn->IsDrowning() ||
          pZarn->IsOutOfPlay())
        continue;
    } else if (z.m_Health != 0) {
      continue;
    }
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    // Without turn statistics the index is out of range, and the test below then never asks
    // MatchSpec about such a team.
    const uint32_t uTurnTeam = pStats != nullptr ? pStats->GetCurrentTeamIndex() : 0xFFFFFFFFu;
    if (pStats != nullptr && MatchSpec::IsAlive() && z.m_Team >= 0 && uTurnTeam < 6 &&
        !MatchSpec::AreTeamsAllied(uTurnTeam, static_cast<uint32_t>(z.m_Team)))
      ++m_Ld.m_KillsThisTurn;
    return i;
  }
  return -1;
}

int32_t ZarnMan::GetLastAttacker(int32_t iIndex) const {
  const Zarn* pZarn = IndexOk(iIndex) ? m_apEntities[iIndex].Get() : nullptr;
  return pZarn != nullptr ? pZarn->GetRevengeTarget() : -1;
}

void ZarnMan::UpdateTeamHealth() {
  BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  // Sums start from zero at each call, so running this often, as LogicUpdate does, adds nothing
  // twice.
  int32_t aiHealth[6] = {};
  for (int32_t i = 0; i < GetNumZarns(); ++i) {
    const ZarnRecord& z = m_Ld.m_Zarns[i];
    if (z.m_Team < 0 || z.m_Team >= 6) continue;
    Zarn* pZarn = m_apEntities[i].Get();
    const bool bTeamOut = pTeams != nullptr && pTeams->IsTeamOut(static_cast<uint32_t>(z.m_Team));
    // The entity's health wins over the record's, which is refreshed only at certain moments, such
    // as ApplyAllPendingDamage.
    const int32_t iHealth = z.m_State == kState_Dead ? 0 : (pZarn != nullptr ? pZarn->GetHealth() : z.m_Health);
    // Creatures of a team that is out are published with health 0 whatever they have left, and add
    // nothing to the team's sum.
    if (bTeamOut || iHealth < 1) {
      if (pStats != nullptr) pStats->SetZarnHealth(z.m_Team, z.m_Unit, 0);
      if (bTeamOut && pZarn != nullptr && !pZarn->IsSurrendered()) pZarn->SetSurrendered(true);
    } else {
      if (pStats != nullptr) pStats->SetZarnHealth(z.m_Team, z.m_Unit, iHealth);
      // Restored health may be anything: the team's sum saturates instead
      // of overflowing.
      const int64_t iSum = static_cast<int64_t>(aiHealth[z.m_Team]) + iHealth;
      aiHealth[z.m_Team] = iSum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(iSum);
    }
  }
  // Checked only here because the loop above has work to do even without round statistics: it
  // makes the creatures of a team that is out surrender.
  if (pStats == nullptr || !MatchSpec::IsAlive()) return;
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  for (uint32_t t = 0; t < uTeams && t < 6; ++t) {
    pStats->SetTeamHealth(static_cast<int32_t>(t), aiHealth[t]);
    if (pStats->GetTeamPeakHealth(static_cast<int32_t>(t)) < aiHealth[t])
      pStats->SetTeamPeakHealth(static_cast<int32_t>(t), aiHealth[t]);
  }
}

void ZarnMan::ScheduleZarnDeath(int32_t iIndex) {
  MarkLogicalDataWritten();
  if (!IndexOk(iIndex)) return;
  ZarnRecord& z = m_Ld.m_Zarns[iIndex];
  // Only an alive creature can start to die, so a repeated call neither restarts the countdown nor
  // counts the death again.
  if (z.m_State != kState_Alive) return;
  z.m_State = kState_Dying;
  z.m_DeathTicks = kDeathTicks;
  if (ActivityMan* pActivities = ActivityMan::GetInstance(); pActivities != nullptr) {
    z.m_Activity = pActivities->AddActivity(ActivityOwner::Of(kActivitySource_Zarn, static_cast<uint32_t>(iIndex), kDeathActivityWord));
    // If no activity could be had, the death still runs its countdown but does not hold the turn.
    if (z.m_Activity != -1) {
      pActivities->SetActivityFlag(z.m_Activity, 1);  // holds the turn until the death is over
      pActivities->SetInterest(z.m_Activity, Interest::kInterest_High);
    }
  }
  ++m_Ld.m_DeathCount;
  if (Zarn* pZarn = m_apEntities[iIndex].Get(); pZarn != nullptr) {
    // The entity counts its own loss (at its death or when it started to
    // drown); a drowning creature's applied damage ends it.
    if (pZarn->IsDrowning())
      pZarn->SetState(ZarnState_Dead);
    else
      pZarn->ScheduleDeath();
    return;
  }
  // Reached only by records without an entity; adding the loss for the others as well would count
  // it twice.
  if (BaseRoundStats* pStats = BaseRoundStats::GetInstance(); pStats != nullptr) pStats->AddTeamZarnsLost(z.m_Team, 1);
}

void ZarnMan::BeginZarnTurn(int32_t iIndex) {
  MarkLogicalDataWritten();
  if (!IndexOk(iIndex)) return;
  m_Ld.m_CurrentIndex = iIndex;
  m_Ld.m_KillsThisTurn = 0;
  // Walks every creature, not just the old and new current ones, so exactly one flag is set
  // afterwards whatever was set before.
  for (int32_t i = 0; i < GetNumZarns(); ++i) {
    m_Ld.m_Zarns[i].m_Current = i == iIndex ? 1 : 0;
    Zarn* pZarn = m_apEntities[i].Get();
    // Records without an entity get their input link switched here; a creature with an entity is
    // told through SetIsCurrent instead.
    if (pZarn == nullptr) SetInputEnabled(i, i == iIndex);
    if (pZarn != nullptr) {
      pZarn->SetIsCurrent(i == iIndex);
      // Poison bites every creature at the start of each turn.
      if (IsInPlay(i)) pZarn->ApplyPoison();
    }
  }
}

void ZarnMan::SetInputEnabled(int32_t iIndex, bool bEnabled) {
  if (!IndexOk(iIndex)) return;
  if (Zarn* pZarn = m_apEntities[iIndex].Get(); pZarn != nullptr) {
    pZarn->LinkInput(bEnabled);
    return;
  }
  // Leaving the node does not unregister the link, so enabling it again later finds it registered
  // and only adds it back.
  if (!bEnabled) {
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Zarn, kInputKey, iIndex);
    return;
  }
  // The link is registered the first time the creature takes input.
  if (LogicalGuiInput::IsRegistered(kInputKey, iIndex) ||
      LogicalGuiInput::RegisterLink(kInputKey, iIndex, &ZarnMan::OnZarnInput, &m_aInputCounts[iIndex]) == 0)
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Zarn, kInputKey, iIndex);
}

void ZarnMan::PostRestoreSnapshot() {
  // IsCurrent reads the restored records, so this has to run once the data is back. Links are only
  // taken out here, never added.
  for (int32_t i = 0; i < GetNumZarns(); ++i)
    if (!IsCurrent(i)) SetInputEnabled(i, false);
  BaseManager::PostRestoreSnapshot();
}

bool ZarnMan::IsInputEnabled(int32_t iIndex) const {
  return LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Zarn, kInputKey, iIndex);
}

bool ZarnMan::OnZarnInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  // The handler data is the address of the creature's own counter, as given to RegisterLink in
  // SetInputEnabled; other data under this handler would break the cast below.
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  // The tree's own update and removal events are not input.
  if (LogicalGuiInput::Event(pEvent).m_Kind >= GadgetInputEvents::kValue) ++*static_cast<uint32_t*>(pData);
  return false;
}

uint32_t ZarnMan::GetInputCount(int32_t iIndex) const {
  if (!IndexOk(iIndex)) return 0;
  const Zarn* pZarn = m_apEntities[iIndex].Get();
  return pZarn != nullptr ? pZarn->GetInputEventCount() : m_aInputCounts[iIndex];
}

void ZarnMan::BeginCurrentRetreat() {
  // The IsCurrent test matters because m_CurrentIndex outlives the turn: after EndCurrentTurn it
  // still names the creature, which must not start a retreat then.
  if (Zarn* pZarn = GetCurrentZarnEntity(); pZarn != nullptr && pZarn->IsCurrent()) pZarn->StartRetreat();
}

void ZarnMan::OnCurrentWaitQuiescence() {
  // Has no IsCurrent test, so it still reaches the creature whose turn has just ended.
  if (Zarn* pZarn = GetCurrentZarnEntity(); pZarn != nullptr) pZarn->DropTurnInterest();
}

// Moves only the current mark. Unlike BeginZarnTurn it applies no poison, leaves the kill count
// alone and does not switch the input of records without an entity.
void ZarnMan::SetCurrentFromTurnStats() {
  MarkLogicalDataWritten();
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  const uint32_t uIndex = pStats->GetCurrentZarnIndex();
  if (uIndex >= m_Ld.m_Count) {
    QebAssertFailed("ZarnMan", __LINE__, "false && \"Zarn Index too high for setting the current zarn\"");
    return;
  }
  // The old creature is cleared before the new one is set. In the other order, choosing the same
  // creature again would leave it not current.
  if (Zarn* pOld = GetZarnEntity(m_Ld.m_CurrentIndex); pOld != nullptr) pOld->SetIsCurrent(false);
  if (m_Ld.m_CurrentIndex >= 0 && m_Ld.m_CurrentIndex < GetNumZarns()) m_Ld.m_Zarns[m_Ld.m_CurrentIndex].m_Current = 0;
  m_Ld.m_CurrentIndex = static_cast<int32_t>(uIndex);
  m_Ld.m_Zarns[uIndex].m_Current = 1;
  if (Zarn* pNew = GetZarnEntity(m_Ld.m_CurrentIndex); pNew != nullptr) pNew->SetIsCurrent(true);
}

void ZarnMan::StartTurn() {
  MarkLogicalDataWritten();
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  const uint32_t uIndex = pStats->GetCurrentZarnIndex();
  if (uIndex >= m_Ld.m_Count) {
    QebAssertFailed("ZarnMan", __LINE__, "false && \"Zarn Index too high for setting the current zarn\"");
    return;
  }
  BeginZarnTurn(static_cast<int32_t>(uIndex));
  // Clears all interest before the creature's own StartTurn below, so whatever interest that call
  // sets is kept.
  SetAllActivityInterest();
  if (Zarn* pZarn = GetZarnEntity(static_cast<int32_t>(uIndex)); pZarn != nullptr) {
    pZarn->ResetPushFriction();
    pZarn->StartTurn();
  }
  const int32_t iTeam = m_Ld.m_Zarns[uIndex].m_Team;
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance();
  if (pRound == nullptr || pSpeech == nullptr || !MatchSpec::IsAlive() || iTeam < 0) return;
  const int32_t iTurns = pRound->GetNumTeamTurnsPlayed(iTeam);
  for (int32_t e = 0; e < EquipEnum::kEquip_Max; ++e) {
    const uint8_t uAmmo = MatchSpec::GetTeamEquipAmmo(static_cast<uint32_t>(iTeam), e);
    const uint8_t uDelay = MatchSpec::GetTeamEquipDelay(static_cast<uint32_t>(iTeam), e);
    // The delay has to equal the turns played, so a delay of 2 matches only while the count is 2
    // and is not announced again on later turns. Equipment without ammunition or with a delay of
    // 255 is passed over, and the break keeps it to one announcement even if several become
    // available together.
    if (uAmmo != 0 && uDelay != 255 && static_cast<int32_t>(uDelay) == iTurns) {
      pSpeech->OnWeaponAvailable();
      break;
    }
  }
}

// Gives the stored index even after the turn has ended, whereas GetCurrentZarn answers -1 as soon
// as the current flag is cleared. An index of -1 is returned without a report.
int32_t ZarnMan::GetCurrentZarnIndex() const {
  if (m_Ld.m_CurrentIndex >= 0 && m_Ld.m_CurrentIndex >= GetNumZarns())
    QebAssertFailed("ZarnMan", __LINE__, "OUT-OF-BOUNDS zarn index requested");
  return m_Ld.m_CurrentIndex;
}

Zarn* ZarnMan::GetCurrentZarnEntity(int32_t iSimID) const {
  // The AI simulations' phantom copies are not handed out here yet.
  if (iSimID != -1 || m_Ld.m_CurrentIndex < 0 || m_Ld.m_CurrentIndex >= kMaxZarns) return nullptr;
  return GetZarnEntity(m_Ld.m_CurrentIndex);
}

void ZarnMan::EndCurrentRetreat() {
  if (Zarn* pZarn = GetCurrentZarnEntity(); pZarn != nullptr) pZarn->StopRetreat();
}

void ZarnMan::SetAllActivityInterest() {
  for (int32_t i = 0; i < GetNumZarns(); ++i)
    if (Zarn* pZarn = m_apEntities[i].Get(); pZarn != nullptr) pZarn->SetActivityInterest(Interest::kInterest_None);
}

void ZarnMan::RegisterAllLogicalRanges() {
  for (int32_t i = 0; i < GetNumZarns(); ++i)
    if (Zarn* pZarn = m_apEntities[i].Get(); pZarn != nullptr) pZarn->RegisterLogicalRanges();
}

void ZarnMan::EndCurrentTurn() {
  MarkLogicalDataWritten();
  // A creature's turn ends with its "current" flag; the index stays until
  // the next creature is made current.
  if (Zarn* pZarn = GetCurrentZarnEntity(); pZarn != nullptr && pZarn->IsCurrent()) pZarn->EndTurn();
  // Flags are cleared after EndTurn, so the creature is still current while it ends its turn. All
  // creatures are cleared, not only the indexed one.
  for (int32_t i = 0; i < GetNumZarns(); ++i) {
    m_Ld.m_Zarns[i].m_Current = 0;
    if (Zarn* pZarn = m_apEntities[i].Get(); pZarn != nullptr) pZarn->SetIsCurrent(false);
  }
}

int32_t ZarnMan::GetCurrentZarn(int32_t iSimID) const {
  if (iSimID != -1) return -1;
  return IsCurrent(m_Ld.m_CurrentIndex) ? m_Ld.m_CurrentIndex : -1;
}

bool ZarnMan::IsHiddenZarn(int32_t iIndex) const {
  if (!MatchSpec::IsAlive()) return false;
  const uint32_t uType = static_cast<uint32_t>(MatchSpec::GetType());
  // Outside types 2 to 4 and network games nothing is hidden, so the viewer sees every creature.
  if ((uType < 2 || uType > 4) && !MatchSpec::GetIsNetworkGame()) return false;
  // With no current creature, -1 stays -1, GetZarnEntity gives null and the answer is false.
  Zarn* pZarn = GetZarnEntity(iIndex == -1 ? GetCurrentZarn() : iIndex);
  if (pZarn == nullptr || pZarn->IsVisible() || pZarn->GetTeamIndex() < 0) return false;
  const uint32_t uTeam = static_cast<uint32_t>(pZarn->GetTeamIndex());
  const PeepIndex uPeep = UserMan::GetTeamPeep(uTeam);
  if (!UserMan::IsPeepActive(uPeep)) return false;
  // A team of the primary peep is hidden only when the computer plays it; a team of any other
  // active peep is hidden in either case.
  return uPeep != UserMan::GetPrimaryPeep() || MatchSpec::IsAITeam(uTeam);
}

bool ZarnMan::HasAnyPendingDamage() const {
  for (int32_t i = 0; i < GetNumZarns(); ++i)
    if (m_Ld.m_Zarns[i].m_State == kState_Alive && m_Ld.m_Zarns[i].m_PendingDamage > 0) return true;
  return false;
}

// Goes by health, not by the dying state: a creature at 0 whose death has not been scheduled yet
// already counts, until it is out of play.
bool ZarnMan::IsAnyZarnDying(bool bIgnoreDrowning) const {
  for (int32_t i = 0; i < GetNumZarns(); ++i) {
    if (m_Ld.m_Zarns[i].m_State == kState_Dead) continue;
    if (Zarn* pZarn = m_apEntities[i].Get(); pZarn != nullptr) {
      if (!pZarn->IsOutOfPlay() && pZarn->GetHealth() <= 0 && (!pZarn->IsDrowning() || !bIgnoreDrowning)) return true;
    } else if (m_Ld.m_Zarns[i].m_Health <= 0) {
      return true;
    }
  }
  return false;
}

int32_t ZarnMan::CountInPlay(int32_t iTeam) const {
  int32_t n = 0;
  for (int32_t i = 0; i < GetNumZarns(); ++i)
    if (m_Ld.m_Zarns[i].m_Team == iTeam && m_Ld.m_Zarns[i].m_State != kState_Dead) ++n;
  return n;
}

// Stricter than CountInPlay: a creature that is dying, or alive in its record with health 0,
// counts there but not here.
int32_t ZarnMan::CountActive(int32_t iTeam) const {
  int32_t n = 0;
  for (int32_t i = 0; i < GetNumZarns(); ++i)
    if (m_Ld.m_Zarns[i].m_Team == iTeam && m_Ld.m_Zarns[i].m_State == kState_Alive && m_Ld.m_Zarns[i].m_Health > 0)
      ++n;
  return n;
}

FLOW_DATA_DEFINE_CHAIN(ZarnMan, BaseManager, m_Ld)

uint32_t ZarnMan::RestoreData(const uint8_t* pIn) {
  ZarnData incoming;
  // Copied into a local first, so the fields can be read whatever the alignment of pIn, and m_Ld
  // stays untouched until the checks are done.
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is checked before use: a bad count is refused whole.
  bool bOk = incoming.m_Count <= static_cast<uint32_t>(kMaxZarns) && incoming.m_CurrentIndex >= -1 &&
             incoming.m_CurrentIndex < static_cast<int32_t>(incoming.m_Count) &&
             incoming.m_KillsThisTurn <= static_cast<uint32_t>(kMaxZarns);
  // All 48 records are checked, including those beyond the count, because the whole block is
  // restored. With a count of 0 the only current index that passes above is -1.
  for (const ZarnRecord& z : incoming.m_Zarns) bOk = bOk && z.m_State <= kState_Dead && z.m_Current <= 1;
  if (bOk)
    FlowData::Restore(this, "ZarnMan", &m_Ld, pIn, kOwnDataSize);
  // The block's size is counted even when it was refused, so the base class and whoever reads on
  // still start at the right byte.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string ZarnMan::GetDataMemberName(uint32_t uOffset) {
  // The own block comes first and the base follows. kOwnDataSize is 16 + 48 * 28 = 1360, so offset
  // 1359 belongs here and 1360 is offset 0 of the base.
  if (uOffset < kOwnDataSize) return "ZarnMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void ZarnMan::GetChecksumText(std::string& strOut) {
  // The base writes into its own string, since an override may assign to its argument, as this one
  // does, and would wipe text already there.
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}

void ZarnMan::ReleaseAllAttachments() {
  // Two separate passes: when the first unload runs, no creature has an attachment mesh on any
  // more. Merging the loops would unload one creature's attachments while others still wear
  // theirs.
  for (int32_t i = 0; i < GetNumZarns(); ++i)
    if (Zarn* pZarn = GetZarnEntity(i); pZarn != nullptr && pZarn->GetPoser() != nullptr)
      pZarn->GetPoser()->RemoveAllAttachmentMeshes();
  for (int32_t i = 0; i < GetNumZarns(); ++i)
    if (Zarn* pZarn = GetZarnEntity(i); pZarn != nullptr && pZarn->GetPoser() != nullptr)
      pZarn->GetPoser()->UnloadAllAttachments();
}

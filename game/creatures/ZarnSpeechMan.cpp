/*
 * Turns match events into speech: each event handler picks a speaker and a bucket number and
 * passes both to Say. Say applies the shared rules (valid indices, the proximity pause, drowning)
 * and hands the bucket's name to SpeakText, which logs the line in a ring buffer and sends the
 * request to the sound manager. LogicUpdate adds remarks when the current creature comes near
 * another one. The handlers share the flags in m_Ld: OnTurnStart resets the per-turn ones and
 * enables LogicUpdate's remarks until OnTurnEnd, and damage events must arrive before
 * OnAttackResolved, which uses them to tell a hit from a miss.
 */
#include "game/creatures/ZarnSpeechMan.h"

#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/audio/SpeechBucket.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/creatures/ZarnTracker.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/BuildingMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_ZarnSpeechMan = {
    0x4155761B, 0x8CCE, 0x45EC, {0x90, 0xF8, 0xDA, 0x6A, 0xC3, 0x53, 0xFB, 0xDF}};

static const QebClassInfo s_ZarnSpeechManInfo = {"ZarnSpeechMan", 0, sizeof(ZarnSpeechMan), &CLSID_ZarnSpeechMan,
                                                 &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnSpeechMan::c_class(&s_ZarnSpeechManInfo, &BaseManager::c_class, &QebCreateTracked<ZarnSpeechMan>,
                                    kCategoryEntity, nullptr);

namespace zarn_speech {

// Bucket numbers this manager says.
enum : int32_t {
  // The values index the SpeechBucket table through GetName, so they must stay in step with it.
  // The numbers 34 to 37 must also stay adjacent, because Say tests them as one range. A number
  // not listed here can still be spoken when SetPayloadSpeech or OnPayloadLanded finds it by name.
  kJump = 0, kThrownIntoAir = 1, kZarnBounce = 2, kWeaponSwap = 7, kDamageInflicted = 8, kTraitor = 9,
  kMistake = 10, kFireDamage = 11, kBigDamage = 12, kFriendlyFire = 13, kZarnDeath = 14, kCrate = 15,
  kHealthCrate = 16, kCraftCrateSpawns = 17, kVehicleCrateSpawns = 18, kSkip = 19, kBazookaMiss = 22,
  kWaterDeath = 23, kShortOnTime = 24, kNoAction = 25, kFiveSecondsLeft = 26, kTurnStart = 27,
  kEnemyProximity = 34, kMercy = 35, kFriendlyNear = 36, kNeedHelp = 37, kLowHealth = 38, kDomination = 39,
  kWeaponDrop = 40, kFirstBlood = 41, kWeaponAvailable = 42, kRevengeHit = 44, kHomingWeapon = 45,
  kEnterVehicle = 48, kEnterStaticGun = 49, kVehicleWeaponHit = 50, kStaticGunHit = 51,
  kOccupiedVehicleDestroyed = 52, kOccupiedStaticGunDestroyed = 53, kCommandeerVehicle = 54,
  kCommandeerStaticGun = 55, kVehicleKill = 56, kStaticGunKill = 57, kCraftingInitiated = 58,
  kCraftingCompleted = 59, kCraftedWeaponFired = 60, kZarnEntersBuilding = 61, kZarnEntersOccupiedBuilding = 62
};

// Null when there is no manager or no entity for the index; HealthOf then falls back on the
// manager's record.
Zarn* Entity(int32_t iZarn) {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  return pZarns != nullptr ? pZarns->GetZarnEntity(iZarn) : nullptr;
}

// The tracker answers only for the creatures it lists.
const ZarnTracker* TrackerFor(int32_t iZarn) {
  // Null for a negative index too, so the -1 of a failed search can be passed straight on and the
  // helpers built on this simply find nothing.
  const ZarnTracker* p = ZarnTracker::GetInstance();
  return (p != nullptr && iZarn >= 0 && static_cast<uint32_t>(iZarn) < p->GetNumZarns()) ? p : nullptr;
}

// The creature's next idle act comes from the group (nothing without a
// creature there or without a poser).
void ZarnSpeechManLocalPlayGroupNext(int32_t iZarn, int32_t iGroup) {
  const ZarnTracker* pTracker = TrackerFor(iZarn);
  ZarnPoser* pPoser = pTracker != nullptr ? pTracker->GetPoser(static_cast<uint32_t>(iZarn)) : nullptr;
  if (pPoser != nullptr) pPoser->PlayGroupNext(iGroup);
}

}  // namespace zarn_speech

using namespace zarn_speech;

ZarnSpeechMan::ZarnSpeechMan() {
  // The newest instance takes over the pointer even after the assertion has reported an older one.
  if (c_pTheInstance != nullptr) QebAssertFailed("ZarnSpeechMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // Clears the padding bytes as well. The checksum reads the whole 268-byte block, so stray
  // padding would make equal states look different.
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  // Zero is a real bucket (kJump) and a real creature index, so "none" has to be -1 in these four
  // fields.
  m_Ld.m_DeploymentBucket = m_Ld.m_NoDamageBucket = -1;
  m_Ld.m_LastNearbyEnemy = m_Ld.m_LastNearbyFriend = -1;
}

ZarnSpeechMan::~ZarnSpeechMan() {
  // An older instance destroyed after a newer one was created must not unregister the newer one.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// Resets what lasts longer than a turn, such as the proximity pauses and the first blood flag, and
// empties the line log. The active flag, the last nearby creatures and the thrown flags are not
// touched here; OnTurnStart sets those.
void ZarnSpeechMan::Initialize() {
  MarkLogicalDataWritten();
  for (float& f : m_Ld.m_ProximityTimes) f = 0.0f;
  m_Ld.m_WeaponSwaps = 0;
  m_Ld.m_DeploymentBucket = m_Ld.m_NoDamageBucket = -1;
  m_Ld.m_FirstBloodSaid = m_Ld.m_DamageThisTurn = m_Ld.m_AttackResultSaid = 0;
  m_uHead = m_uCount = m_uLinesThisTurn = 0;
  BaseManager::Initialize();
}

// ---- who is who ----

int32_t ZarnSpeechMan::CurrentZarn() const {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pStats == nullptr || pZarns == nullptr) return -1;
  const uint32_t z = pStats->GetCurrentZarnIndex();
  // An index beyond the creature count becomes -1, which Say drops, so handlers can pass the
  // result on without a check of their own.
  return z < static_cast<uint32_t>(pZarns->GetNumZarns()) ? static_cast<int32_t>(z) : -1;
}

int32_t ZarnSpeechMan::CurrentTeam() const {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr ? static_cast<int32_t>(pStats->GetCurrentTeamIndex()) : -1;
}

int32_t ZarnSpeechMan::TeamOf(int32_t iZarn) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr || iZarn < 0 || iZarn >= pZarns->GetNumZarns()) return -1;
  return pZarns->GetZarn(iZarn)->m_Team;
}

// Prefers the live entity's health and uses the manager's record only when there is no entity. An
// invalid index gives 0, which callers would read as low health, so they check the index first.
int32_t ZarnSpeechMan::HealthOf(int32_t iZarn) const {
  if (Zarn* p = Entity(iZarn); p != nullptr) return p->GetHealth();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  return (pZarns != nullptr && iZarn >= 0 && iZarn < pZarns->GetNumZarns()) ? pZarns->GetZarn(iZarn)->m_Health : 0;
}

bool ZarnSpeechMan::IsDrowning(int32_t iZarn) const {
  Zarn* p = Entity(iZarn);
  return p != nullptr && p->IsDrowning();
}

// A creature that has left play has nothing more to say.
bool ZarnSpeechMan::CanSpeak(int32_t iZarn) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  return pZarns != nullptr && pZarns->IsInPlay(iZarn);
}

int32_t ZarnSpeechMan::NearestEnemy(int32_t iZarn) const {
  const ZarnTracker* p = TrackerFor(iZarn);
  return p != nullptr ? p->FindNearestEnemy(static_cast<uint32_t>(iZarn)) : -1;
}

int32_t ZarnSpeechMan::NearestFriend(int32_t iZarn) const {
  const ZarnTracker* p = TrackerFor(iZarn);
  return p != nullptr ? p->FindNearestFriend(static_cast<uint32_t>(iZarn)) : -1;
}

bool ZarnSpeechMan::IsNear(int32_t iZarn, int32_t iOther) const {
  const ZarnTracker* p = TrackerFor(iZarn);
  if (p == nullptr || TrackerFor(iOther) == nullptr) return false;
  const CollisionVec2 a = p->GetZarnPosition(static_cast<uint32_t>(iZarn));
  const CollisionVec2 b = p->GetZarnPosition(static_cast<uint32_t>(iOther));
  const float dx = a.x - b.x, dy = a.y - b.y;
  // Compares squares to avoid a root, and the limit itself counts as near: offsets of 60 and 80
  // give 3600 + 6400 = 10000, which is still near.
  return dx * dx + dy * dy <= kNearSquared;
}

float ZarnSpeechMan::Now() const {
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
}

// ---- core ----

void ZarnSpeechMan::SpeakText(int32_t iZarn, const char* pszText, bool bQueued) {
  // These checks come before the log is touched, so a line that is refused neither pushes out an
  // older one nor counts for the turn.
  if (IsInSimulation() || pszText == nullptr || pszText[0] == '\0' || !CanSpeak(iZarn)) return;
  if (m_uCount == kMaxQueued) {  // the oldest line makes room
    m_uHead = (m_uHead + 1) % kMaxQueued;
    --m_uCount;
  }
  // The first free slot lies m_uCount places after the head, wrapped round: with head 14 and 5
  // lines waiting it is 19 % 16 = 3. The step above guarantees that a slot is free.
  Line& line = m_Queue[(m_uHead + m_uCount) % kMaxQueued];
  line.m_Zarn = iZarn;
  line.m_Kind = pszText;
  const int32_t iTeam = TeamOf(iZarn);
  // Without a live match or a valid team the bank name stays empty, and the request still goes
  // out.
  line.m_Bank = (MatchSpec::IsAlive() && iTeam >= 0) ? MatchSpec::GetTeamSpeechBank(static_cast<uint32_t>(iTeam)).c_str()
                                                     : "";
  Zarn* p = Entity(iZarn);
  line.m_bQueued = bQueued || (p != nullptr && p->IsInVehicle());
  ++m_uCount;
  // Counts lines asked for, so taking a line or pushing it out of the full log does not lower it.
  ++m_uLinesThisTurn;
  MatchFlowLog("ZarnSpeechMan: creature %d says %s (speech bank %s)", static_cast<int>(iZarn), pszText,
               line.m_Bank.c_str());
  // The sound manager queues it (or plays it at once), paces it and keeps
  // one speech per creature; its queue is logical state of its own.
  SoundMan::RequestSpeech(iZarn, line.m_Bank.c_str(), pszText, bQueued);
}

// The common gate for the handlers. A negative speaker is dropped quietly, since searches return
// -1 when they find nobody, while a bad bucket number raises an assertion.
void ZarnSpeechMan::Say(int32_t iZarn, int32_t iBucket, bool bQueued) {
  MarkLogicalDataWritten();
  if (IsInSimulation() || iZarn < 0) return;
  if (iBucket < 0 || iBucket >= SpeechBucket::kCount) {
    QebAssertFailed("ZarnSpeechMan", __LINE__, "invalid speech bucket id");
    return;
  }
  // Keeps the index inside m_ProximityTimes, which has kMaxZarns entries.
  if (iZarn >= static_cast<int32_t>(kMaxZarns)) return;
  // The four proximity buckets share one timer per creature, which holds the time from which it
  // may speak again. A remark at 100 stores 400, so any of the four is silent at 250 and allowed
  // again at 400.
  if (iBucket >= kEnemyProximity && iBucket <= kNeedHelp) {
    const float fNow = Now();
    if (m_Ld.m_ProximityTimes[iZarn] > fNow) return;
    m_Ld.m_ProximityTimes[iZarn] = fNow + kProximityPause;
  }
  // A drowning creature can say only the water death line.
  if (iBucket != kWaterDeath && IsDrowning(iZarn)) return;
  SpeakText(iZarn, SpeechBucket::GetName(iBucket), bQueued);
}

// The two buckets stay in force until the next call or Initialize. The first is spoken by
// OnGadgetDeployed and OnPayloadDropped, the second by OnAttackResolved when an attack did no
// damage; -1 means nothing is said.
void ZarnSpeechMan::SetPayloadSpeech(const char* pszDeployment, const char* pszNoDamage) {
  MarkLogicalDataWritten();
  if (pszDeployment != nullptr) m_Ld.m_DeploymentBucket = SpeechBucket::FromName(pszDeployment);
  if (pszNoDamage != nullptr) m_Ld.m_NoDamageBucket = SpeechBucket::FromName(pszNoDamage);
}

// Reads only the log. The sound request went out when the line was added, so taking it late or not
// at all does not affect what is heard. The output is left alone when the log is empty.
bool ZarnSpeechMan::TakeLine(Line& out) {
  if (m_uCount == 0) return false;
  out = m_Queue[m_uHead];
  m_uHead = (m_uHead + 1) % kMaxQueued;
  --m_uCount;
  return true;
}

// ---- the turn ----

float ZarnSpeechMan::LogicUpdate(float fLogicalTime) {
  BaseManager::LogicUpdate(fLogicalTime);
  const int32_t iCur = CurrentZarn();
  // The active flag is 0 between OnTurnEnd and the next OnTurnStart, so movement outside a turn
  // brings no remarks.
  if (IsInSimulation() || m_Ld.m_Active == 0 || iCur < 0) return TaskMan::kLogicStep;
  const int32_t e = NearestEnemy(iCur);
  // Remembering the last nearby enemy stops a remark on each step while the two stay close.
  // Walking away does not clear it, so coming back to the same enemy is silent unless another one
  // was near in between.
  if (e >= 0 && IsNear(iCur, e) && e != m_Ld.m_LastNearbyEnemy) {
    MarkLogicalDataWritten();
    m_Ld.m_LastNearbyEnemy = e;
    // The creature that is approached speaks, not the one whose turn it is. With 9 health it begs
    // for mercy, with 10 it gives the ordinary remark.
    Say(e, HealthOf(e) < 10 ? kMercy : kEnemyProximity, true);
  }
  const int32_t f = NearestFriend(iCur);
  // Friends follow the same pattern with a memory of their own, so an enemy and a friend can both
  // speak in one step.
  if (f >= 0 && IsNear(iCur, f) && f != m_Ld.m_LastNearbyFriend) {
    MarkLogicalDataWritten();
    m_Ld.m_LastNearbyFriend = f;
    Say(f, HealthOf(f) < 10 ? kNeedHelp : kFriendlyNear, true);
  }
  return TaskMan::kLogicStep;
}

void ZarnSpeechMan::OnTurnStart() {
  MarkLogicalDataWritten();
  if (IsInSimulation()) return;
  m_Ld.m_WeaponSwaps = 0;
  m_Ld.m_DamageThisTurn = m_Ld.m_AttackResultSaid = 0;
  m_Ld.m_Active = 1;
  m_uLinesThisTurn = 0;
  const int32_t iCur = CurrentZarn();
  const int32_t e = NearestEnemy(iCur);
  const int32_t f = NearestFriend(iCur);
  // Creatures already close at the start are recorded as seen, so LogicUpdate remarks only on
  // those met during the turn.
  m_Ld.m_LastNearbyEnemy = (e >= 0 && IsNear(iCur, e)) ? e : -1;
  m_Ld.m_LastNearbyFriend = (f >= 0 && IsNear(iCur, f)) ? f : -1;
  std::memset(m_Ld.m_ThrownFlags, 0, sizeof(m_Ld.m_ThrownFlags));
}

void ZarnSpeechMan::OnTurnEnd() {
  MarkLogicalDataWritten();
  if (!IsInSimulation()) m_Ld.m_Active = 0;
}

// Picks a single opening line, with domination taking precedence over low health.
void ZarnSpeechMan::OnTurnStartSpeech(int32_t iHealth) {
  if (IsInSimulation()) return;
  const int32_t iCur = CurrentZarn();
  const ZarnTracker* pTracker = ZarnTracker::GetInstance();
  const int32_t iTeam = CurrentTeam();
  const uint32_t uTeams = MatchSpec::IsAlive() ? MatchSpec::GetNumTeams() : 0;
  // Domination needs at least two teams, and only team numbers 0 to 5 are considered.
  if (pTracker != nullptr && uTeams >= 2 && iTeam >= 0 && iTeam < 6) {
    const int32_t iOwn = pTracker->CountAvailableOfTeam(static_cast<uint32_t>(iTeam));
    bool bDominates = true;
    // The current team must lead each other team by at least 3 available creatures. With 5 against
    // 2 the test 5 < 5 fails and the lead stands; with 5 against 3 the test 5 < 6 ends it.
    for (uint32_t t = 0; t < uTeams && t < 6 && bDominates; ++t)
      if (static_cast<int32_t>(t) != iTeam && iOwn < pTracker->CountAvailableOfTeam(t) + 3) bDominates = false;
    if (bDominates) {
      Say(iCur, kDomination, true);
      return;
    }
  }
  // The limit lies between 9 and 10: a creature with 9 health speaks the low health line.
  Say(iCur, iHealth > 9 ? kTurnStart : kLowHealth, true);
}

void ZarnSpeechMan::OnWeaponAvailable() { Say(CurrentZarn(), kWeaponAvailable, true); }
void ZarnSpeechMan::OnFiveSecondsLeft() { Say(CurrentZarn(), kFiveSecondsLeft, true); }
void ZarnSpeechMan::OnShortOnTime() { Say(CurrentZarn(), kShortOnTime, true); }
void ZarnSpeechMan::OnNoAction() { Say(CurrentZarn(), kNoAction, true); }

void ZarnSpeechMan::OnWeaponSwap() {
  MarkLogicalDataWritten();
  if (IsInSimulation()) return;
  ++m_Ld.m_WeaponSwaps;
  // The first two swaps are silent, and the third and each later one ask for the line until a
  // deployment or a new turn sets the count back to 0.
  if (m_Ld.m_WeaponSwaps >= 3) Say(CurrentZarn(), kWeaponSwap, true);
}

void ZarnSpeechMan::OnGadgetDeployed() {
  MarkLogicalDataWritten();
  if (IsInSimulation()) return;
  if (m_Ld.m_DeploymentBucket >= 0) Say(CurrentZarn(), m_Ld.m_DeploymentBucket, true);
  m_Ld.m_WeaponSwaps = 0;
}

// Speaks the same bucket as OnGadgetDeployed but leaves the swap count as it is.
void ZarnSpeechMan::OnPayloadDropped() {
  MarkLogicalDataWritten();
  if (m_Ld.m_DeploymentBucket >= 0) Say(CurrentZarn(), m_Ld.m_DeploymentBucket, true);
}

void ZarnSpeechMan::OnPayloadLanded(float x, float y, float fRadius, const char* pszBucket) {
  if (IsInSimulation() || pszBucket == nullptr) return;
  const int32_t iBucket = SpeechBucket::FromName(pszBucket);
  const ZarnTracker* pTracker = ZarnTracker::GetInstance();
  if (iBucket < 0 || pTracker == nullptr) return;
  const int32_t n = pTracker->FindNearest({x, y});
  // Only the single nearest creature is considered. If it belongs to the current team nobody
  // speaks, even when an enemy is also within the radius.
  if (n < 0 || TeamOf(n) == CurrentTeam()) return;
  const CollisionVec2 p = pTracker->GetZarnPosition(static_cast<uint32_t>(n));
  const float dx = p.x - x, dy = p.y - y;
  // The edge of the radius counts: a creature offset by 30 and 40 from the landing point gives
  // 2500, which just meets a radius of 50.
  if (dx * dx + dy * dy <= fRadius * fRadius) Say(n, iBucket, true);
}

// Needs the damage events of the attack to have come in already, since m_DamageThisTurn alone
// decides between the hit and the miss branch.
void ZarnSpeechMan::OnAttackResolved() {
  MarkLogicalDataWritten();
  if (IsInSimulation()) return;
  const int32_t iCur = CurrentZarn();
  if (m_Ld.m_DamageThisTurn != 0) {
    // OnTurnStart does not clear this flag, so the line is asked for once until Initialize runs.
    if (m_Ld.m_FirstBloodSaid == 0) {
      m_Ld.m_FirstBloodSaid = 1;
      Say(iCur, kFirstBlood, true);
    }
    return;
  }
  if (m_Ld.m_AttackResultSaid != 0) return;
  m_Ld.m_AttackResultSaid = 1;
  // For a bazooka miss a friend of the shooter comments; for other payloads the nearest enemy
  // does. If the search finds nobody, Say drops the -1.
  if (m_Ld.m_NoDamageBucket == kBazookaMiss)
    Say(NearestFriend(iCur), kBazookaMiss, true);
  else if (m_Ld.m_NoDamageBucket >= 0)
    Say(NearestEnemy(iCur), m_Ld.m_NoDamageBucket, true);
  // The nearest enemy's idle act is requested even when no bucket is set for the miss.
  ZarnSpeechManLocalPlayGroupNext(NearestEnemy(iCur), ZarnAnimGroups::kDidNoDamage);
}

// ---- a creature's events ----

void ZarnSpeechMan::OnDamaged(int32_t iZarn, int32_t iDamage) {
  MarkLogicalDataWritten();
  if (IsInSimulation() || iDamage <= 0) return;
  m_Ld.m_DamageThisTurn = 1;
  // Must be tested before the team check, because the current creature is on the current team and
  // would otherwise be treated as a betrayed team mate.
  if (iZarn == CurrentZarn()) {
    Say(iZarn, kMistake, true);
  } else if (TeamOf(iZarn) == CurrentTeam()) {
    // Up to 50 damage the victim says kTraitor, and from 51 on kFriendlyFire.
    Say(iZarn, iDamage <= 50 ? kTraitor : kFriendlyFire, true);
    ZarnSpeechManLocalPlayGroupNext(iZarn, ZarnAnimGroups::kHurtOwnTeam);
  } else if (iDamage < 76) {
    Say(iZarn, kDamageInflicted, true);
  } else {
    // From 76 damage on the victim's nearest friend speaks instead of the victim; at 75 the victim
    // still speaks.
    Say(NearestFriend(iZarn), kBigDamage, true);
  }
}

// Counts as damage for OnAttackResolved without needing an amount, and asks for its line unqueued.
// OnFireDamage uses the same bucket but queues it and leaves the damage flag alone.
void ZarnSpeechMan::OnBeHit(int32_t iZarn) {
  MarkLogicalDataWritten();
  if (IsInSimulation()) return;
  m_Ld.m_DamageThisTurn = 1;
  Say(iZarn, kFireDamage, false);
}

void ZarnSpeechMan::OnFireDamage(int32_t iZarn) { Say(iZarn, kFireDamage, true); }

// Nobody speaks, but the flag keeps OnAttackResolved from treating an attack that only hurt a
// vehicle as a miss.
void ZarnSpeechMan::OnVehicleDamaged() {
  MarkLogicalDataWritten();
  if (!IsInSimulation()) m_Ld.m_DamageThisTurn = 1;
}

void ZarnSpeechMan::OnDeath(int32_t iZarn) { Say(iZarn, kZarnDeath, true); }
void ZarnSpeechMan::OnBounce(int32_t iZarn) { Say(iZarn, kZarnBounce, true); }
void ZarnSpeechMan::OnRevengeHit(int32_t iZarn) { Say(iZarn, kRevengeHit, true); }
void ZarnSpeechMan::OnJump(int32_t iZarn) { Say(iZarn, kJump, false); }

void ZarnSpeechMan::OnThrownIntoAir(int32_t iZarn) {
  MarkLogicalDataWritten();
  // The range test must come first because the index goes into m_ThrownFlags. The flag limits each
  // creature to one such line until OnTurnStart clears it.
  if (iZarn < 0 || iZarn >= static_cast<int32_t>(kMaxZarns) || m_Ld.m_ThrownFlags[iZarn] != 0) return;
  m_Ld.m_ThrownFlags[iZarn] = 1;
  Say(iZarn, kThrownIntoAir, true);
}

void ZarnSpeechMan::OnWaterDeath(int32_t iZarn) {
  // The current creature comments on the victim, and only when the victim is from another team.
  if (TeamOf(iZarn) != CurrentTeam()) Say(CurrentZarn(), kWaterDeath, true);
}

void ZarnSpeechMan::OnCrateCollected(int32_t iZarn, int32_t iCrateType) {
  if (iCrateType < 1 || iCrateType > 5) {
    QebAssertFailed("ZarnSpeechMan", __LINE__, "Invalid crate type");
    return;
  }
  // Of the valid types 1 to 5 only type 3 has a line of its own here; the others share kCrate.
  Say(iZarn, iCrateType == 3 ? kHealthCrate : kCrate, true);
}

void ZarnSpeechMan::OnCrateSpawned(int32_t iCrateType) {
  if (iCrateType < 1 || iCrateType > 5) {
    QebAssertFailed("ZarnSpeechMan", __LINE__, "Invalid crate type");
    return;
  }
  // Types 4 and 5 have their own lines and types 1 to 3 fall through to kWeaponDrop. No creature
  // is tied to the spawn, so the current one speaks.
  Say(CurrentZarn(), iCrateType == 4 ? kCraftCrateSpawns : iCrateType == 5 ? kVehicleCrateSpawns : kWeaponDrop, true);
}

// The current creature speaks if it belongs to the crafting team; otherwise the tracker's first
// creature of that team does. Network games get no crafting lines.
void ZarnSpeechMan::Crafting(int32_t iTeam, int32_t iBucket) {
  if (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame()) return;
  int32_t iSpeaker = CurrentZarn();
  if (TeamOf(iSpeaker) != iTeam) {
    const ZarnTracker* pTracker = ZarnTracker::GetInstance();
    iSpeaker = (pTracker != nullptr && iTeam >= 0) ? pTracker->FindFirstOfTeam(static_cast<uint32_t>(iTeam)) : -1;
  }
  Say(iSpeaker, iBucket, true);
}

void ZarnSpeechMan::OnCraftingInitiated(int32_t iTeam) { Crafting(iTeam, kCraftingInitiated); }
void ZarnSpeechMan::OnCraftingCompleted(int32_t iTeam) { Crafting(iTeam, kCraftingCompleted); }

void ZarnSpeechMan::OnCraftedWeaponFired() {
  if (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame()) return;
  Say(CurrentZarn(), kCraftedWeaponFired, true);
}

// The nearest enemy of the given creature speaks, not the creature itself; OnSkip works the same
// way.
void ZarnSpeechMan::OnHomingWeapon(int32_t iZarn) { Say(NearestEnemy(iZarn), kHomingWeapon, true); }

void ZarnSpeechMan::OnSkip(int32_t iZarn) {
  if (iZarn < 0) {
    QebAssertFailed("ZarnSpeechMan", __LINE__, "zarnIndex != kInvalidZarnIndex");
    return;
  }
  Say(NearestEnemy(iZarn), kSkip, true);
}

void ZarnSpeechMan::OnEnterVehicle(int32_t iZarn, bool bCommandeer) {
  Say(iZarn, bCommandeer ? kCommandeerVehicle : kEnterVehicle, true);
}

void ZarnSpeechMan::OnEnterStaticGun(int32_t iZarn, bool bCommandeer) {
  Say(iZarn, bCommandeer ? kCommandeerStaticGun : kEnterStaticGun, true);
}

// Shared by the vehicle and static gun handlers: the affected creature speaks for itself, and
// creatures of the current team stay silent.
void ZarnSpeechMan::SayIfOtherTeam(int32_t iZarn, int32_t iBucket) {
  if (TeamOf(iZarn) != CurrentTeam()) Say(iZarn, iBucket, true);
}

void ZarnSpeechMan::OnVehicleWeaponHit(int32_t iZarn) { SayIfOtherTeam(iZarn, kVehicleWeaponHit); }
void ZarnSpeechMan::OnVehicleKill(int32_t iZarn) { SayIfOtherTeam(iZarn, kVehicleKill); }
void ZarnSpeechMan::OnStaticGunHit(int32_t iZarn) { SayIfOtherTeam(iZarn, kStaticGunHit); }
void ZarnSpeechMan::OnStaticGunKill(int32_t iZarn) { SayIfOtherTeam(iZarn, kStaticGunKill); }
void ZarnSpeechMan::OnOccupiedVehicleDestroyed(int32_t iZarn) { SayIfOtherTeam(iZarn, kOccupiedVehicleDestroyed); }
void ZarnSpeechMan::OnOccupiedStaticGunDestroyed(int32_t iZarn) {
  SayIfOtherTeam(iZarn, kOccupiedStaticGunDestroyed);
}

void ZarnSpeechMan::OnEnterBuilding(int32_t iZarn, uint32_t uBuildingKey) {
  if (IsInSimulation()) return;
  // A creature of another alliance already inside answers for the building.
  const BuildingMan* pBuildings = BuildingMan::GetInstance();
  const int32_t iTeam = TeamOf(iZarn);
  const int32_t iAlliance =
      (iTeam >= 0 && MatchSpec::IsAlive()) ? MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam)) : -1;
  const int32_t iEnemy =
      pBuildings != nullptr ? pBuildings->FindEnemyInBuilding(iAlliance, uBuildingKey) : -1;
  if (iEnemy >= 0)
    Say(iEnemy, kZarnEntersOccupiedBuilding, true);
  else
    Say(iZarn, kZarnEntersBuilding, true);
}

// ---- snapshot data ----

FLOW_DATA_DEFINE_CHAIN(ZarnSpeechMan, BaseManager, m_Ld)

uint32_t ZarnSpeechMan::RestoreData(const uint8_t* pIn) {
  Data incoming;
  // Works on a local copy, so m_Ld keeps its old contents until the checks have passed.
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is checked before use: buckets and creatures in
  // range, flags 0 or 1.
  auto bucketOk = [](int32_t b) { return b >= -1 && b < SpeechBucket::kCount; };
  auto zarnOk = [](int32_t z) { return z >= -1 && z < static_cast<int32_t>(kMaxZarns); };
  bool bOk = bucketOk(incoming.m_DeploymentBucket) && bucketOk(incoming.m_NoDamageBucket) &&
             zarnOk(incoming.m_LastNearbyEnemy) && zarnOk(incoming.m_LastNearbyFriend) &&
             incoming.m_FirstBloodSaid <= 1 && incoming.m_DamageThisTurn <= 1 && incoming.m_AttackResultSaid <= 1 &&
             incoming.m_Active <= 1;
  for (uint8_t f : incoming.m_ThrownFlags) bOk = bOk && f <= 1;
  // A refused block leaves this class's data unchanged, but its 268 bytes are still skipped below
  // so that the base class reads from its own start.
  if (bOk) FlowData::Restore(this, "ZarnSpeechMan", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string ZarnSpeechMan::GetDataMemberName(uint32_t uOffset) {
  // Own data comes first in the chain, so offset 267 still belongs to this class and 268 becomes
  // offset 0 of the base.
  if (uOffset < kOwnDataSize) return "ZarnSpeechMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void ZarnSpeechMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  // Own text precedes the base text, in the same order as the data blocks in RestoreData.
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}

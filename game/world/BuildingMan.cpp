/*
 * Tracks which building each creature stands in and decides which buildings and creatures the
 * viewing side gets to see. m_Ld is written by the logical walk, covered by snapshots and
 * checksums, and answers the occupancy queries; m_Gd belongs to the graphical pass and stays out
 * of both. LogicUpdate refreshes building keys and sends tally events. GraphicalUpdate first
 * carries out a pending reset, then checks the timer of a building just left, then compares
 * creatures and payloads with what they revealed before. Key 0 stands for no building throughout.
 */
#include "game/world/BuildingMan.h"

#include <cstring>

#include "common/worldsystem/WS_BuildingManager.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/progression/TallyMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_BuildingManInfo = {"BuildingMan", 0,       sizeof(BuildingMan), &CLSID_BuildingMan,
                                               &g_GameUnit,   0,       0,                   0,
                                               nullptr,       nullptr};
XEntityClass BuildingMan::c_class(&s_BuildingManInfo, &BaseManager::c_class, &QebCreateTracked<BuildingMan>,
                                  kCategoryEntity, nullptr);

namespace BuildingManLocal {

// The team whose turn it is, or kMaxTeams when there is none.
uint32_t CurrentTeam() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return BuildingMan::kMaxTeams;
  const uint32_t uTeam = pStats->GetCurrentTeamIndex();
  return uTeam < BuildingMan::kMaxTeams ? uTeam : BuildingMan::kMaxTeams;
}

bool IsOnline() { return MatchSpec::GetIsNetworkGame() && NetGame::IsConfabActive(); }

// Online, the side on this machine: the lobby says whose team plays here.
bool IsTeamLocal(int32_t iTeam) { return iTeam >= 0 && NetSetup::IsUserLocal(static_cast<uint32_t>(iTeam)); }

// No MatchSpec gives 0 as well, so callers that test for 0 treat that case like match type 0.
int32_t MatchType() { return MatchSpec::IsAlive() ? static_cast<int32_t>(MatchSpec::GetType()) : 0; }

// Holding the count within 0..kMaxZarns is what lets the loops below index the per-creature arrays
// without a check of their own.
uint32_t CreatureCount(const ZarnMan& zarns) {
  const int32_t n = zarns.GetNumZarns();
  return n <= 0 ? 0u : (static_cast<uint32_t>(n) < BuildingMan::kMaxZarns ? static_cast<uint32_t>(n) : BuildingMan::kMaxZarns);
}

int32_t RecordTeam(const ZarnMan& zarns, uint32_t i) {
  const ZarnMan::ZarnRecord* pRecord = zarns.GetZarn(static_cast<int32_t>(i));
  return pRecord != nullptr ? pRecord->m_Team : -1;
}

// -1 stands for no alliance: a negative team, such as RecordTeam gives for a missing record, or no
// MatchSpec.
int32_t TeamAlliance(int32_t iTeam) {
  return iTeam >= 0 && MatchSpec::IsAlive() ? MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam)) : -1;
}
}  // namespace BuildingManLocal

bool BuildingMan::BuildingSet::Contains(uint32_t uKey) const {
  for (uint32_t i = 0; i < m_Count; ++i)
    if (m_Keys[i] == uKey) return true;
  return false;
}

bool BuildingMan::BuildingSet::Add(uint32_t uKey) {
  // A key already present is a success but is not stored again, so m_Count is the number of
  // different buildings. DoesTeamHoldEveryBuilding depends on that.
  if (Contains(uKey)) return true;
  // Several teams can count as the viewing side and stand in more buildings
  // than one team has creatures: the further keys are left out, never
  // written past the set.
  if (m_Count >= kMaxZarnsPerTeam) {
    QebAssertFailed("BuildingMan.cpp", __LINE__, "nNumVisBuildings < kMaxZarnsPerTeam");
    return false;
  }
  m_Keys[m_Count++] = uKey;
  return true;
}

BuildingMan::BuildingMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("BuildingMan.cpp", __LINE__, "c_pTheInstance == 0");
  // A second instance is reported and still takes over the pointer. The destructor therefore
  // clears the pointer only when it names the object being destroyed.
  c_pTheInstance = this;
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  std::memset(&m_Gd, 0, sizeof(m_Gd));
}

BuildingMan::~BuildingMan() {
  if (c_pTheInstance == nullptr) QebAssertFailed("BuildingMan.cpp", __LINE__, "c_pTheInstance != nullptr");
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void BuildingMan::Initialize() {
  const auto watch = WatchLogical(m_Ld);
  TaskObject::Initialize();
  m_Ld.m_bEnabled = 0;
  m_Ld.m_bBeforeFirstTurn = 1;
  std::memset(&m_Gd, 0, sizeof(m_Gd));
  float fOption = -1.0f;
  // The negated comparison also catches a NaN, and the starting value of -1 makes an option that
  // was never written fail too. The fallback of 0 gives a left building no waiting time.
  if (GameOptions::GetFloat("BuildingLeftTimeoutSecs", fOption) < 0 || !(fOption >= 0.0f)) {
    QebAssertFailed("BuildingMan.cpp", __LINE__, "BuildingLeftTimeoutSecs setting missing or invalid");
    fOption = 0.0f;
  }
  m_Gd.m_fLeftTimeout = fOption;
}

void BuildingMan::OnRemoved() {}

// The snapshot block holds m_Ld only, so what m_Gd says is revealed may not fit the restored match
// and has to be dropped.
void BuildingMan::PostRestoreSnapshot() { RequestReset(true); }

void BuildingMan::RequestReset(bool bHideAll) {
  // This only leaves a note; Reset does the work in the next GraphicalUpdate. A request to hide
  // all stays in force even if a later call passes false before then.
  m_Gd.m_bResetPending = 1;
  if (bHideAll) m_Gd.m_bHideAllOnReset = 1;
}

uint32_t BuildingMan::QueryBuildingKey(float x, float y) {
  const WS_System* pWorld = WS_System::GetInstance();
  // The position is cut to whole units toward zero. Without a world the answer is 0, the same as
  // for a spot outside buildings.
  return pWorld != nullptr ? pWorld->QueryBakedState(static_cast<int32_t>(x), static_cast<int32_t>(y), 2) : 0u;
}

// ---- turns and the logical walk ----

void BuildingMan::EnableVisibility() {
  const auto watch = WatchLogical(m_Ld);
  if (BuildingManLocal::CurrentTeam() >= kMaxTeams)
    QebAssertFailed("BuildingMan.cpp", __LINE__,
                    "BaseTurnStats::GetInstance()->GetCurrentTeamIndex() < kMaxTeamsPerRound");
  // The forced walk brings the keys of all creatures up to date before visibility is switched on,
  // not just that of the current one.
  UpdateCreatureBuildings(true);
  m_Ld.m_bEnabled = 1;
  m_Ld.m_bBeforeFirstTurn = 0;
}

void BuildingMan::DisableVisibility() {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_bEnabled = 0;
  // Each turn's team sees only its own buildings.
  if (BuildingManLocal::MatchType() == 0) RequestReset(true);
}

float BuildingMan::LogicUpdate(float) {
  // Without a team on turn the keys stay as they are, but the update still asks for the next logic
  // step.
  if (BuildingManLocal::CurrentTeam() < kMaxTeams) UpdateCreatureBuildings(false);
  return TaskMan::kLogicStep;
}

void BuildingMan::UpdateCreatureBuildings(bool bForced) {
  const auto watch = WatchLogical(m_Ld);
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return;
  const uint32_t n = BuildingManLocal::CreatureCount(*pZarns);
  for (uint32_t i = 0; i < n; ++i) {
    Zarn* pZarn = pZarns->GetZarnEntity(static_cast<int32_t>(i));
    if (pZarn == nullptr) continue;
    const bool bCurrent = pZarn->IsCurrent();
    // A normal tick follows only the creature that is current, while a forced walk takes them all.
    // Others moved in between, for example by a blast, keep their old key until one of the two
    // reaches them.
    if (!bForced && !bCurrent) continue;
    // A creature out of play stands in no building (it no longer occupies
    // the one it was last seen in).
    uint32_t b = 0;
    if (!pZarn->IsOutOfPlay()) {
      const CollisionVec2 pos = pZarn->GetPosition();
      b = QueryBuildingKey(pos.x, pos.y);
    }
    // Everything below happens only on a change, so a creature standing still in a building causes
    // no repeated speech or events.
    if (b == m_Ld.m_CreatureBuilding[i]) continue;
    // Going straight from building 5 to building 7 gives one event, entering 7, and none for
    // leaving 5. Speech is kept to entries on a normal tick, so a forced walk is silent but can
    // still send events. A creature out of play gets key 0 without an event, because
    // IsOnViewersSide refuses it.
    m_Ld.m_CreatureBuilding[i] = b;
    if (!bForced && b != 0 && bCurrent)
      if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr)
        pSpeech->OnEnterBuilding(static_cast<int32_t>(i), b);
    // Counted here, on the tick the creature's building changes, so a run
    // without rendering counts the same as a drawn one.
    if (IsOnViewersSide(static_cast<int32_t>(i))) SendBuildingEvent(static_cast<int32_t>(i), pZarn->GetTeamIndex(), b);
  }
}

void BuildingMan::SendBuildingEvent(int32_t iZarn, int32_t iTeam, uint32_t uKey) const {
  TallyMan* pTally = TallyMan::GetInstance();
  if (pTally == nullptr) return;
  ZarnEventInfo info;
  // A key of 0 means the creature left, so a leaving event carries m_Building = 0 and does not say
  // which building it was.
  info.m_infoType = uKey != 0 ? ZarnEventInfo::kEnteredBuilding : ZarnEventInfo::kLeftBuilding;
  info.m_Zarn = static_cast<uint32_t>(iZarn);
  info.m_Team = static_cast<uint32_t>(iTeam);
  WS_System* pWorld = WS_System::GetInstance();
  info.m_NumBuildings = pWorld != nullptr ? pWorld->GetDestructionManager().GetBuildingCount() : 0u;
  info.m_Building = uKey;
  pTally->TallyZarnEvent(info);
}

// ---- queries ----

bool BuildingMan::IsBuildingOccupiedBy(int32_t iAlliance, uint32_t uKey) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  // Key 0 is refused first; otherwise creatures out in the open would match each other as if they
  // shared a building.
  if (uKey == 0 || pZarns == nullptr) return false;
  const uint32_t n = BuildingManLocal::CreatureCount(*pZarns);
  for (uint32_t i = 0; i < n; ++i)
    if (m_Ld.m_CreatureBuilding[i] == uKey &&
        BuildingManLocal::TeamAlliance(BuildingManLocal::RecordTeam(*pZarns, i)) == iAlliance)
      return true;
  return false;
}

// Returns the lowest index whose alliance differs, or -1. A creature with no known alliance has -1
// and so counts as an enemy of any real alliance.
int32_t BuildingMan::FindEnemyInBuilding(int32_t iAlliance, uint32_t uKey) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (uKey == 0 || pZarns == nullptr) return -1;
  const uint32_t n = BuildingManLocal::CreatureCount(*pZarns);
  for (uint32_t i = 0; i < n; ++i)
    if (m_Ld.m_CreatureBuilding[i] == uKey &&
        BuildingManLocal::TeamAlliance(BuildingManLocal::RecordTeam(*pZarns, i)) != iAlliance)
      return static_cast<int32_t>(i);
  return -1;
}

bool BuildingMan::IsRevealingBuilding(int32_t iZarn) const {
  // This reads the graphical state, not the logical keys, so the answer follows the graphical pass
  // and can lag behind the creature's position.
  return iZarn >= 0 && static_cast<uint32_t>(iZarn) < kMaxZarns && m_Gd.m_RevealedBy[iZarn] != 0;
}

bool BuildingMan::IsTeamOutsideBuildings(int32_t iTeam) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return false;
  bool bSeen = false;
  const uint32_t n = BuildingManLocal::CreatureCount(*pZarns);
  for (uint32_t i = 0; i < n; ++i) {
    if (BuildingManLocal::RecordTeam(*pZarns, i) != iTeam || !pZarns->IsInPlay(static_cast<int32_t>(i))) continue;
    if (m_Ld.m_CreatureBuilding[i] != 0) return false;
    bSeen = true;
  }
  // A team with nobody in play is not outside: at least one creature in play must have been seen,
  // and none of them in a building.
  return bSeen;
}

bool BuildingMan::DoesTeamHoldEveryBuilding(int32_t iTeam) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  WS_System* pWorld = WS_System::GetInstance();
  if (pZarns == nullptr || pWorld == nullptr) return false;
  const uint32_t uBuildings = pWorld->GetDestructionManager().GetBuildingCount();
  if (uBuildings == 0) return false;
  BuildingSet held{};
  const uint32_t n = BuildingManLocal::CreatureCount(*pZarns);
  for (uint32_t i = 0; i < n; ++i)
    if (BuildingManLocal::RecordTeam(*pZarns, i) == iTeam && pZarns->IsInPlay(static_cast<int32_t>(i)) &&
        m_Ld.m_CreatureBuilding[i] != 0)
      held.Add(m_Ld.m_CreatureBuilding[i]);
  // Comparing counts is enough because the set holds different nonzero keys only. With three
  // buildings and creatures in 4, 4 and 9 the set counts 2, so the answer is false.
  return held.m_Count == uBuildings;
}

int32_t BuildingMan::CurrentAlliance() const {
  const uint32_t uTeam = BuildingManLocal::CurrentTeam();
  return uTeam < kMaxTeams ? BuildingManLocal::TeamAlliance(static_cast<int32_t>(uTeam)) : -1;
}

bool BuildingMan::IsOnViewersSide(int32_t iZarn) const {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr || iZarn < 0) return false;
  Zarn* pZarn = pZarns->GetZarnEntity(iZarn);
  if (pZarn == nullptr || pZarn->IsOutOfPlay() || !MatchSpec::IsAlive()) return false;
  const int32_t iTeam = pZarn->GetTeamIndex();
  // Online the side is fixed by which teams play on this machine; whose turn it is does not
  // matter.
  if (BuildingManLocal::IsOnline()) return BuildingManLocal::IsTeamLocal(iTeam);
  const int32_t iAlliance = BuildingManLocal::TeamAlliance(iTeam);
  const int32_t a = CurrentAlliance();
  // In a match type other than 0 any alliance with a human team counts, whoever is on turn. In
  // type 0 only the alliance on turn does, and only if it has a human team.
  if (BuildingManLocal::MatchType() != 0) {
    if (iAlliance >= 0 && MatchSpec::AllianceHasHumanTeam(static_cast<uint32_t>(iAlliance))) return true;
  } else if (a >= 0 && MatchSpec::AllianceHasHumanTeam(static_cast<uint32_t>(a)) && iAlliance == a) {
    return true;
  }
  // During an AI team's turn every team that is not AI counts as viewing. In type 0, with AI team
  // 1 on turn and human team 0 in another alliance, team 0's creatures still reveal their
  // buildings.
  const uint32_t uCurrent = BuildingManLocal::CurrentTeam();
  return uCurrent < kMaxTeams && iTeam >= 0 && MatchSpec::IsAITeam(uCurrent) &&
         !MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam));
}

// ---- the graphical pass ----

float BuildingMan::GraphicalUpdate(float fGraphicalTime) {
  // Read this before Reset, which clears the flag; otherwise UpdateVisibility would never be told
  // to take all creatures in one pass.
  const bool bAll = m_Gd.m_bResetPending != 0;
  Reset();
  if (BuildingManLocal::CurrentTeam() < kMaxTeams) {
    CheckLeftBuildingTimer(fGraphicalTime);
    UpdateVisibility(fGraphicalTime, bAll);
  }
  return 0.0f;
}

void BuildingMan::Reset() {
  if (m_Gd.m_bResetPending == 0) return;
  m_Gd.m_bResetPending = 0;
  if (ZarnMan::GetInstance() == nullptr) {
    QebAssertFailed("BuildingMan.cpp", __LINE__, "BuildingMan::UpdateVisibility - ZarnMan not available!");
    return;
  }
  WS_System* pWorld = WS_System::GetInstance();
  auto hide = [pWorld](uint32_t uKey) {
    if (uKey != 0 && pWorld != nullptr) pWorld->GetBuildingManager().SetFadeOut(uKey, true);
  };
  // The hiding must come before the clearing below, because the keys to hide are read from the
  // very fields that get wiped. SetFadeOut with true goes with hiding a building, with false with
  // revealing it.
  if (m_Gd.m_bHideAllOnReset != 0) {
    for (uint32_t uKey : m_Gd.m_RevealedBy) hide(uKey);
    hide(m_Gd.m_LeftBuildingKey);
    for (uint32_t i = 0; i < m_Gd.m_PayloadCount; ++i) hide(m_Gd.m_Payloads[i].m_Key);
  }
  std::memset(m_Gd.m_RevealedBy, 0, sizeof(m_Gd.m_RevealedBy));
  m_Gd.m_LeftBuildingKey = 0;
  m_Gd.m_fLeftBuildingTime = 0.0f;
  std::memset(m_Gd.m_Payloads, 0, sizeof(m_Gd.m_Payloads));
  m_Gd.m_PayloadCount = 0;
  m_Gd.m_bHideAllOnReset = 0;
}

// A building counts as revealed as long as one payload or creature entry names it. Callers depend
// on when they ask: before storing a new key to learn whether the building was already open, and
// after storing it to learn whether anyone still holds the old one.
bool BuildingMan::IsRevealedByViewer(uint32_t uKey) const {
  if (uKey == 0) return false;
  for (uint32_t i = 0; i < m_Gd.m_PayloadCount; ++i)
    if (m_Gd.m_Payloads[i].m_Key == uKey) return true;
  for (uint32_t uRevealed : m_Gd.m_RevealedBy)
    if (uRevealed == uKey) return true;
  return false;
}

void BuildingMan::SetCreaturesRevealing(uint32_t uKey, bool bVisible) {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return;
  const int32_t a = CurrentAlliance();
  const uint32_t n = BuildingManLocal::CreatureCount(*pZarns);
  for (uint32_t i = 0; i < n; ++i) {
    if (m_Gd.m_RevealedBy[i] != uKey) continue;
    Zarn* pZarn = pZarns->GetZarnEntity(static_cast<int32_t>(i));
    // Creatures of the alliance on turn are left alone here; only those of other alliances that
    // hold this key are switched.
    if (pZarn != nullptr && pZarn->GetAlliance() != a) pZarn->SetVisible(bVisible);
  }
}

void BuildingMan::RevealBuilding(uint32_t uKey) {
  SetCreaturesRevealing(uKey, true);
  // Coming back to a building that waits to be hidden calls off the wait, or the timer would later
  // close it over the creature inside.
  if (uKey == m_Gd.m_LeftBuildingKey) {
    m_Gd.m_LeftBuildingKey = 0;
    m_Gd.m_fLeftBuildingTime = 0.0f;
  }
  if (WS_System* pWorld = WS_System::GetInstance(); pWorld != nullptr)
    pWorld->GetBuildingManager().SetFadeOut(uKey, false);
}

void BuildingMan::HideLeftBuilding(uint32_t uKey) {
  if (uKey != m_Gd.m_LeftBuildingKey)
    QebAssertFailed("BuildingMan.cpp", __LINE__, "buildingKey == m_Gd.m_LeftBuildingKey");
  // This must run while the entries still name uKey. The waiting slot is emptied at the end even
  // if the key did not match it.
  SetCreaturesRevealing(uKey, false);
  if (WS_System* pWorld = WS_System::GetInstance(); pWorld != nullptr)
    pWorld->GetBuildingManager().SetFadeOut(uKey, true);
  m_Gd.m_LeftBuildingKey = 0;
  m_Gd.m_fLeftBuildingTime = 0.0f;
}

void BuildingMan::LeaveBuilding(uint32_t uKey, float fTime) {
  // A second building left while one waits: the waiting one is hidden now
  // and the one just left waits its full time, so neither stays revealed
  // with nobody of the side inside.
  if (m_Gd.m_LeftBuildingKey != 0 && m_Gd.m_LeftBuildingKey != uKey) HideLeftBuilding(m_Gd.m_LeftBuildingKey);
  m_Gd.m_LeftBuildingKey = uKey;
  // There is a single waiting slot with an absolute deadline: leaving at 12.0 with a timeout of 3
  // hides the building at the first pass from 15.0 on. Leaving the same building again restarts
  // the wait.
  m_Gd.m_fLeftBuildingTime = fTime + m_Gd.m_fLeftTimeout;
}

void BuildingMan::CheckLeftBuildingTimer(float fTime) {
  const uint32_t uKey = m_Gd.m_LeftBuildingKey;
  // A deadline of 0 means no timer is running.
  if (uKey == 0 || m_Gd.m_fLeftBuildingTime == 0.0f || fTime < m_Gd.m_fLeftBuildingTime) return;
  if (IsRevealedByViewer(uKey)) QebAssertFailed("BuildingMan.cpp", __LINE__, "Building timer was not reset properly!");
  HideLeftBuilding(uKey);
}

void BuildingMan::UpdateVisibility(float fTime, bool bAll) {
  // Before the first turn the pass runs even though visibility is not enabled yet, so that
  // creatures inside buildings can be hidden from the start. After that it needs m_bEnabled.
  if (m_Ld.m_bBeforeFirstTurn == 0) {
    if (m_Ld.m_bEnabled == 0) return;
    if (BuildingManLocal::CurrentTeam() >= kMaxTeams) {
      QebAssertFailed("BuildingMan.cpp", __LINE__, "BuildingMan::UpdateVisibility called with no active team!");
      return;
    }
  }
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) {
    QebAssertFailed("BuildingMan.cpp", __LINE__, "BuildingMan::UpdateVisibility - ZarnMan not available!");
    return;
  }
  // The cache is filled once, on the first pass that finds creatures, and a count of 0 makes the
  // next pass try again. Building keys start at 0 until a position is looked up.
  if (m_Gd.m_CachedCount == 0) {
    const uint32_t n = BuildingManLocal::CreatureCount(*pZarns);
    for (uint32_t i = 0; i < n; ++i) {
      m_Gd.m_CachedTeam[i] = BuildingManLocal::RecordTeam(*pZarns, i);
      m_Gd.m_CachedAlliance[i] = BuildingManLocal::TeamAlliance(m_Gd.m_CachedTeam[i]);
      m_Gd.m_CachedBuilding[i] = 0;
    }
    m_Gd.m_CachedCount = n;
    m_Gd.m_Cursor = 0;
  }
  const uint32_t uCount = m_Gd.m_CachedCount;
  if (uCount == 0) return;
  if (m_Gd.m_Cursor >= uCount) m_Gd.m_Cursor = 0;
  bool aViewer[kMaxZarns];
  BuildingSet viewerSet{};
  // This loop must finish before the next one starts, as the visibility of one creature depends on
  // the buildings of all viewing creatures. Only the creature at the cursor gets a fresh lookup
  // unless bAll is set; with 8 creatures a key can be up to 8 passes old.
  for (uint32_t d = 0; d < uCount; ++d) {
    aViewer[d] = IsOnViewersSide(static_cast<int32_t>(d));
    if (d == m_Gd.m_Cursor || bAll) {
      Zarn* pZarn = pZarns->GetZarnEntity(static_cast<int32_t>(d));
      if (pZarn != nullptr) {
        const CollisionVec2 pos = pZarn->GetPosition();
        m_Gd.m_CachedBuilding[d] = QueryBuildingKey(pos.x, pos.y);
      }
    }
    if (aViewer[d] && m_Gd.m_CachedBuilding[d] != 0) viewerSet.Add(m_Gd.m_CachedBuilding[d]);
  }
  WS_System* pWorld = WS_System::GetInstance();
  const uint32_t uFirst = bAll ? 0 : m_Gd.m_Cursor;
  const uint32_t uEnd = bAll ? uCount : m_Gd.m_Cursor + 1;
  for (uint32_t i = uFirst; i < uEnd; ++i) {
    Zarn* pZarn = pZarns->GetZarnEntity(static_cast<int32_t>(i));
    if (pZarn == nullptr) continue;
    uint32_t g = m_Gd.m_CachedBuilding[i];
    if (aViewer[i] || g == 0) {
      if (!pZarn->IsVisible()) pZarn->SetVisible(true);
    } else {
      const CollisionVec2 pos = pZarn->GetPosition();
      // A creature of the other side is shown through a damaged building even when nobody of the
      // viewing side is inside.
      if (pWorld != nullptr && pWorld->GetDestructionManager().IsBuildingDamagedAt(pos.x, pos.y, g)) {
        pZarn->SetVisible(true);
      } else if (m_Ld.m_bBeforeFirstTurn != 0) {
        pZarn->SetVisible(false);
      } else {
        // Only creatures fill viewerSet. A building revealed by a payload alone does not show the
        // creatures standing in it.
        const bool bRevealed = viewerSet.Contains(g);
        pZarn->SetVisible(bRevealed);
        if (!bRevealed) g = 0;
      }
    }
    if (!aViewer[i] || g == m_Gd.m_RevealedBy[i]) continue;
    const uint32_t uOld = m_Gd.m_RevealedBy[i];
    // Ask before the entry is overwritten; afterwards the creature's own entry would make g look
    // revealed already and RevealBuilding would be skipped.
    const bool bWasRevealed = IsRevealedByViewer(g);
    m_Gd.m_RevealedBy[i] = g;
    // Leaving must come before revealing. Say building 7 is waiting to be hidden and the creature
    // goes from 5 to 7: LeaveBuilding(5) hides 7 at once to free the slot, and RevealBuilding(7)
    // then opens it again. The other way round 7 would end up hidden with the creature inside. If
    // another viewing creature is still in 5, it is not left at all.
    if (uOld != 0 && !IsRevealedByViewer(uOld)) LeaveBuilding(uOld, fTime);
    if (g != 0 && !bWasRevealed) RevealBuilding(g);
  }
  // A pass over all creatures leaves the cursor where it was; otherwise it moves on by one and
  // wraps, from 7 to 0 with 8 creatures.
  if (!bAll) m_Gd.m_Cursor = (m_Gd.m_Cursor + 1) % uCount;
  UpdatePayloads(fTime);
}

void BuildingMan::UpdatePayloads(float fTime) {
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  const uint32_t uTracked = pPayloads != nullptr ? pPayloads->GetNumTrackedPayloads() : 0u;
  auto isTracked = [&](uint32_t uHandle) {
    for (uint32_t t = 0; t < uTracked; ++t)
      if (pPayloads->GetTrackedPayload(t) == uHandle) return true;
    return false;
  };
  // Pairs of payloads no longer tracked go; the later pairs move up.
  for (uint32_t i = 0; i < m_Gd.m_PayloadCount;) {
    if (isTracked(m_Gd.m_Payloads[i].m_Handle)) {
      ++i;
      continue;
    }
    const uint32_t uKey = m_Gd.m_Payloads[i].m_Key;
    // i is not advanced after a removal, because the next pair now sits at the same index. Of the
    // pairs A, B, C with B gone, C moves to index 1 and is tested next.
    std::memmove(&m_Gd.m_Payloads[i], &m_Gd.m_Payloads[i + 1], (m_Gd.m_PayloadCount - i - 1) * sizeof(PayloadPair));
    // Shrink the count before asking IsRevealedByViewer, or a removed last pair would still hold
    // its own building open.
    --m_Gd.m_PayloadCount;
    if (uKey != 0 && !IsRevealedByViewer(uKey)) LeaveBuilding(uKey, fTime);
  }
  const int32_t a = CurrentAlliance();
  const bool bOnline = BuildingManLocal::IsOnline();
  for (uint32_t t = 0; t < uTracked; ++t) {
    const uint32_t uHandle = pPayloads->GetTrackedPayload(t);
    PayloadPair* pPair = nullptr;
    for (uint32_t i = 0; i < m_Gd.m_PayloadCount && pPair == nullptr; ++i)
      if (m_Gd.m_Payloads[i].m_Handle == uHandle) pPair = &m_Gd.m_Payloads[i];
    if (pPair == nullptr) {
      // With a full table the payload is passed over and gets another try on the next pass. A new
      // pair starts with key 0, so being in a building already counts as entering it.
      if (m_Gd.m_PayloadCount >= kMaxPayloads) continue;
      pPair = &m_Gd.m_Payloads[m_Gd.m_PayloadCount++];
      pPair->m_Handle = uHandle;
      pPair->m_Key = 0;
    }
    // The key stays 0 for a payload that is gone, out of play or not on the viewing side. When the
    // turn passes to another alliance offline, its building is therefore left and starts the timer
    // like any other.
    uint32_t uKey = 0;
    BasePayload* pPayload = pPayloads->GetPayloadByHandle(uHandle);
    const int32_t iTeam = pPayloads->GetPayloadTeam(uHandle);
    if (pPayload != nullptr && !pPayload->IsOutOfPlay() && iTeam >= 0 && static_cast<uint32_t>(iTeam) < kMaxTeams) {
      const int32_t iAlliance = BuildingManLocal::TeamAlliance(iTeam);
      // Offline this is narrower than IsOnViewersSide: the payload must belong to the alliance on
      // turn, whatever the match type.
      const bool bSide = bOnline ? BuildingManLocal::IsTeamLocal(iTeam)
                                 : iAlliance == a && a >= 0 && MatchSpec::AllianceHasHumanTeam(static_cast<uint32_t>(a));
      if (bSide) {
        const CollisionVec2 pos = pPayload->GetPosition();
        uKey = QueryBuildingKey(pos.x, pos.y);
      }
    }
    if (uKey == pPair->m_Key) continue;
    const uint32_t uOld = pPair->m_Key;
    // The same order as for creatures applies: ask about the new key, store it, leave the old
    // building, then reveal the new one.
    const bool bWasRevealed = IsRevealedByViewer(uKey);
    pPair->m_Key = uKey;
    if (uOld != 0 && !IsRevealedByViewer(uOld)) LeaveBuilding(uOld, fTime);
    if (uKey != 0 && !bWasRevealed) RevealBuilding(uKey);
  }
}

// ---- snapshot data ----

FLOW_DATA_DEFINE_CHAIN(BuildingMan, BaseManager, m_Ld)

uint32_t BuildingMan::RestoreData(const uint8_t* pIn) {
  Data incoming;
  // The bytes go into a local copy first, so m_Ld is untouched until the checks have passed.
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is checked before use: keys the world system can
  // hold, flags 0 or 1.
  bool bOk = incoming.m_bEnabled <= 1 && incoming.m_bBeforeFirstTurn <= 1;
  // One key above the limit refuses the whole block, and m_Ld then keeps its former values.
  for (uint32_t uKey : incoming.m_CreatureBuilding) bOk = bOk && uKey <= WS_BuildingManager::kMaxID;
  if (bOk) {
    FlowData::Restore(this, "BuildingMan", &m_Ld, pIn, kOwnDataSize);
  } else {
    QebAssertFailed("BuildingMan.cpp", __LINE__, "BuildingMan: restored block refused");
  }
  // A refused block is still stepped over at full size, so the base class reads from the right
  // offset and is restored either way.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string BuildingMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "BuildingMan";
  // Own data comes first in the block, so offset kOwnDataSize + 4 is passed to the base class as
  // 4.
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void BuildingMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  // Own text comes before the base text, in the order of the data block. m_Gd is not included, so
  // differences in what is shown do not change the checksum text.
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}

/*
 * Turns reported game events into counters, match statistics, criterion events and analytics. A
 * Tally method takes one event record, asserts on the end-of-range kind, counts the event where a
 * counter family exists, and then translates it into a kCE_ event whose values point into the
 * record. Except for level events, everything is dropped while a replay plays back. Counting comes
 * before the test for a CriteriaMan, so the counters work without one, while the StatsMan updates
 * and the weapon, vehicle, craft and level outcome analytics do not. SetPlaybackQuery and
 * SetAnalyticsSink swap the replay test and the analytics outlet for callbacks.
 */
#include "game/progression/TallyMan.h"

#include <cstdio>
#include <cstdlib>

#include "game/equipment/EquipEnum.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecRecord.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/PresenceHelper.h"
#include "game/netplay/ReplayMan.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/RewardsMan.h"
#include "game/progression/StatsMan.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/vehicles/VehicleEnum.h"
#include "qeb/qebhelp/QebTaskAppBase.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xnet/IXAnalyticsManager.h"

static const QebClassInfo s_TallyManInfo = {"TallyMan", 0, sizeof(TallyMan), &CLSID_TallyMan, &g_GameUnit, 0,
                                            0,          0, nullptr,          nullptr};
XEntityClass TallyMan::c_class(&s_TallyManInfo, &BaseManager::c_class, &QebCreateTracked<TallyMan>,
                               kCategoryEntity, nullptr);

namespace TallyManDetail {

// These three helpers pass on the address of their argument, not its value. The argument must
// therefore live until the event has been sent, which is why callers hand in fields of the event
// record, a member or a static, and not a computed temporary.
CriterionValue U32(const uint32_t& u) { return {CriterionValue::kCVT_uint32, &u}; }
CriterionValue Bool(const bool& b) { return {CriterionValue::kCVT_bool, &b}; }
CriterionValue F32(const float& f) { return {CriterionValue::kCVT_float32, &f}; }

// Without a UserMan the result is a default-constructed Gamer, which callers pass on without
// testing it.
QebPlatform::Gamer PrimaryGamer() {
  const UserMan* pUsers = UserMan::GetInstance();
  return pUsers != nullptr ? pUsers->GetPeepSibling(pUsers->GetPrimaryPeep()).GetGamer() : QebPlatform::Gamer();
}

// The alliances of two teams are the same; false without a match.
bool SameAllianceAsCurrentTeam(uint32_t uTeam) {
  // The comparison is with the team whose turn it is, not with the event's acting team. That team
  // shares an alliance with itself, so a team that hurts its own members in its turn also counts
  // as friendly fire.
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr || !MatchSpec::IsAlive()) return false;
  return MatchSpec::GetTeamAlliance(pTurn->GetCurrentTeamIndex()) == MatchSpec::GetTeamAlliance(uTeam);
}

// The vehicle kind's name; nothing for a kind past the table.
const char* VehicleName(uint32_t uVehicleType) {
  // The bound is tested on the unsigned value before the cast, so a huge kind cannot reach the
  // table as a negative index.
  return uVehicleType < static_cast<uint32_t>(kVehicleTypeCount)
             ? VehicleEnum::GetName(static_cast<int32_t>(uVehicleType))
             : "";
}

// Whether the mission record of the UI's current mission (found by its
// group name) is a bonus mission; false without a record.
bool IsCurrentMissionBonus() {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  RGCampaign* pMissions = RGCampaign::GetController();
  if (pCache == nullptr || pMissions == nullptr || pCache->m_MissionName.empty()) return false;
  const auto* pEntry = pMissions->FindEntry(pCache->m_MissionName.c_str());
  return pEntry != nullptr && pEntry->record.eMissionType == kMissionType_Bonus;
}

// Formats into a fixed text; a text that does not fit is reported and cut.
template <size_t N>
void FormatLabel(char (&acText)[N], const char* pszFormat, const char* pszArg) {
  // snprintf returns the length the whole text would have needed, without the terminator. With N =
  // 32 a text of 31 characters fits, while one of 32 gives n = 32, is reported and loses its last
  // character; the result is terminated either way. The format must take exactly one string.
  const int n = std::snprintf(acText, N, pszFormat, pszArg != nullptr ? pszArg : "");
  if (n < 0 || static_cast<size_t>(n) >= N) QebAssertFailed("TallyMan", __LINE__, "n != -1");
}

// Adds one to the kind's counter when the kind lies in the family; counters
// saturate instead of wrapping round.
template <size_t N>
void CountKind(std::array<uint32_t, N>& counts, int32_t infoType) {
  // Kinds outside the family are ignored without a report. The Tally methods can therefore assert
  // on a bad kind and still call this.
  if (infoType < 0 || static_cast<size_t>(infoType) >= N) return;
  uint32_t& u = counts[static_cast<size_t>(infoType)];
  if (u != UINT32_MAX) ++u;
}

// Mirrors the range rule of CountKind: a kind outside the family reads as 0, the same as a kind
// that has not happened yet.
template <size_t N>
uint32_t CountOf(const std::array<uint32_t, N>& counts, int32_t infoType) {
  if (infoType < 0 || static_cast<size_t>(infoType) >= N) return 0;
  return counts[static_cast<size_t>(infoType)];
}

}  // namespace TallyManDetail

uint32_t TallyMan::GetLevelEventCount(int32_t infoType) const { return TallyManDetail::CountOf(m_LevelEvents, infoType); }
uint32_t TallyMan::GetZarnEventCount(int32_t infoType) const { return TallyManDetail::CountOf(m_ZarnEvents, infoType); }
uint32_t TallyMan::GetCrateEventCount(int32_t infoType) const { return TallyManDetail::CountOf(m_CrateEvents, infoType); }
uint32_t TallyMan::GetTurnEventCount(int32_t infoType) const { return TallyManDetail::CountOf(m_TurnEvents, infoType); }
uint32_t TallyMan::GetCrateKindCount(uint32_t uCrateKind) const {
  return uCrateKind < kNumCrateKinds ? m_CrateKinds[uCrateKind] : 0;
}

// If execution goes on past the assertion, the newer instance takes over the pointer.
TallyMan::TallyMan() {
  QEB_ASSERT(c_pTheInstance == 0);
  c_pTheInstance = this;
}

TallyMan::~TallyMan() {
  QEB_ASSERT(c_pTheInstance != 0);
  // Clears the pointer only while it still names this object, so destroying an older instance
  // leaves a newer one registered.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// Returns the previous query so that a caller can put it back later. Null restores the default,
// because IsPlayingBack then asks ReplayMan.
TallyMan::PlaybackQuery TallyMan::SetPlaybackQuery(PlaybackQuery pfnQuery) {
  PlaybackQuery pfnPrevious = c_pfnPlaybackQuery;
  c_pfnPlaybackQuery = pfnQuery;
  return pfnPrevious;
}

// Null sends analytics to the analytics manager again; the previous sink is returned so that it
// can be restored.
TallyMan::AnalyticsSink TallyMan::SetAnalyticsSink(AnalyticsSink pfnSink) {
  AnalyticsSink pfnPrevious = c_pfnAnalyticsSink;
  c_pfnAnalyticsSink = pfnSink;
  return pfnPrevious;
}

// No replay manager counts as not playing back, so events are tallied.
bool TallyMan::ReplayManIsPlayingBack() {
  const ReplayMan* pReplay = ReplayMan::GetInstance();
  return pReplay != nullptr && pReplay->IsPlayingBack();
}

bool TallyMan::IsPlayingBack() {
  return c_pfnPlaybackQuery != nullptr ? c_pfnPlaybackQuery() : ReplayManIsPlayingBack();
}

bool TallyMan::IsAnimalWeapon(uint32_t uEquipment) {
  // Damage without a weapon carries an id past the table; that is no
  // animal, and not worth a report from the table.
  return uEquipment < static_cast<uint32_t>(EquipEnum::kEquip_Max) && EquipEnum::IsAnimal(static_cast<int32_t>(uEquipment));
}

// A sink replaces the manager completely: it gets no client id, and its texts arrive unchanged,
// null included. Mind the order of the texts, as the sink takes the label first and the manager
// takes the category first. The third text may be null on both routes.
void TallyMan::SendAnalytics(uint64_t uClientId, const char* pszLabel, const char* pszCategory,
                             const char* pszThird, int32_t iValue) {
  if (c_pfnAnalyticsSink != nullptr) {
    c_pfnAnalyticsSink(pszLabel, pszCategory, pszThird, iValue);
    return;
  }
  IXAnalyticsManager* pManager = QebHelp::GetAnalyticsManager(true);
  if (pManager == nullptr) return;
  pManager->SendEvent(uClientId, pszCategory != nullptr ? pszCategory : "",
                      pszLabel != nullptr ? pszLabel : "", pszThird, iValue);
}

// Events go out under the primary gamer, whichever team caused them. The values carry a type and
// an address but no name, so a receiver can tell them apart only by position: reordering an array
// at a call site changes what the criteria read.
void TallyMan::SendCriterionEvent(uint32_t uEvent, const CriterionValue* pValues, uint32_t uCount) {
  if (CriteriaMan* pCriteria = CriteriaMan::GetInstance(); pCriteria != nullptr)
    pCriteria->SendEvent(TallyManDetail::PrimaryGamer(), uEvent, pValues, uCount);
}

// Needs an outlet for analytics, a generated id and a RewardsMan; if one of them is missing, the
// start event is silently left out. The value points at the member m_MissionId, which has to be
// stored before this call.
void TallyMan::SendLevelStarted() {
  if ((c_pfnAnalyticsSink == nullptr && QebHelp::GetAnalyticsManager(true) == nullptr) || !m_bIDGenerated ||
      RewardsMan::GetInstance() == nullptr)
    return;
  const CriterionValue value = TallyManDetail::U32(m_MissionId);
  SendCriterionEvent(kCE_LevelStarted, &value, 1);
}

// Chooses the presence mode from the match type, and for type 0 from the lobby as well. Having no
// live match is treated as type 0.
void TallyMan::SetLevelPresence() {
  const uint32_t uType = MatchSpec::IsAlive() ? static_cast<uint32_t>(MatchSpec::GetType()) : 0u;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // The level number is the low 16 bits of the mission id: an id of 0x00030005 shows as level 5.
  // Without a UI cache it is 0.
  const uint32_t uLevel = pCache != nullptr ? (pCache->GetCurrentMissionID() & 0xFFFFu) : 0u;
  switch (uType) {
    case 0: {
      PresenceHelper::SetGameState(2);  // "Drawing"
      const NetSetup* pNet = NetSetup::GetInstance();
      if (pNet != nullptr && NetGame::IsConfabActive()) {
        // Kinds 1 and 2 share one mode, as do 3 and 4. Another lobby kind sets no mode here, so
        // the one set earlier stays in force.
        const uint32_t uLobby = pNet->GetLobbyKind();
        if (uLobby == 1 || uLobby == 2)
          PresenceHelper::SetPresenceMode(5);
        else if (uLobby == 3 || uLobby == 4)
          PresenceHelper::SetPresenceMode(4);
      } else {
        PresenceHelper::SetPresenceMode(3);
      }
      break;
    }
    case 1:
      PresenceHelper::SetLevelNumber(static_cast<int32_t>(uLevel));
      PresenceHelper::SetPresenceMode(8);
      break;
    case 2:
      PresenceHelper::SetLevelNumber(static_cast<int32_t>(uLevel));
      PresenceHelper::SetPresenceMode(7);
      break;
    case kMatchType_Campaign:
    case kMatchType_Bonus:
      // The UI's current mission tells a bonus mission from a campaign one;
      // a match type that disagrees with its record is reported.
      PresenceHelper::SetLevelNumber(static_cast<int32_t>(uLevel));
      // The mission record wins over the match type. A kMatchType_Bonus match whose record is
      // missing or not a bonus mission is reported and still gets mode 6.
      if (TallyManDetail::IsCurrentMissionBonus()) {
        if (uType != kMatchType_Bonus) QebAssertFailed("TallyMan", __LINE__, "eType == kMatchType_Bonus");
        PresenceHelper::SetPresenceMode(9);
      } else {
        if (uType != kMatchType_Campaign) QebAssertFailed("TallyMan", __LINE__, "eType == kMatchType_Campaign");
        PresenceHelper::SetPresenceMode(6);
      }
      break;
    default:
      PresenceHelper::SetPresenceMode(0);
      break;
  }
  // Comes after the switch because all branches only set state; this call then updates the
  // presence for the primary gamer.
  PresenceHelper::UpdatePresence(TallyManDetail::PrimaryGamer());
}

// Reports how a level ended. Without a NetSetup there is no lobby kind to go by, so nothing is
// sent.
void TallyMan::ReportLevelAnalytics(bool bCompleted) {
  const NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return;
  const char* pszFormat = bCompleted ? "%s_COMPLETED" : "%s_FAILED";
  char acLabel[64];
  const uint32_t uLobby = pNet->GetLobbyKind();
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Lobby kind 0 is labelled with the mission's name, so a mission "Intro" gives "Intro_COMPLETED"
  // or "Intro_FAILED". The label holds 63 characters, which leaves 53 for the name before
  // "_COMPLETED" and 56 before "_FAILED"; a longer name is reported and cut. Kind 0 without a UI
  // cache falls through to the assertion in the switch below.
  if (uLobby == 0 && pCache != nullptr) {
    TallyManDetail::FormatLabel(acLabel, pszFormat, pCache->m_MissionName.c_str());
    SendAnalytics(UserMan::GetCurrentUserId(), acLabel, "SinglePlayer",
                  bCompleted ? "MissionCompleted" : "MissionFailed", -1);
    return;
  }
  // The failed online category is spelled as the analytics reports know it.
  const char* pszOnline = bCompleted ? "OnlineMultiplayer" : "OnlineMuliplayer";
  const char* pszName = "";
  const char* pszCategory = pszOnline;
  // Here the lobby kind gives the name, and kind 5 also replaces the category. A completed match
  // of kind 1 is sent as "Ranked_COMPLETED" under "OnlineMultiplayer", a failed one of kind 5 as
  // "Local_FAILED" under "LocalMultiplayer".
  switch (uLobby) {
    case 1:
      pszName = "Ranked";
      break;
    case 3:
    case 4:
      pszName = "Unranked";
      break;
    case 5:
      pszName = "Local";
      pszCategory = "LocalMultiplayer";
      break;
    default:
      QebAssertFailed("TallyMan", __LINE__, "false");
      break;
  }
  TallyManDetail::FormatLabel(acLabel, pszFormat, pszName);
  SendAnalytics(UserMan::GetCurrentUserId(), acLabel, pszCategory, nullptr, -1);
}

// Reports an action of a team that belongs to a valid user and is not played by the AI; other
// teams are skipped silently. The network mode travels as the third text. The client id is the
// primary gamer's, even when another local user owns the team.
void TallyMan::ReportTeamAnalytics(uint32_t uTeam, const char* pszLabel, const char* pszCategory) {
  const char* pszMode = (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame()) ? "Online" : "Offline";
  if (!UserMan::GetTeamSibling(uTeam).IsValid()) return;
  if (MatchSpec::IsAlive() && MatchSpec::IsAITeam(uTeam)) return;
  // SendAnalytics would drop the event anyway; leaving here saves looking up the gamer.
  if (c_pfnAnalyticsSink == nullptr && QebHelp::GetAnalyticsManager(true) == nullptr) return;
  SendAnalytics(TallyManDetail::PrimaryGamer().GetUniqueId(), pszLabel, pszCategory, pszMode, -1);
}

// Unlike the other tallies this one does not test for playback, so level events count during a
// replay too. A start is handled apart and returns before the CriteriaMan test, since
// SendLevelStarted makes its own checks.
void TallyMan::TallyLevelEvent(const LevelEventInfo& eventInfo) {
  if (eventInfo.m_infoType == LevelEventInfo::kNumLevelInfoTypes)
    QebAssertFailed("TallyMan", __LINE__,
                    "eventInfo.m_infoType != LevelEventInfo::kNumLevelInfoTypes && \"Invalid event!\"");
  TallyManDetail::CountKind(m_LevelEvents, eventInfo.m_infoType);
  // An analytics manager is always present in the running game (the null
  // one at least); where none is, the level event still counts, and only
  // its analytics are lost.
  if (eventInfo.m_infoType == LevelEventInfo::kLevelStarted) {
    // A second start while the flag is still set is reported, but goes on and overwrites the start
    // time, random number and mission id.
    if (m_bIDGenerated)
      QebAssertFailed("TallyMan", __LINE__, "!m_bIDGenerated && \"Non matching being and end calls.\"");
    const uint32_t uNow = static_cast<uint32_t>(QebGetTimeMs());
    m_MatchStartTime = uNow;
    // The test for zero keeps the remainder from dividing by zero. The result is always below a
    // nonzero start time: with a clock of 1000, a rand() of 2500 gives 500.
    m_MatchRandom = uNow != 0 ? static_cast<uint32_t>(std::rand()) % uNow : 0u;
    m_MissionId = eventInfo.m_MissionId;
    // Must be set before SendLevelStarted, which sends nothing while the flag is clear.
    m_bIDGenerated = true;
    SetLevelPresence();
    SendLevelStarted();
    return;
  }
  // Past this point a missing CriteriaMan also costs the completed and failed analytics, because
  // ReportLevelAnalytics is called from the switch below.
  if (CriteriaMan::GetInstance() == nullptr) return;
  // All four outcome events share this array and its order. The mission id stands first, where the
  // level start event has it too.
  const CriterionValue aValues[7] = {
      TallyManDetail::U32(eventInfo.m_MissionId),       TallyManDetail::U32(eventInfo.m_WinningAlliance),
      TallyManDetail::U32(eventInfo.m_TurnsPlayed),     TallyManDetail::U32(eventInfo.m_AIZarnsStanding),
      TallyManDetail::Bool(eventInfo.m_bEveryBuildingHeld), TallyManDetail::F32(eventInfo.m_RoundTime),
      TallyManDetail::Bool(eventInfo.m_bEveryZarnInBuilding)};
  switch (eventInfo.m_infoType) {
    case LevelEventInfo::kLevelFailed:
      SendCriterionEvent(kCE_LevelFailed, aValues, 7);
      ReportLevelAnalytics(false);
      break;
    case LevelEventInfo::kLevelCompleted:
      SendCriterionEvent(kCE_LevelCompleted, aValues, 7);
      ReportLevelAnalytics(true);
      break;
    // Restarts and levels without a local result reach the criteria but send no analytics.
    case LevelEventInfo::kLevelRestarted:
      SendCriterionEvent(kCE_LevelRestarted, aValues, 7);
      break;
    case LevelEventInfo::kLevelNoLocalResult:
      SendCriterionEvent(kCE_LevelEnded, aValues, 7);
      break;
    default:
      break;
  }
}

void TallyMan::TallyZarnEvent(const ZarnEventInfo& eventInfo) {
  if (IsPlayingBack()) return;
  // The lock is shared with TallyCrateEvent and held until return, so the profile, statistics,
  // criteria and analytics calls below all run inside it.
  XTCriticalSectionLock lock(m_Lock);
  if (eventInfo.m_infoType == ZarnEventInfo::kNumZarnInfoTypes)
    QebAssertFailed("TallyMan", __LINE__,
                    "eventInfo.m_infoType != ZarnEventInfo::kNumZarnInfoTypes && \"Invalid event!\"");
  TallyManDetail::CountKind(m_ZarnEvents, eventInfo.m_infoType);
  if (CriteriaMan::GetInstance() == nullptr) return;
  using TallyManDetail::U32;
  StatsMan* pStats = StatsMan::GetInstance();
  const ZarnEventInfo& e = eventInfo;
  // Used for kills, drownings and damage. The other kinds build shorter arrays with an order of
  // their own: index 1 is the team here, but the equipment when a weapon is fired.
  const CriterionValue aZarn[7] = {U32(e.m_Zarn),   U32(e.m_Team),       U32(e.m_ActingTeam),  U32(e.m_Amount),
                                   U32(e.m_TurnNumber), U32(e.m_Equipment), U32(e.m_ExplosionKind)};
  // The weapon and vehicle cases fill both texts; the other kinds leave them alone, and the test
  // after the switch then sends no analytics.
  char acLabel[32] = "";
  char acCategory[32] = "";
  switch (e.m_infoType) {
    case ZarnEventInfo::kKilled:
      if (ProfileMan* pProfile = ProfileMan::GetInstance(); pProfile != nullptr)
        pProfile->OnZarnKilled(e.m_Zarn, e.m_ActingZarn, e.m_Equipment);
      if (pStats != nullptr) {
        // Counted in the current turn's record, whichever team lost the zarn. A friendly kill is
        // counted on top of the kill, not instead of it.
        pStats->AddKill(1);
        if (TallyManDetail::SameAllianceAsCurrentTeam(e.m_Team)) pStats->AddFriendlyKill(1);
      }
      SendCriterionEvent(kCE_ZarnKilled, aZarn, 7);
      break;
    // A drowning goes to the criteria alone; this case adds no kill to the statistics.
    case ZarnEventInfo::kDrowned:
      SendCriterionEvent(kCE_ZarnDrowned, aZarn, 7);
      break;
    case ZarnEventInfo::kDamaged:
      if (pStats != nullptr) {
        // The three sums overlap. An animal weapon that takes 30 from an ally adds 30 to the
        // damage, 30 to the flagged damage and 30 to the friendly damage.
        pStats->AddDamage(e.m_Amount);
        if (IsAnimalWeapon(e.m_Equipment)) pStats->AddFlaggedDamage(e.m_Amount);
        if (TallyManDetail::SameAllianceAsCurrentTeam(e.m_Team)) pStats->AddFriendlyDamage(e.m_Amount);
      }
      SendCriterionEvent(kCE_ZarnDamaged, aZarn, 7);
      break;
    case ZarnEventInfo::kHealed: {
      const CriterionValue a[2] = {U32(e.m_Zarn), U32(e.m_Amount)};
      SendCriterionEvent(kCE_ZarnHealed, a, 2);
      break;
    }
    case ZarnEventInfo::kWeaponFired: {
      const CriterionValue a[3] = {U32(e.m_Zarn), U32(e.m_Equipment), U32(e.m_Team)};
      SendCriterionEvent(kCE_WeaponFired, a, 3);
      TallyManDetail::FormatLabel(acLabel, "%s", EquipEnum::GetEquipName(static_cast<int32_t>(e.m_Equipment)));
      TallyManDetail::FormatLabel(acCategory, "%s", "WeaponFired");
      break;
    }
    case ZarnEventInfo::kEnteredVehicle: {
      const CriterionValue a[4] = {U32(e.m_Zarn), U32(e.m_Vehicle), U32(e.m_Team), U32(e.m_VehicleType)};
      SendCriterionEvent(kCE_VehicleEntered, a, 4);
      // "Entered_" takes 8 of the 31 usable characters, so a vehicle name longer than 23 is
      // reported and cut.
      TallyManDetail::FormatLabel(acLabel, "Entered_%s", TallyManDetail::VehicleName(e.m_VehicleType));
      TallyManDetail::FormatLabel(acCategory, "%s", "Vehicles");
      break;
    }
    case ZarnEventInfo::kLeftVehicle: {
      // The order differs from entering: the team is at index 1 and the vehicle at index 2, and
      // the vehicle type is not sent.
      const CriterionValue a[3] = {U32(e.m_Zarn), U32(e.m_Team), U32(e.m_Vehicle)};
      SendCriterionEvent(kCE_VehicleExited, a, 3);
      TallyManDetail::FormatLabel(acLabel, "Exited_%s", TallyManDetail::VehicleName(e.m_VehicleType));
      TallyManDetail::FormatLabel(acCategory, "%s", "Vehicles");
      break;
    }
    case ZarnEventInfo::kPoisoned: {
      const CriterionValue a[4] = {U32(e.m_Zarn), U32(e.m_Team), U32(e.m_ActingTeam), U32(e.m_Amount)};
      SendCriterionEvent(kCE_ZarnPoisoned, a, 4);
      break;
    }
    case ZarnEventInfo::kEnteredBuilding:
    case ZarnEventInfo::kLeftBuilding: {
      const CriterionValue a[4] = {U32(e.m_Zarn), U32(e.m_Team), U32(e.m_Building), U32(e.m_NumBuildings)};
      SendCriterionEvent(e.m_infoType == ZarnEventInfo::kEnteredBuilding ? kCE_BuildingEntered : kCE_BuildingLeft, a, 4);
      break;
    }
    default:
      break;
  }
  if (acLabel[0] != '\0' && acCategory[0] != '\0') ReportTeamAnalytics(e.m_Team, acLabel, acCategory);
}

void TallyMan::TallyCrateEvent(const CrateEventInfo& eventInfo) {
  if (IsPlayingBack()) return;
  XTCriticalSectionLock lock(m_Lock);
  if (eventInfo.m_infoType == CrateEventInfo::kNumCrateInfoTypes)
    QebAssertFailed("TallyMan", __LINE__,
                    "eventInfo.m_infoType != CrateEventInfo::kNumCrateInfoTypes && \"Invalid event!\"");
  // Other kinds touch no counter. Collected and destroyed crates share the counter of their crate
  // kind, so two collected and one destroyed of kind 3 make GetCrateKindCount(3) return 3. That
  // counter stops at its maximum, as in CountKind.
  if (eventInfo.m_infoType == CrateEventInfo::kCollected || eventInfo.m_infoType == CrateEventInfo::kDestroyed) {
    TallyManDetail::CountKind(m_CrateEvents, eventInfo.m_infoType);
    if (eventInfo.m_CrateKind < kNumCrateKinds && m_CrateKinds[eventInfo.m_CrateKind] != UINT32_MAX)
      ++m_CrateKinds[eventInfo.m_CrateKind];
  }
  if (CriteriaMan::GetInstance() == nullptr) return;
  using TallyManDetail::U32;
  if (eventInfo.m_infoType == CrateEventInfo::kCollected) {
    if (StatsMan* pStats = StatsMan::GetInstance(); pStats != nullptr) {
      pStats->AddCrateCollected(1);
      // A crate of kind 3 adds to both statistics, the general one and the health one.
      if (eventInfo.m_CrateKind == 3) pStats->AddHealthCrateCollected(1);
    }
    const CriterionValue a[2] = {U32(eventInfo.m_CrateKind), U32(eventInfo.m_Team)};
    SendCriterionEvent(kCE_CrateCollected, a, 2);
  } else if (eventInfo.m_infoType == CrateEventInfo::kDestroyed) {
    // The record holds no third value: no criterion reads it, so it carries
    // the "none" value instead of whatever lies past the record.
    static constexpr uint32_t kNoValue = 0xFFFFFFFFu;
    // U32 passes an address, so the "none" value is a static and not a literal.
    const CriterionValue a[3] = {U32(eventInfo.m_CrateKind), U32(eventInfo.m_Team), U32(kNoValue)};
    SendCriterionEvent(kCE_CrateDestroyed, a, 3);
  }
}

// Keeps no counter of its own. Starting to craft or dismantle reaches the criteria only, while a
// finished craft also adds to the statistics and a finished dismantling does not.
void TallyMan::TallyCraftEvent(const CraftEventInfo& eventInfo) {
  if (IsPlayingBack()) return;
  if (eventInfo.m_infoType == CraftEventInfo::kNumCraftInfoTypes)
    QebAssertFailed("TallyMan", __LINE__,
                    "eventInfo.m_infoType != CraftEventInfo::kNumCraftInfoTypes && \"Invalid event!\"");
  if (CriteriaMan::GetInstance() == nullptr) return;
  using TallyManDetail::U32;
  // The crafting team and the current team are sent separately because they can differ. The
  // analytics below go by the crafting team.
  const CriterionValue a[3] = {U32(eventInfo.m_Equipment), U32(eventInfo.m_CraftingTeam),
                               U32(eventInfo.m_CurrentTeam)};
  const char* pszName = EquipEnum::GetEquipName(static_cast<int32_t>(eventInfo.m_Equipment));
  switch (eventInfo.m_infoType) {
    case CraftEventInfo::kWeaponCrafted:
      if (StatsMan* pStats = StatsMan::GetInstance(); pStats != nullptr) pStats->AddWeaponsCrafted(1);
      SendCriterionEvent(kCE_WeaponCrafted, a, 3);
      ReportTeamAnalytics(eventInfo.m_CraftingTeam, pszName, "WeaponCrafted");
      break;
    case CraftEventInfo::kWeaponDismantled:
      ReportTeamAnalytics(eventInfo.m_CraftingTeam, pszName, "WeaponDismantled");
      SendCriterionEvent(kCE_WeaponDismantled, a, 3);
      break;
    case CraftEventInfo::kCraftingStarted:
      SendCriterionEvent(kCE_CraftingStarted, a, 3);
      break;
    case CraftEventInfo::kDismantlingStarted:
      SendCriterionEvent(kCE_DismantlingStarted, a, 3);
      break;
    default:
      break;
  }
}

void TallyMan::TallyTurnEvent(const TurnEventInfo& eventInfo) {
  if (IsPlayingBack()) return;
  if (eventInfo.m_infoType == TurnEventInfo::kNumTurnInfoTypes)
    QebAssertFailed("TallyMan", __LINE__,
                    "eventInfo.m_infoType != TurnEventInfo::kNumTurnInfoTypes && \"Invalid event!\"");
  // The last turn number follows all valid kinds, sudden death included; an invalid kind leaves it
  // unchanged.
  if (eventInfo.m_infoType >= 0 && eventInfo.m_infoType < TurnEventInfo::kNumTurnInfoTypes) {
    TallyManDetail::CountKind(m_TurnEvents, eventInfo.m_infoType);
    m_LastTurnNumber = eventInfo.m_TurnNumber;
  }
  if (CriteriaMan::GetInstance() == nullptr) return;
  // Indexed by m_infoType, so the entries must keep the order of the enum. The array takes its
  // size from the enum: a kind added there without an entry here would be filled with 0 and sent
  // as event 0.
  static constexpr uint32_t kTurnEvents[TurnEventInfo::kNumTurnInfoTypes] = {kCE_TurnStarted, kCE_TurnEnded,
                                                                             kCE_SuddenDeathStarted};
  // Guards the table lookup, as the assertion above is not relied on to stop a bad kind.
  if (eventInfo.m_infoType < 0 || eventInfo.m_infoType >= TurnEventInfo::kNumTurnInfoTypes) return;
  const CriterionValue value = TallyManDetail::U32(eventInfo.m_TurnNumber);
  SendCriterionEvent(kTurnEvents[eventInfo.m_infoType], &value, 1);
}

// Counts nothing here and passes only damage and destruction on to the criteria.
void TallyMan::TallyVehicleEvent(const VehicleEventInfo& eventInfo) {
  if (IsPlayingBack()) return;
  if (eventInfo.m_infoType == VehicleEventInfo::kNumVehicleInfoTypes)
    QebAssertFailed("TallyMan", __LINE__,
                    "eventInfo.m_infoType != VehicleEventInfo::kNumVehicleInfoTypes && \"Invalid event!\"");
  if (CriteriaMan::GetInstance() == nullptr) return;
  if (eventInfo.m_infoType != VehicleEventInfo::kDamaged && eventInfo.m_infoType != VehicleEventInfo::kDestroyed)
    return;
  using TallyManDetail::U32;
  // Both kinds send the same four values, so a destruction carries the damage field as well.
  const CriterionValue a[4] = {U32(eventInfo.m_VehicleType), U32(eventInfo.m_VehicleIndex),
                               U32(eventInfo.m_Damage), U32(eventInfo.m_CurrentTeam)};
  SendCriterionEvent(eventInfo.m_infoType == VehicleEventInfo::kDamaged ? kCE_VehicleDamaged : kCE_VehicleDestroyed,
                     a, 4);
}

void TallyMan::TallyUserEvent(const UserEventInfo& eventInfo) {
  if (IsPlayingBack()) return;
  if (eventInfo.m_infoType == UserEventInfo::kNumUserInfoTypes)
    QebAssertFailed("TallyMan", __LINE__,
                    "eventInfo.m_infoType != UserEventInfo::kNumUserInfoTypes && \"Invalid event!\"");
  if (CriteriaMan::GetInstance() == nullptr) return;
  // As with the turn events, the position in the table is the kind, and a new kind needs its entry
  // at the matching place.
  static constexpr uint32_t kUserEvents[UserEventInfo::kNumUserInfoTypes] = {
      kCE_RankReached, kCE_ObjectiveCompleted, kCE_RewardUnlocked, kCE_TeamSaved, kCE_TeamCreated, kCE_TeamSelected};
  // Unlike in TallyTurnEvent, a kind outside the table is reported before it is dropped. The
  // end-of-range kind therefore meets two assertions when a CriteriaMan exists.
  if (eventInfo.m_infoType < 0 || eventInfo.m_infoType >= UserEventInfo::kNumUserInfoTypes) {
    QebAssertFailed("TallyMan", __LINE__, "!\"Unknown User Event type.\"");
    return;
  }
  // The same single field is sent for all user events, so its meaning depends on the event it
  // travels with.
  const CriterionValue value = TallyManDetail::U32(eventInfo.m_Value);
  SendCriterionEvent(kUserEvents[eventInfo.m_infoType], &value, 1);
}

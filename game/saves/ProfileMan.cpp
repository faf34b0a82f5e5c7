/*
 * Turns events of matches, missions and the online exchange into changes of PlayerProfile records,
 * and hands those records out by user id. LogicalUpdate drives it: it builds the milestone XP
 * table once its sources are ready, creates the web profile when NetServer knows the user or
 * reports that there is no account, polls the service for its statistics and then runs the Update
 * of every record held. The award, craft and kill methods write to the web profile alone and do
 * nothing while there is none. XP amounts and level brackets come from GameOptions in ResetState,
 * which has to run before an award or a level query means anything; the constructor calls it.
 */
#include "game/saves/ProfileMan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/input/UserMan.h"
#include "game/match/BaseRoundLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetServer.h"
#include "game/progression/MilestoneMan.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/tasktree/GameUnit.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ProfileManInfo = {
    "ProfileMan", 0, sizeof(ProfileMan), &CLSID_ProfileMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ProfileMan::c_class(&s_ProfileManInfo, &Service::c_class, &QebCreateTracked<ProfileMan>,
                                  kCategoryService, nullptr);

// GameOptions must already hold "?XPRewards" and "?XPLevelBrackets" at this point, since
// ResetState asserts that both are there.
ProfileMan::ProfileMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ProfileMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  ResetState();
}

// One banned gamer among the active peeps is enough for true; with no active peeps the answer is
// false.
bool ProfileMan::IsAnyGamerTooYoung() {
  uint32_t aPeeps[UserMan::kMaxPeeps] = {};
  uint32_t uCount = 0;
  UserMan::GetActivePeeps(aPeeps, &uCount);
  for (uint32_t i = 0; i < uCount; ++i)
    if (UserMan::GetPeepSibling(aPeeps[i]).GetGamer().HasBan(QebPlatform::kBanType_TooYoung)) return true;
  return false;
}

ProfileMan::~ProfileMan() {
  // The pointer is cleared only by the instance it names, so destroying another one leaves the
  // current service reachable.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  ReleaseState();
  m_pStatsReply = nullptr;
  m_MilestoneXP.clear();
}

// The order is a contract: the reward methods return bare indices into this table (5 is the
// replayed mission, 7 to 9 are 1v1, 10 to 14 four players, 15 to 17 unranked), and m_auXPRewards
// is filled in the same order. Moving a name changes which XP an outcome pays.
const char* const ProfileMan::c_apszXPRewardNames[kXPRewardCount] = {
    "TrainingBronze",         "TrainingSilver",          "TrainingGold",       "CampaignMission",
    "CampaignSubGoal",        "CampaignMissionReplayed", "ChallengeCompleted", "Multiplayer1v1Win",
    "Multiplayer1v1Loss",     "Multiplayer1v1Draw",      "Multiplayer4P1st",   "Multiplayer4P2nd",
    "Multiplayer4P3rd",       "Multiplayer4P4th",        "Multiplayer4PDraw",  "MultiplayerUnrankedWin",
    "MultiplayerUnrankedLoss", "MultiplayerUnrankedDraw"};

// Serves both the first start and a later restart. The web profile is dropped, not reset, so that
// LogicalUpdate makes a new one for whoever is signed in then; cache slots are reused if they
// exist and created if ReleaseState emptied them.
void ProfileMan::ResetState() {
  m_bCheckLogin = true;
  m_nLoginRetries = 5;
  m_bMilestoneXPBuilt = false;
  // -1 tells "no award yet" apart from an award of 0 XP, which a first campaign completion stores.
  m_iMatchXP = -1;
  m_pWebProfile.reset();
  m_pLookupProfile.reset();
  for (auto& pSlot : m_apProfileCache) {
    if (pSlot)
      pSlot->Reset();
    else
      pSlot = std::make_unique<PlayerProfile>();
  }
  QebScript::Datum* pRewards = nullptr;
  // A negative result discards whatever the call left in the pointer, so the reader below gets
  // either a found node or null.
  if (GameOptions::GetDatum("?XPRewards", pRewards) < 0) pRewards = nullptr;
  if (pRewards == nullptr) QebAssertFailed("ProfileMan", __LINE__, "pXPRewardsDatum != nullptr && \"There's no XPRewards in GameOptions.txt\"");
  ReadXPRewards(pRewards);
  m_MilestoneXP.clear();
  QebScript::Datum* pBrackets = nullptr;
  if (GameOptions::GetDatum("?XPLevelBrackets", pBrackets) < 0) pBrackets = nullptr;
  if (pBrackets == nullptr) QebAssertFailed("ProfileMan", __LINE__, "pXPLevelDatum != nullptr");
  ReadLevelBrackets(pBrackets);
  m_uOnlineUsers = m_uOnlineRanked = m_uOnlineUnranked = 0;
  // With 0 here the first statistics request goes out as soon as the server has a user id and the
  // clock is past 0.
  m_fNextStatsTime = 0.0f;
  m_bStatsReceived = false;
  m_nLoginError = 0;
}

void ProfileMan::ReleaseState() {
  m_pWebProfile.reset();
  m_pLookupProfile.reset();
  for (auto& pSlot : m_apProfileCache) pSlot.reset();
  m_XPBrackets.clear();
}

void ProfileMan::ReadXPRewards(const QebScript::Datum* pRewards) {
  // The table is cleared first, so a reward whose name is absent or has no text is worth 0 XP and
  // does not keep an amount from an earlier read.
  std::fill(std::begin(m_auXPRewards), std::end(m_auXPRewards), 0u);
  if (pRewards == nullptr) return;
  for (uint32_t i = 0; i < kXPRewardCount; ++i) {
    const QebScript::Datum* pValue = pRewards->FindChild(c_apszXPRewardNames[i]);
    const char* pszText = pValue != nullptr ? pValue->GetValueText() : nullptr;
    if (pszText != nullptr) m_auXPRewards[i] = static_cast<uint32_t>(std::strtoul(pszText, nullptr, 10));
  }
}

// Entry i of the result is the XP needed to get from level i + 1 to the next. The level comes from
// the child's name, not from its position, so the children may stand in any order; if two name the
// same level, the later one wins.
void ProfileMan::ReadLevelBrackets(const QebScript::Datum* pBrackets) {
  m_XPBrackets.clear();
  if (pBrackets == nullptr) return;
  // A bracket that no child fills counts as 0 XP.
  m_XPBrackets.assign(pBrackets->GetChildCount(), 0u);
  for (uint32_t i = 0; i < pBrackets->GetChildCount(); ++i) {
    const QebScript::Datum* pChild = pBrackets->GetChild(i);
    const char* pszName = pChild != nullptr ? pChild->GetNameText() : nullptr;
    // The first five characters are skipped without being compared, and the number is read from
    // the rest: "Level3" gives 3 and fills entry 2. A name of five characters or fewer has no
    // number to read.
    if (pszName == nullptr || std::strlen(pszName) <= 5) continue;
    const uint32_t uLevel = static_cast<uint32_t>(std::strtoul(pszName + 5, nullptr, 10));
    const QebScript::Datum* pXP = pChild->FindChild("XPRequired");
    // The unsigned subtraction covers both ends of the range: level 0 wraps to the largest value
    // and is refused just like a level above the number of children.
    if (pXP == nullptr || pXP->GetValueText() == nullptr || uLevel - 1u >= m_XPBrackets.size()) continue;
    m_XPBrackets[uLevel - 1] = static_cast<uint32_t>(std::strtoul(pXP->GetValueText(), nullptr, 10));
  }
}

// Takes the brackets off the XP one after the other until one is not covered. With brackets of 100
// and 200, 99 XP is level 1, 100 is level 2 because an exactly filled bracket counts as passed,
// and 300 is level 3, one past the table. An empty table gives level 1 for any XP.
uint32_t ProfileMan::GetLevelForXP(int32_t iXP) const {
  // 64 bits keep the subtraction of an unsigned 32-bit bracket from overflowing.
  int64_t iRemaining = iXP;
  uint32_t uLevel = 0;
  for (uint32_t uBracket : m_XPBrackets) {
    ++uLevel;
    iRemaining -= uBracket;
    if (iRemaining < 0) return uLevel;
  }
  return static_cast<uint32_t>(m_XPBrackets.size()) + 1;
}

// The share of the current bracket that is filled, found by the same walk as GetLevelForXP. With
// brackets of 100 and 200, 150 XP leaves 50 in the second one and gives 0.25; past the last
// bracket the result stays at 1.
float ProfileMan::GetLevelProgress(int32_t iXP) const {
  int64_t iRemaining = iXP;
  for (uint32_t uBracket : m_XPBrackets) {
    // For XP of 0 or more this test also protects the division: a bracket larger than the
    // remainder cannot be 0.
    if (iRemaining - static_cast<int64_t>(uBracket) < 0)
      return static_cast<float>(iRemaining) / static_cast<float>(uBracket);
    iRemaining -= uBracket;
  }
  return 1.0f;
}

// The total XP at which the given level is completed, so the next one starts there: with brackets
// of 100 and 200, level 1 gives 100 and level 2 gives 300. Level 0 gives 0, and a level beyond the
// table gives -1, which callers must not take for an amount.
int32_t ProfileMan::GetXPForLevel(uint32_t uLevel) const {
  if (uLevel > m_XPBrackets.size()) return -1;
  int32_t iSum = 0;
  for (uint32_t i = 0; i < uLevel; ++i) iSum += static_cast<int32_t>(m_XPBrackets[i]);
  return iSum;
}

void ProfileMan::BuildMilestoneXPMap() {
  const MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  // Set before the managers are checked, so LogicalUpdate calls this once per ResetState and not
  // on every tick.
  m_bMilestoneXPBuilt = true;
  m_MilestoneXP.clear();
  if (pMilestones == nullptr || pRewards == nullptr) return;
  for (uint32_t i = 0; i < pMilestones->GetNumMilestones(); ++i) {
    for (uint32_t j = 0; j < pMilestones->GetNumRewards(i); ++j) {
      const int32_t iReward = pMilestones->GetRewardId(i, j);
      const uint32_t uXP = iReward >= 0 ? pRewards->GetRewardXP(static_cast<uint32_t>(iReward)) : 0;
      // Milestones without an XP reward get no entry, and GetMilestoneXP answers 0 for them. If
      // several rewards of one milestone carry XP, the last one is kept; they are not added up.
      if (uXP != 0) m_MilestoneXP[pMilestones->GetMilestoneName(i)] = uXP;
    }
  }
}

uint32_t ProfileMan::GetMilestoneXP(const char* pszName) const {
  const auto it = pszName != nullptr ? m_MilestoneXP.find(pszName) : m_MilestoneXP.end();
  return it != m_MilestoneXP.end() ? it->second : 0;
}

// Translates a NetServer login state into a profile status code. States that call for no message,
// among them 0 and 4, which LogicalUpdate takes as ready, give kNoStatus; callers then leave the
// status they have alone.
int32_t ProfileMan::StatusOfLoginState(int32_t iState) {
  switch (iState) {
    case 5:
    case 11:
      return kStatus_ServerUnreachable;
    case 6:
      return kStatus_Offline;
    case 7:
      return kStatus_SignedOut;
    case 8:
      return kStatus_NoAccount;
    case 9:
      return kStatus_PatchNeeded;
    case 10:
      return kStatus_NoPermission;
    default:
      return kNoStatus;
  }
}

// The order within a tick matters: the web profile is created first, then its login is checked,
// and only then does it run its Update, so a download requested here is already known to that same
// Update.
float ProfileMan::LogicalUpdate(float fTime) {
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  const MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  // The save manager has to be idle and the milestones present, because the map is built only once
  // and an early build would stay empty.
  if (!m_bMilestoneXPBuilt && pSaves != nullptr && pSaves->IsIdle() && pMilestones != nullptr &&
      pMilestones->GetNumMilestones() > 0)
    BuildMilestoneXPMap();
  if (NetServer* pServer = NetServer::GetInstance(); pServer != nullptr) {
    if (!m_pWebProfile) {
      // A missing account is enough to create the profile, even with an id of 0, so the player
      // still has a record that can load from the save. The error comes from the branch below, so
      // in that case the profile appears on a later tick.
      if (pServer->GetUniqueId() != 0 || m_nLoginError == kStatus_NoAccount) {
        m_pWebProfile = std::make_unique<PlayerProfile>(pServer->GetGamerCode(), pServer->GetUniqueId());
        m_pWebProfile->SetWebProfile(true);
        m_pWebProfile->RequestLoad();
      } else if (pServer->IsLoginStarted()) {
        const int32_t iStatus = StatusOfLoginState(pServer->GetLoginState(pServer->GetGamerCode()));
        if (iStatus != kNoStatus) m_nLoginError = iStatus;
      }
    }
    if (pServer->GetUniqueId() != 0 && fTime > m_fNextStatsTime) {
      if (!m_pStatsReply) m_pStatsReply = new QebScript::Datum;
      // Called again on each tick with the same reply tree while the answer is pending; the next
      // request time moves only once the call returns something else.
      const int32_t iResult = pServer->SendRequest("GetStats", "GET", nullptr, pServer->GetUniqueId(), m_pStatsReply.Get());
      if (iResult != NetServer::kResult_Pending) {
        // Raised when a request has ended, whatever its outcome. A failed one also waits the full
        // 300 before the next, and the old figures stay.
        m_bStatsReceived = true;
        m_fNextStatsTime = fTime + 300.0f;
        if (iResult == NetServer::kResult_Done) {
          auto read = [this](const char* pszKey, uint32_t& uOut) {
            const QebScript::Datum* pValue = m_pStatsReply->FindChild(pszKey);
            if (pValue == nullptr || pValue->GetValueText() == nullptr) {
              // A key missing from the reply leaves its previous figure in place, and the other
              // keys are still read.
              QebAssertFailed("ProfileMan", __LINE__, pszKey);
              return;
            }
            uOut = static_cast<uint32_t>(std::strtoul(pValue->GetValueText(), nullptr, 10));
          };
          read("online_users", m_uOnlineUsers);
          read("online_ranked_matches", m_uOnlineRanked);
          read("online_unranked_matches", m_uOnlineUnranked);
        }
      }
    }
  }
  if (PlayerProfile* pWeb = m_pWebProfile.get(); pWeb != nullptr) {
    const NetServer* pServer = NetServer::GetInstance();
    // The check repeats each tick until the login is ready, updating the shown status meanwhile.
    // It then requests the download and turns itself off, so the login starts one download and not
    // one per tick.
    if (m_bCheckLogin) {
      const int32_t iState = pServer != nullptr ? pServer->GetLoginState(pWeb->GetUniqueId()) : 5;
      if (iState == 0 || iState == 4) {
        pWeb->RequestDownload();
        m_bCheckLogin = false;
        pWeb->SetStatus(0);
      } else if (const int32_t iStatus = StatusOfLoginState(iState); iStatus != kNoStatus) {
        pWeb->SetStatus(iStatus);
      }
    } else if (pWeb->GetStatus() == kStatus_ServerUnreachable && m_nLoginRetries > 0) {
      pWeb->SetStatus(0);
      --m_nLoginRetries;
      m_bCheckLogin = true;
    }
    pWeb->Update();
  }
  if (m_pLookupProfile) m_pLookupProfile->Update();
  for (auto& pSlot : m_apProfileCache)
    if (pSlot) pSlot->Update();
  return 1.0f / 60.0f;
}

// A match without online play pays the unranked rewards: 17 for a draw when no alliance stands, 15
// if the user's stands, 16 otherwise. An unknown user alliance of -1 therefore counts as a loss as
// long as some alliance is standing.
uint32_t ProfileMan::LocalMatchReward(int32_t iUserAlliance, int32_t iStanding) {
  if (iStanding < 0) return 17;
  return iStanding == iUserAlliance ? 15 : 16;
}

// Picks the reward index and the name of the counter to raise. Lobby kind 1 is ranked 1v1, 2 is
// ranked with four players, 3 and 4 are unranked. Ranked results go by the position, counted from
// 0, and unranked ones by who is still standing.
uint32_t ProfileMan::OnlineMatchReward(uint32_t uLobby, uint32_t uPosition, int32_t iUserAlliance, int32_t iStanding,
                                       const char** ppszCounter) {
  *ppszCounter = "";
  if (uLobby < 1 || uLobby > 4) return kNoReward;
  // Draws leave before a counter is chosen, so they pay XP but count as neither won nor lost.
  if (iStanding < 0) return uLobby == 1 ? 9 : uLobby == 2 ? 14 : 17;
  if (uLobby >= 3) {
    const bool bWon = iStanding == iUserAlliance;
    *ppszCounter = bWon ? "unranked_won_games" : "unranked_lost_games";
    return bWon ? 15 : 16;
  }
  *ppszCounter = uPosition != 0 ? "ranked_lost_games" : "ranked_won_games";
  if (uLobby == 1) return uPosition != 0 ? 8 : 7;
  // Positions 0 to 3 map to entries 10 to 13, so position 2 gives 12, "Multiplayer4P3rd". Only
  // position 0 is a ranked win; second place already counts as a lost game.
  if (uPosition <= 3) return 10 + uPosition;
  QebAssertFailed("ProfileMan", __LINE__, "false");
  return kNoReward;
}

namespace {

// The first alliance, in index order, that still has a team in play.
int32_t FirstStandingAlliance(const TeamLogic& teams) {
  for (uint32_t a = 0; a < MatchSpec::GetNumAlliances(); ++a)
    if (teams.IsAllianceInPlay(a)) return static_cast<int32_t>(a);
  // Both reward functions read this negative value as a draw.
  return -1;
}

// An index outside the reward table prints a fixed text instead of a name; AwardCampaignReplayXP
// relies on that when it passes kNoReward.
void LogMatchXP(const PlayerProfile& profile, uint32_t uReward, uint32_t uXP) {
  GameApp::Log(20, "ProfileMan", "match end: %s gives %u XP; level %u, %u XP in all",
               uReward < ProfileMan::kXPRewardCount ? ProfileMan::c_apszXPRewardNames[uReward] : "a first completion", uXP,
               profile.GetLevel(), profile.GetTotalXP());
}

}  // namespace

// Pays the XP of an offline match and leaves the won and lost counters alone. The round statistics
// and the net setup are only required to exist; their contents play no part in the result.
void ProfileMan::AwardLocalMatchXP() {
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (!m_pWebProfile || pTeams == nullptr || BaseRoundStats::GetInstance() == nullptr ||
      NetSetup::GetInstance() == nullptr)
    return;
  const int32_t iTeam = BaseRoundLogic::FindLocalTeam();
  const int32_t iAlliance = iTeam >= 0 ? MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam)) : -1;
  const uint32_t uReward = LocalMatchReward(iAlliance, FirstStandingAlliance(*pTeams));
  m_pWebProfile->AddXP(m_auXPRewards[uReward]);
  // Recalculate follows AddXP and precedes the log line, which prints the profile's level and
  // total.
  m_pWebProfile->Recalculate();
  m_iMatchXP = static_cast<int32_t>(m_auXPRewards[uReward]);
  LogMatchXP(*m_pWebProfile, uReward, m_auXPRewards[uReward]);
}

void ProfileMan::AwardOnlineMatchResult() {
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  const NetSetup* pNet = NetSetup::GetInstance();
  if (!m_pWebProfile || pTeams == nullptr || pStats == nullptr || pNet == nullptr) return;
  const int32_t iTeam = BaseRoundLogic::FindLocalTeam();
  // Unlike the offline award, which accepts a missing team, an online result cannot be credited
  // without one and is dropped.
  if (iTeam < 0) {
    QebAssertFailed("ProfileMan", __LINE__, "false && \"Invalid team\"");
    return;
  }
  const int32_t iAlliance = MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam));
  const int32_t iPosition = pStats->GetAllianceRanking(iAlliance);
  const char* pszCounter = "";
  const uint32_t uReward = OnlineMatchReward(pNet->GetLobbyKind(), iPosition < 0 ? 0u : static_cast<uint32_t>(iPosition),
                                             iAlliance, FirstStandingAlliance(*pTeams), &pszCounter);
  PlayerProfile& web = *m_pWebProfile;
  const std::string strCounter = pszCounter;
  // An empty counter name, as a draw gives, matches none of the four. The setters mark the record
  // as changed, which is what makes PlayerProfile save and upload it.
  if (strCounter == "unranked_won_games") web.SetUnrankedWins(web.GetUnrankedWins() + 1);
  if (strCounter == "unranked_lost_games") web.SetUnrankedLosses(web.GetUnrankedLosses() + 1);
  if (strCounter == "ranked_won_games") web.SetRankedWins(web.GetRankedWins() + 1);
  if (strCounter == "ranked_lost_games") web.SetRankedLosses(web.GetRankedLosses() + 1);
  // Checked after the counters, so a result without a reward can still be counted as won or lost.
  if (uReward == kNoReward) return;
  web.AddXP(m_auXPRewards[uReward]);
  web.Recalculate();
  m_iMatchXP = static_cast<int32_t>(m_auXPRewards[uReward]);
  LogMatchXP(web, uReward, m_auXPRewards[uReward]);
}

void ProfileMan::AwardCampaignReplayXP(bool bFirstCompletion) {
  if (!m_pWebProfile) return;
  // A first completion earns through the mission's goals instead.
  const uint32_t uXP = bFirstCompletion ? 0u : m_auXPRewards[5];
  m_pWebProfile->AddXP(uXP);
  m_pWebProfile->Recalculate();
  m_iMatchXP = static_cast<int32_t>(uXP);
  LogMatchXP(*m_pWebProfile, bFirstCompletion ? kNoReward : 5u, uXP);
}

// A platform user on the team is decided by id. Without one, any team the computer does not play
// counts as the user's, which covers play without a platform sign-in; a negative team or a missing
// web profile gives false.
bool ProfileMan::IsUsersTeam(int32_t iTeam) const {
  if (!m_pWebProfile || iTeam < 0) return false;
  const QebPlatform::Gamer user = UserMan::GetTeamPlatformUser(static_cast<uint32_t>(iTeam));
  if (user.IsValid()) return user.GetUniqueId() == m_pWebProfile->GetUniqueId();
  return !MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam));
}

void ProfileMan::AddVehicleTime(uint32_t uVehicle, float fSeconds) {
  // Only the tank, the helicopter and the mech count their time.
  if (m_pWebProfile && uVehicle >= 1 && uVehicle <= 3) m_pWebProfile->AddVehicleTime(uVehicle, fSeconds);
}

// Counts one crafted weapon in the gamer's save, under "e" and the equipment id. Only the team of
// the signed-in user counts; crafting by any other team is ignored.
void ProfileMan::OnWeaponCrafted(int32_t iTeam, int32_t iEquip) {
  if (!m_pWebProfile || iTeam < 0 || iEquip < 0) return;
  const Sibling sibling = UserMan::GetTeamSibling(static_cast<uint32_t>(iTeam));
  if (!sibling.IsValid() || !sibling.GetGamer().IsValid() ||
      sibling.GetGamer().GetUniqueId() != m_pWebProfile->GetUniqueId())
    return;
  const uint64_t uCode = m_pWebProfile->GetGamerCode();
  // The change is made on a clone of the main data, so nothing reaches the save until SetMainData
  // hands the finished tree back.
  QebPtr<QebScript::Datum> pMain = SaveGame::CloneMainData(uCode);
  if (pMain == nullptr) return;
  QebScript::Datum* pCounts = pMain->FindChild("CraftedWeaponCount");
  if (pCounts == nullptr) pCounts = pMain->Insert("CraftedWeaponCount", nullptr);
  char acName[16];
  std::snprintf(acName, sizeof(acName), "e%u", static_cast<uint32_t>(iEquip));
  QebScript::Datum* pEntry = pCounts->FindChild(acName);
  // Read before the entry is removed below. A weapon without an entry starts from 0, so its first
  // crafting stores "1"; an entry "e12" of "3" is replaced by one of "4".
  const uint32_t uCount =
      pEntry != nullptr && pEntry->GetValueText() != nullptr ? static_cast<uint32_t>(std::strtoul(pEntry->GetValueText(), nullptr, 10)) : 0;
  char acCount[16];
  std::snprintf(acCount, sizeof(acCount), "%u", uCount + 1);
  // The old entry goes first, so that one weapon does not end up with two entries of the same
  // name.
  if (pEntry != nullptr) pCounts->RemoveChild(pEntry);
  pCounts->Insert(acName, acCount);
  SaveGame::SetMainData(uCode, pMain.Get());
  m_pWebProfile->UpdateTopCraftedWeapons();
  SaveGame::Unlock();
}

// RequestUpload builds the upload body at once, so changes to the record have to be made before
// this call to be part of it.
void ProfileMan::SaveAndUploadProfile() {
  if (!m_pWebProfile) return;
  m_pWebProfile->SaveToSave();
  m_pWebProfile->RequestUpload();
  ++m_uSaveAndUploadCount;
}

void ProfileMan::AddPendingMilestone(const char* pszMilestone) {
  if (pszMilestone != nullptr && m_pWebProfile) m_pWebProfile->AddPendingMilestone(pszMilestone);
}

// Returns the record of a user, taking over a cache slot if none holds it yet. A hit does not
// renew a slot's age, so the slot assigned longest ago is replaced, not the one least used.
// Callers should not keep the pointer: a later miss can give the same object to another user.
PlayerProfile* ProfileMan::FindCachedProfile(uint64_t uUniqueId) {
  if (m_pWebProfile && m_pWebProfile->GetUniqueId() == uUniqueId) return m_pWebProfile.get();
  for (auto& pSlot : m_apProfileCache)
    if (pSlot && pSlot->GetUniqueId() == uUniqueId) return pSlot.get();
  int32_t iOldest = -1;
  float fBound = 1e13f;
  for (uint32_t i = 0; i < kCacheSize; ++i) {
    const PlayerProfile* pSlot = m_apProfileCache[i].get();
    if (pSlot == nullptr) continue;
    const float fAssigned = pSlot->GetAssignedTime();
    // Times can be equal when several users are assigned at the same moment; the running
    // assignment number then decides, and the lower one is older.
    if (fAssigned < fBound ||
        (fAssigned == fBound && m_auCacheAssignOrder[i] < m_auCacheAssignOrder[static_cast<uint32_t>(iOldest)])) {
      fBound = fAssigned;
      iOldest = static_cast<int32_t>(i);
    }
  }
  if (iOldest < 0) return nullptr;
  PlayerProfile* pOldest = m_apProfileCache[iOldest].get();
  pOldest->AssignUser(uUniqueId);
  m_auCacheAssignOrder[iOldest] = ++m_uCacheAssignments;
  return pOldest;
}

// There is a single lookup record, so asking for a different user turns the one returned earlier
// into that user's. Asking again for the same user returns it unchanged and starts no new
// download.
PlayerProfile* ProfileMan::GetLookupProfile(uint64_t uUniqueId) {
  if (m_pWebProfile && m_pWebProfile->GetUniqueId() == uUniqueId) return m_pWebProfile.get();
  if (m_pLookupProfile && m_pLookupProfile->GetUniqueId() == uUniqueId) return m_pLookupProfile.get();
  if (m_pLookupProfile)
    m_pLookupProfile->SetStatus(0);
  else
    m_pLookupProfile = std::make_unique<PlayerProfile>();
  m_pLookupProfile->AssignUser(uUniqueId);
  return m_pLookupProfile.get();
}

// Books one kill in two separate parts: kills with a vehicle's weapon, which also count offline,
// and the ranked or unranked kills and deaths, which need an online match between platform users.
void ProfileMan::OnZarnKilled(uint32_t uVictim, uint32_t uKiller, uint32_t uEquipment) {
  PlayerProfile* pWeb = m_pWebProfile.get();
  if (pWeb == nullptr) return;
  const NetSetup* pNet = NetSetup::GetInstance();
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const UserMan* pUsers = UserMan::GetInstance();
  if (pNet == nullptr || pTeams == nullptr || pUsers == nullptr) return;
  const uint64_t uProfileId = pWeb->GetUniqueId();
  // Whose side each creature is on; a team that no platform user controls
  // keeps the event out of the online counters.
  bool bNonPlatformTeam = false;
  auto isUsersSide = [&](uint32_t uZarn) {
    const int32_t iTeam = pTeams->GetTeamOfZarn(static_cast<int32_t>(uZarn));
    const QebPlatform::Gamer rival =
        iTeam >= 0 ? UserMan::GetTeamPlatformUser(static_cast<uint32_t>(iTeam)) : QebPlatform::Gamer();
    if (!rival.IsValid()) {
      bNonPlatformTeam = true;
      return false;
    }
    return rival.GetUniqueId() == uProfileId;
  };
  // Both calls must run before bNonPlatformTeam is read, because the lambda also sets it. Joining
  // them in one short-circuit condition could skip the second and miss a computer team.
  const bool bVictimUsers = isUsersSide(uVictim);
  const bool bKillerUsers = isUsersSide(uKiller);
  // A kill with a vehicle's weapon counts for the vehicle the killer sits
  // in: a person's killer where computer teams play, the user's own where
  // only platform users do.
  const int32_t iKillerTeam = pTeams->GetTeamOfZarn(static_cast<int32_t>(uKiller));
  // Kills within the killer's own team earn the vehicle nothing.
  if (EquipIsVehicleWeapon(static_cast<int32_t>(uEquipment)) &&
      pTeams->GetTeamOfZarn(static_cast<int32_t>(uVictim)) != iKillerTeam) {
    const bool bQualifies = bNonPlatformTeam ? iKillerTeam >= 0 && !MatchSpec::IsAITeam(static_cast<uint32_t>(iKillerTeam))
                                             : bKillerUsers;
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    Zarn* pKiller = bQualifies && pZarns != nullptr ? pZarns->GetZarnEntity(static_cast<int32_t>(uKiller)) : nullptr;
    // The killer must still be sitting in a vehicle when the event arrives; otherwise there is no
    // vehicle to credit.
    if (pKiller != nullptr && pKiller->IsInVehicle())
      if (const BaseVehicle* pVehicle = pKiller->GetVehicle(); pVehicle != nullptr)
        pWeb->AddVehicleKill(static_cast<uint32_t>(pVehicle->GetVehicleID()));
  }
  if (!NetGame::IsConfabActive() || bNonPlatformTeam) return;
  const uint32_t uLobby = pNet->GetLobbyKind();
  const bool bRanked = uLobby == 1 || uLobby == 2;
  const bool bUnranked = uLobby == 3 || uLobby == 4;
  if (!bRanked && !bUnranked) {
    if ((bKillerUsers && !bVictimUsers) || bVictimUsers) QebAssertFailed("ProfileMan", __LINE__, "false");
    return;
  }
  // A kill on the user's own side raises no kill counter but still counts as a death below. In
  // lobby kind 2, for example, killing a rival adds one ranked kill, while killing a creature of
  // one's own adds one ranked death.
  if (bKillerUsers && !bVictimUsers) {
    if (bRanked)
      pWeb->SetRankedKills(pWeb->GetRankedKills() + 1);
    else
      pWeb->SetUnrankedKills(pWeb->GetUnrankedKills() + 1);
  }
  if (bVictimUsers) {
    if (bRanked)
      pWeb->SetRankedDeaths(pWeb->GetRankedDeaths() + 1);
    else
      pWeb->SetUnrankedDeaths(pWeb->GetUnrankedDeaths() + 1);
  }
}

// Only searches: unlike FindCachedProfile it takes over no slot and starts no download, and it
// returns null if neither the web profile nor a cached one matches. The lookup record is not
// considered.
PlayerProfile* ProfileMan::FindProfile(uint64_t uGamerCode) const {
  if (m_pWebProfile && m_pWebProfile->GetGamerCode() == uGamerCode) return m_pWebProfile.get();
  for (const auto& pCached : m_apProfileCache)
    if (pCached && pCached->GetUniqueId() == uGamerCode) return pCached.get();
  return nullptr;
}

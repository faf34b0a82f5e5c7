#include "game/saves/ProfileMan.h"

#include "game/input/UserMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/tasktree/GameUnit.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ProfileManInfo = {
    "ProfileMan", 0, sizeof(ProfileMan), &CLSID_ProfileMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ProfileMan::c_class(&s_ProfileManInfo, &Service::c_class, &QebCreateTracked<ProfileMan>,
                                  kCategoryService, nullptr);

ProfileMan::ProfileMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("ProfileMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  static bool s_bNoted = false;
  if (!s_bNoted) {
    s_bNoted = true;
    MatchFlowLog(
        "ProfileMan: least form, no web profile: match ends, kills and deaths, crafted weapons and "
        "pending milestones are counted here; no experience, level, download or upload");
  }
}

bool ProfileMan::IsAnyGamerTooYoung() {
  uint32_t aPeeps[UserMan::kMaxPeeps] = {};
  uint32_t uCount = 0;
  UserMan::GetActivePeeps(aPeeps, &uCount);
  for (uint32_t i = 0; i < uCount; ++i)
    if (UserMan::GetPeepSibling(aPeeps[i]).GetGamer().HasBan(QebPlatform::kBanType_TooYoung)) return true;
  return false;
}

ProfileMan::~ProfileMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void ProfileMan::OnNetworkMatchEnd(int32_t iOutcome) {
  ++m_uNetworkEnds;
  m_iLastNetworkOutcome = iOutcome;
}

void ProfileMan::OnLocalMatchEnd(int32_t iOutcome) {
  ++m_uLocalEnds;
  m_iLastLocalOutcome = iOutcome;
}

void ProfileMan::CountCraftedWeapon(int32_t, int32_t) { ++m_uCraftedWeapons; }

void ProfileMan::AddPendingMilestone(const char* pszMilestone) {
  if (pszMilestone == nullptr) return;
  ++m_uPendingMilestones;
  m_strLastPendingMilestone = pszMilestone;
}

void ProfileMan::OnZarnKilled(uint32_t uVictim, uint32_t uKiller, uint32_t uEquipment) {
  if (m_uZarnKills != UINT32_MAX) ++m_uZarnKills;
  m_uLastVictim = uVictim;
  m_uLastKiller = uKiller;
  m_uLastKillEquipment = uEquipment;
  const NetSetup* pNet = NetSetup::GetInstance();
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const UserMan* pUsers = UserMan::GetInstance();
  if (pNet == nullptr || pTeams == nullptr || pUsers == nullptr) return;
  // The signed-in user's profile: none before the user is known.
  const uint64_t uProfileId = pUsers->GetPeepSibling(pUsers->GetPrimaryPeep()).GetGamer().GetUniqueId();
  if (uProfileId == 0) return;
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
  const bool bVictimUsers = isUsersSide(uVictim);
  const bool bKillerUsers = isUsersSide(uKiller);
  if (!NetGame::IsConfabActive() || bNonPlatformTeam) return;
  const uint32_t uLobby = pNet->GetLobbyKind();
  const bool bRanked = uLobby == 1 || uLobby == 2;
  const bool bUnranked = uLobby == 3 || uLobby == 4;
  auto count = [&](uint32_t& uRanked, uint32_t& uUnranked) {
    if (bRanked)
      ++uRanked;
    else if (bUnranked)
      ++uUnranked;
    else
      QebAssertFailed("ProfileMan", __LINE__, "false");
  };
  if (bKillerUsers && !bVictimUsers) count(m_uRankedKills, m_uUnrankedKills);
  if (bVictimUsers) count(m_uRankedDeaths, m_uUnrankedDeaths);
}

PlayerProfile* ProfileMan::FindProfile(uint64_t uGamerCode) const {
  return m_pCurrentProfile && m_pCurrentProfile->GetGamerCode() == uGamerCode ? m_pCurrentProfile.get()
                                                                              : nullptr;
}

/*
 * Keeps one player's level, XP, completions and combat statistics, and moves them between memory,
 * the local save and the web service. Changes mark the profile dirty, and Update does the slow
 * work in a fixed order: the load from the save, pending milestones, a due download, a due upload,
 * then saving what is dirty. ParseServerData merges a reply, Recalculate derives completions,
 * single-player XP and level from the missions and milestones, and WriteServerData builds the
 * upload's body. Only a web profile, the signed-in user's own, is saved or uploaded by Update; any
 * other is downloaded and recalculated.
 */
#include "game/saves/PlayerProfile.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "game/app/GameApp.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetServer.h"
#include "game/progression/ProgressTracking.h"
#include "game/progression/MilestoneMan.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XString.h"

namespace {

// A whole decimal number of 0 to 2^32 - 1, and nothing else; 0 for any
// other text (a sign, a fraction, a word, a number out of range).
uint32_t ReadUnsigned(const QebScript::Datum* pNode, const char* pszKey) {
  const QebScript::Datum* pValue = pNode->FindChild(pszKey);
  const char* pszText = pValue != nullptr ? pValue->GetValueText() : nullptr;
  // The first character must be a digit because strtoull itself takes leading blanks and signs,
  // and would turn "-1" into a huge number. "12.5" fails on the text left after 12, and
  // "4294967296" on the range.
  if (pszText == nullptr || *pszText < '0' || *pszText > '9') return 0;
  char* pEnd = nullptr;
  const unsigned long long uValue = std::strtoull(pszText, &pEnd, 10);
  if (*pEnd != '\0' || uValue > 0xFFFFFFFFull) return 0;
  return static_cast<uint32_t>(uValue);
}

// A finite number; 0 for any other text.
float ReadFloat(const QebScript::Datum* pNode, const char* pszKey) {
  const QebScript::Datum* pValue = pNode->FindChild(pszKey);
  const char* pszText = pValue != nullptr ? pValue->GetValueText() : nullptr;
  if (pszText == nullptr) return 0.0f;
  char* pEnd = nullptr;
  const float f = std::strtof(pszText, &pEnd);
  // An empty text leaves pEnd at the start, and trailing text leaves it short of the end. The
  // finite check drops "inf", "nan" and numbers too large for a float.
  return pEnd != pszText && *pEnd == '\0' && std::isfinite(f) ? f : 0.0f;
}

// A completion: a number of 0 to 1, else 0.
float ReadFraction(const QebScript::Datum* pNode, const char* pszKey) {
  // A value out of range is dropped, not clipped: "1.2" becomes 0, not 1.
  const float f = ReadFloat(pNode, pszKey);
  return f >= 0.0f && f <= 1.0f ? f : 0.0f;
}

void AppendUnsigned(QebScript::Datum* pNode, const char* pszKey, uint32_t u) {
  // The longest value, 4294967295, needs 10 digits and the closing zero.
  char acText[16];
  std::snprintf(acText, sizeof(acText), "%u", u);
  pNode->Insert(pszKey, acText);
}

void AppendFloat(QebScript::Datum* pNode, const char* pszKey, float f) {
  // The largest float written with %f takes 39 digits, the point and 6 decimals, which fits with a
  // sign. Anything below the sixth decimal is lost on the way to the save or the server.
  char acText[64];
  std::snprintf(acText, sizeof(acText), "%f", static_cast<double>(f));
  pNode->Insert(pszKey, acText);
}

// A completion of a kind without missions is 0, not 0/0.
float Completion(float fDone, uint32_t uCount) { return uCount != 0 ? fDone / static_cast<float>(uCount) : 0.0f; }

}  // namespace

PlayerProfile::PlayerProfile() { Reset(); }

// The delegated constructor runs Reset, which clears the unique id, so the ids are stored after
// it. m_bAwaitingFirstDownload holds uploads back until a download has finished, so that local
// numbers don't replace a server record that was not merged yet.
PlayerProfile::PlayerProfile(uint64_t uGamerCode, uint64_t uUniqueId) : PlayerProfile() {
  m_uGamerCode = uGamerCode;
  m_uUniqueId = uUniqueId;
  m_bAwaitingFirstDownload = true;
}

void PlayerProfile::Reset() {
  m_bDirty = false;
  m_uUniqueId = kNoUniqueId;
  // A new tree, not an emptied one: after a download the upload and download pointers share one
  // tree.
  m_pUploadData = new QebScript::Datum;
  m_pDownloadData = nullptr;
  m_nLastResult = 1;
  m_fUploadTime = 0.0f;
  m_fDownloadTime = 0.0f;
  m_fAssignedTime = QebGetTimeSeconds();
  m_bDownloadRequested = false;
  m_bLoadAttempted = false;
  m_bIsWebProfile = false;
  // Armed here and spent by the first web download that succeeds, which then sends the merged
  // result back once.
  m_bUploadAfterDownload = true;
  m_nStatus = 0;
  ResetStats();
}

void PlayerProfile::ResetStats() {
  m_uLevel = 1;
  m_uXP = 0;
  m_nSinglePlayerXP = 0;
  m_fTrainingCompletion = m_fCampaignCompletion = m_fBonusCompletion = m_fChallengeCompletion = 0.0f;
  m_uRankedWon = m_uRankedLost = m_uRankedKills = m_uRankedDeaths = 0;
  m_uUnrankedWon = m_uUnrankedLost = m_uUnrankedKills = m_uUnrankedDeaths = 0;
  m_uHighestRank = kStartingRank;
  // Empty places hold kNoEquipment, since 0 would pass for an equipment id.
  std::fill(std::begin(m_auTopCrafted), std::end(m_auTopCrafted), kNoEquipment);
  std::fill(std::begin(m_afVehicleTime), std::end(m_afVehicleTime), 0.0f);
  std::fill(std::begin(m_auVehicleKills), std::end(m_auVehicleKills), 0u);
}

void PlayerProfile::AssignUser(uint64_t uUniqueId) {
  // Reset overwrites the id, so it has to run before the new one is stored. Until the reply
  // arrives the profile shows the starting values.
  Reset();
  m_uUniqueId = uUniqueId;
  RequestDownload();
}

// A clock function, when one is set, replaces the engine's timer for the upload and download
// times.
float PlayerProfile::Now() { return c_pfnClock != nullptr ? c_pfnClock() : QebGetTimeSeconds(); }

void PlayerProfile::RequestDownload() {
  m_bDownloadRequested = true;
  // Update sends the request on its first pass later than this: a request made at 12.0 goes out
  // after 13.0. Asking again in the meantime pushes the time back.
  m_fDownloadTime = Now() + 1.0f;
  // A fresh tree keeps entries of an earlier reply out of the new one, and leaves alone the old
  // tree, which the upload may still be using.
  m_pDownloadData = new QebScript::Datum;
}

void PlayerProfile::RequestUpload() {
  // A negative time means that no upload is scheduled. Further requests within the second keep the
  // first one's time, so a run of changes doesn't postpone the upload without end. After a Reset
  // the time is 0, so the first upload is due at once.
  if (m_fUploadTime < 0.0f) m_fUploadTime = Now() + 1.0f;
  m_bUploadRequested = true;
  if (!m_pUploadData) m_pUploadData = new QebScript::Datum;
  // The body is built now and not when it is sent, so it holds the values of this call.
  WriteServerData(m_pUploadData.Get());
}

void PlayerProfile::Update() {
  if (m_bLoadRequested) LoadFromSave();
  // Runs before the download and upload steps, which may return early, so finished milestones are
  // taken up even while a request is in flight.
  ProcessPendingMilestones();
  const float fNow = Now();
  NetServer* pServer = NetServer::GetInstance();
  // A web profile downloads once its load from the save was tried, so that
  // the merge finds the saved record.
  if (m_bDownloadRequested && (!m_bIsWebProfile || m_bLoadAttempted)) {
    // Nothing is saved or uploaded while a download is due or in flight:
    // the request shares its slot with the upload, and its merge would
    // overtake a body built before it.
    if (!(fNow > m_fDownloadTime)) return;
    // The largest 64-bit id has 20 digits. The same text is compared with the reply's identifier
    // further down.
    char acId[24];
    std::snprintf(acId, sizeof(acId), "%llu", static_cast<unsigned long long>(m_uUniqueId));
    if (pServer == nullptr) {
      m_nLastResult = NetServer::kResult_NotPossible;
    } else if (m_bIsWebProfile) {
      // The user's own record is fetched under its own id through "UpdateUser", the name the
      // upload also uses; another player's goes through "GetUser" with the server object's id.
      m_nLastResult = pServer->RequestWithPairs(m_uUniqueId, "UpdateUser", "<identifier>", acId, nullptr, nullptr,
                                                nullptr, "GET", m_pDownloadData.Get());
    } else {
      m_nLastResult = pServer->RequestWithPairs(pServer->GetUniqueId(), "GetUser", "<identifier>", acId, nullptr,
                                                nullptr, nullptr, "GET", m_pDownloadData.Get());
    }
    // Nothing is changed while the request is pending, so the next Update comes back to the same
    // call and asks for its result.
    if (m_nLastResult == NetServer::kResult_Pending) return;
    m_fDownloadTime = -1.0f;
    m_bDownloadRequested = false;
    // m_bAwaitingFirstDownload is left as it is, so after a failed first download a web profile
    // still uploads nothing until a later download finishes.
    if (m_nLastResult != NetServer::kResult_Done) {
      m_nStatus = ProfileMan::kStatus_ServerUnreachable;
      Recalculate();
      return;
    }
    // A finished request is enough, even if its reply turns out empty or names no known user: a
    // profile the server does not hold yet can then be uploaded.
    if (m_bIsWebProfile) m_bAwaitingFirstDownload = false;
    const QebScript::Datum* pReply = m_pDownloadData.Get();
    if (pReply == nullptr || pReply->GetChildCount() == 0) {
      m_nStatus = ProfileMan::kStatus_ServerUnreachable;
      return;
    }
    const QebScript::Datum* pIdentifier = pReply->FindChild("identifier");
    const char* pszIdentifier = pIdentifier != nullptr ? pIdentifier->GetValueText() : nullptr;
    // The reply has to carry the id that was asked for, character for character; otherwise none of
    // its numbers are taken over.
    if (pszIdentifier == nullptr || std::strcmp(pszIdentifier, acId) != 0) {
      m_nStatus = ProfileMan::kStatus_NotOnServer;
      return;
    }
    m_nStatus = ProfileMan::kStatus_Ok;
    ParseServerData(pReply);
    GameApp::Log(20, "PlayerProfile", " **** ParseServerData   DONE  \n");
    if (MilestoneMan* pMilestones = MilestoneMan::GetInstance(); pMilestones != nullptr)
      pMilestones->RaiseServerDataBlock();
    // Both pointers now share the reply's tree. The next RequestUpload empties it and fills it
    // anew, so nothing may rely on the reply's contents after that.
    m_pUploadData = m_pDownloadData;
    m_bLoaded = true;
    m_bAvailable = true;
    if (m_bIsWebProfile) {
      // The merge may have raised XP, vehicle numbers and completed levels, so the save is written
      // at once. If Recalculate then finds another completion or level, it marks the profile dirty
      // and a later Update saves again.
      SaveToSave();
      Recalculate();
      if (m_bUploadAfterDownload) {
        m_bUploadAfterDownload = false;
        RequestUpload();
      }
    }
    return;
  }
  if (m_bUploadRequested && fNow > m_fUploadTime && m_bIsWebProfile && !m_bAwaitingFirstDownload) {
    char acId[24];
    std::snprintf(acId, sizeof(acId), "%llu", static_cast<unsigned long long>(m_uUniqueId));
    m_nLastResult = pServer != nullptr
                        ? pServer->RequestWithPairs(m_uUniqueId, "UpdateUser", "<identifier>", acId, nullptr, nullptr,
                                                    m_pUploadData.Get(), "PUT", nullptr)
                        : NetServer::kResult_NotPossible;
    if (m_nLastResult == NetServer::kResult_Pending) {
      // A pending upload is asked about again after a second, not on the next pass.
      m_fUploadTime = fNow + 1.0f;
    } else {
      // The request is dropped on failure as well. The negative time lets the next RequestUpload
      // schedule itself a second ahead.
      m_bUploadRequested = false;
      m_fUploadTime = -1.0f;
      GameApp::Log(20, "PlayerProfile", m_nLastResult == NetServer::kResult_Done
                                            ? "the profile is uploaded: level %u with %u XP"
                                            : "the profile's upload failed (level %u with %u XP); the next change sends it again",
                   m_uLevel, m_uXP);
    }
    return;
  }
  if (!m_bDirty) return;
  Recalculate();
  if (!m_bIsWebProfile) {
    m_bDirty = false;
    return;
  }
  // The web profile is written over the save's only once the save's own was
  // read, and only while the save manager is idle.
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  // Returning here leaves the profile dirty, so the save is tried again on a later Update and no
  // change is lost.
  if (!m_bLoadAttempted || pSaves == nullptr || !pSaves->IsIdle()) return;
  SaveToSave();
  RequestUpload();
  // Cleared last, because RequestUpload builds its body through Recalculate, which can set the
  // flag again; clearing it earlier would cause a second save of the same data.
  m_bDirty = false;
}

void PlayerProfile::LoadFromSave() {
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  // The request stays set until the save manager is idle and the milestone XP map is filled, so
  // Update keeps coming back here.
  if (pSaves == nullptr || !pSaves->IsIdle() || pProfiles == nullptr || pProfiles->IsMilestoneXPMapEmpty()) return;
  m_bLoadRequested = false;
  GameApp::Log(20, "PlayerProfile", "Loading gamer profile with Gamer ID   %x \n",
               static_cast<uint32_t>(m_uGamerCode & 0xFFFFFFFFu));
  QebPtr<QebScript::Datum> pSaveDatum = SaveGame::CloneMainData(m_uGamerCode);
  if (pSaveDatum == nullptr) {
    QebAssertFailed("PlayerProfile", __LINE__, "pSaveDatum != nullptr && \"Unable to get the main save data.\"");
    // Set on failure too: a web profile's download and its saves wait for this flag and would
    // otherwise stay blocked. A save without a "Profile" node also counts as tried, but does not
    // set m_bLoaded.
    m_bLoadAttempted = true;
    return;
  }
  if (const QebScript::Datum* pProfile = pSaveDatum->FindChild("Profile"); pProfile != nullptr) {
    ReadProfileData(pProfile);
    // The level read from the save is provisional: Recalculate replaces it with the one that
    // belongs to the total XP.
    Recalculate();
    // Has to follow ReadProfileData, so that the save's own crafting counts win over the stored
    // list of five.
    UpdateTopCraftedWeapons();
    m_bLoaded = true;
    m_bAvailable = true;
    if (m_bIsWebProfile)
      GameApp::Log(20, "PlayerProfile", "the save's profile is read: level %u with %u XP", m_uLevel, GetTotalXP());
  }
  // Unlock pairs with a CloneMainData that returned data; where it returned null, the methods here
  // leave without calling it.
  SaveGame::Unlock();
  m_bLoadAttempted = true;
}

void PlayerProfile::ReadProfileData(const QebScript::Datum* pProfile) {
  if (pProfile == nullptr) return;
  m_uLevel = ReadUnsigned(pProfile, "current_level");
  // Limited before the cast so that the signed total can't turn negative: 4000000000 is stored as
  // 2147483647.
  m_nSinglePlayerXP = static_cast<int32_t>(std::min<uint32_t>(ReadUnsigned(pProfile, "single_player_xp"), 0x7FFFFFFFu));
  m_uXP = ReadUnsigned(pProfile, "current_xp");
  m_fTrainingCompletion = ReadFraction(pProfile, "training_completition");
  m_fCampaignCompletion = ReadFraction(pProfile, "campaign_completition");
  m_fBonusCompletion = ReadFraction(pProfile, "bonus_completion");
  m_fChallengeCompletion = ReadFraction(pProfile, "challenge_completition");
  m_uRankedWon = ReadUnsigned(pProfile, "ranked_won_games");
  m_uRankedLost = ReadUnsigned(pProfile, "ranked_lost_games");
  m_uRankedKills = ReadUnsigned(pProfile, "ranked_kills");
  m_uRankedDeaths = ReadUnsigned(pProfile, "ranked_deaths");
  m_uUnrankedWon = ReadUnsigned(pProfile, "unranked_won_games");
  m_uUnrankedLost = ReadUnsigned(pProfile, "unranked_lost_games");
  m_uUnrankedKills = ReadUnsigned(pProfile, "unranked_kills");
  m_uUnrankedDeaths = ReadUnsigned(pProfile, "unranked_deaths");
  m_uHighestRank = ReadUnsigned(pProfile, "highest_rank_achieved");
  const QebScript::Datum* pTop = pProfile->FindChild("top_5_most_crafted_weapons");
  ParseTopCrafted(pTop != nullptr ? pTop->GetValueText() : nullptr, m_auTopCrafted);
  if (const QebScript::Datum* pVehicles = pProfile->FindChild("VehicleStats"); pVehicles != nullptr) {
    for (uint32_t i = 0; i < pVehicles->GetChildCount(); ++i) {
      const QebScript::Datum* pVehicle = pVehicles->GetChild(i);
      // An entry without an id is skipped, because ReadUnsigned would answer 0 and its numbers
      // would land on vehicle type 0.
      if (pVehicle == nullptr || pVehicle->FindChild("id") == nullptr) continue;
      // Only the ten vehicle types have a place.
      const uint32_t uId = ReadUnsigned(pVehicle, "id");
      if (uId >= kVehicleTypeCount) continue;
      // A missing time or kill count keeps the value already held, while one that is present but
      // unreadable becomes 0.
      if (pVehicle->FindChild("time") != nullptr) m_afVehicleTime[uId] = std::max(0.0f, ReadFloat(pVehicle, "time"));
      if (pVehicle->FindChild("kills") != nullptr) m_auVehicleKills[uId] = ReadUnsigned(pVehicle, "kills");
    }
  }
}

void PlayerProfile::SaveToSave() {
  // The edit is made on a copy and handed back by SetMainData, so the other nodes of the main data
  // go back as they were read. Without a "Profile" node nothing is written.
  QebPtr<QebScript::Datum> pMain = SaveGame::CloneMainData(m_uGamerCode);
  if (pMain == nullptr) return;
  if (QebScript::Datum* pProfile = pMain->FindChild("Profile"); pProfile != nullptr) {
    // The completed levels' node has no name, which a save file cannot
    // carry: the save data would refuse the whole edit. The save leaves it
    // out; the list is rebuilt from the milestones at each load.
    WriteSaveData(pProfile, false);
    SaveGame::SetMainData(m_uGamerCode, pMain.Get());
  }
  SaveGame::Unlock();
}

// Shared by the save and the upload, so both use the same keys. ReadProfileData and
// ParseServerData look up exactly these strings, so a respelling on one side, even of
// "completition", would make stored values read as 0.
void PlayerProfile::WriteLevelAndCounters(QebScript::Datum* pNode) const {
  AppendUnsigned(pNode, "current_level", m_uLevel);
  AppendUnsigned(pNode, "current_xp", m_uXP);
  AppendUnsigned(pNode, "single_player_xp", static_cast<uint32_t>(m_nSinglePlayerXP));
  AppendFloat(pNode, "training_completition", m_fTrainingCompletion);
  AppendFloat(pNode, "campaign_completition", m_fCampaignCompletion);
  AppendFloat(pNode, "bonus_completion", m_fBonusCompletion);
  AppendFloat(pNode, "challenge_completition", m_fChallengeCompletion);
  AppendUnsigned(pNode, "ranked_won_games", m_uRankedWon);
  AppendUnsigned(pNode, "ranked_lost_games", m_uRankedLost);
  AppendUnsigned(pNode, "ranked_kills", m_uRankedKills);
  AppendUnsigned(pNode, "ranked_deaths", m_uRankedDeaths);
  AppendUnsigned(pNode, "unranked_won_games", m_uUnrankedWon);
  AppendUnsigned(pNode, "unranked_lost_games", m_uUnrankedLost);
  AppendUnsigned(pNode, "unranked_kills", m_uUnrankedKills);
  AppendUnsigned(pNode, "unranked_deaths", m_uUnrankedDeaths);
  AppendUnsigned(pNode, "highest_rank_achieved", m_uHighestRank);
}

void PlayerProfile::WriteSaveData(QebScript::Datum* pNode, bool bCompletedLevels) const {
  pNode->RemoveAllChildren();
  WriteLevelAndCounters(pNode);
  char acTop[80];
  // Five numbers of up to 10 digits and four commas need 55 characters with the closing zero.
  // ParseTopCrafted reads this form back.
  std::snprintf(acTop, sizeof(acTop), "%u,%u,%u,%u,%u", m_auTopCrafted[0], m_auTopCrafted[1], m_auTopCrafted[2],
                m_auTopCrafted[3], m_auTopCrafted[4]);
  pNode->Insert("top_5_most_crafted_weapons", acTop);
  if (bCompletedLevels && !m_CompletedLevels.empty()) {
    QebScript::Datum* pLevels = pNode->Insert("", nullptr);
    for (const std::string& strLevel : m_CompletedLevels) pLevels->Insert(strLevel.c_str(), "1");
  }
  QebScript::Datum* pVehicles = pNode->Insert("VehicleStats", nullptr);
  for (uint32_t i = 0; i < kVehicleTypeCount; ++i) {
    QebScript::Datum* pVehicle = pVehicles->Insert("vehicle", nullptr);
    AppendUnsigned(pVehicle, "id", i);
    AppendUnsigned(pVehicle, "kills", m_auVehicleKills[i]);
    AppendFloat(pVehicle, "time", m_afVehicleTime[i]);
  }
}

uint32_t PlayerProfile::MedalFor(float fTime, int32_t iGold, int32_t iSilver, int32_t iBronze) {
  // Written as a negation so that a NaN ends here along with 0, the value for no time. The limits
  // below are strict: with gold 30, silver 45 and bronze 60, a time of 29.9 gives 3 and exactly 45
  // gives 1.
  if (!(fTime > 0.0f)) return 0;
  if (fTime < static_cast<float>(iGold)) return 3;
  if (fTime < static_cast<float>(iSilver)) return 2;
  if (fTime < static_cast<float>(iBronze)) return 1;
  return 0;
}

// A name that is empty or unknown to the milestone manager doesn't enter the count, so it can't
// hold a completion below 1. A goal and two known subgoals with one of them complete add 3 to the
// count and 1 to the done sum.
void PlayerProfile::CountMilestone(const char* pszName, uint32_t uXP, uint32_t& uCount, float& fDone) {
  const MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  if (pszName == nullptr || pszName[0] == 0 || pMilestones == nullptr) return;
  const int32_t iMilestone = pMilestones->FindMilestone(pszName);
  if (iMilestone < 0) return;
  ++uCount;
  if (!pMilestones->IsMilestoneComplete(static_cast<uint32_t>(iMilestone))) return;
  m_nSinglePlayerXP += static_cast<int32_t>(uXP);
  fDone += 1.0f;
}

// Everything derived is rebuilt from zero, not adjusted, so the method can be called at any time
// and any number of times without adding XP twice. Without the mission table the completions and
// the single-player XP come out as 0.
void PlayerProfile::Recalculate() {
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  auto reward = [pProfiles](uint32_t uIndex) { return pProfiles != nullptr ? pProfiles->GetXPReward(uIndex) : 0u; };
  m_nSinglePlayerXP = 0;
  uint32_t uTraining = 0, uCampaign = 0, uChallenge = 0, uBonus = 0;
  float fTrainingScore = 0.0f, fCampaign = 0.0f, fChallenge = 0.0f, fBonus = 0.0f;
  if (const RGCampaign* pMissions = RGCampaign::GetController(); pMissions != nullptr) {
    for (const auto& entry : pMissions->m_List) {
      const CampaignStruct& mission = entry.record;
      switch (mission.eMissionType) {
        case kMissionType_Training: {
          ++uTraining;
          float fTime = 0.0f;
          if (mission.Index < 0 ||
              SaveGameHelper::GetTrainingMedalTime(m_uGamerCode, static_cast<uint32_t>(mission.Index), fTime) < 0)
            fTime = 0.0f;
          const uint32_t uMedal = MedalFor(fTime, mission.MedalTimes.Gold, mission.MedalTimes.Silver,
                                           mission.MedalTimes.Bronze);
          // Medals add up: gold earns rewards 0, 1 and 2, bronze reward 0 alone. For the
          // completion a medal counts in thirds, so one gold and one bronze over two missions give
          // (1 + 1/3) / 2, about 0.67.
          for (uint32_t r = 0; r < uMedal; ++r) m_nSinglePlayerXP += static_cast<int32_t>(reward(r));
          fTrainingScore += static_cast<float>(uMedal) / 3.0f;
          break;
        }
        case kMissionType_Campaign:
        case kMissionType_Bonus: {
          // Campaign and bonus missions earn the same rewards, 3 for the goal and 4 for a subgoal;
          // the references merely choose which completion they count towards.
          uint32_t& uCount = mission.eMissionType == kMissionType_Campaign ? uCampaign : uBonus;
          float& fDone = mission.eMissionType == kMissionType_Campaign ? fCampaign : fBonus;
          CountMilestone(mission.Goal.c_str(), reward(3), uCount, fDone);
          for (const XString* pSub : {&mission.SubGoal1, &mission.SubGoal2, &mission.SubGoal3})
            CountMilestone(pSub->c_str(), reward(4), uCount, fDone);
          break;
        }
        case kMissionType_Challenge:
          CountMilestone(mission.Goal.c_str(), reward(6), uChallenge, fChallenge);
          break;
        default:
          break;
      }
    }
  }
  const std::pair<float*, float> aCompletions[] = {{&m_fTrainingCompletion, Completion(fTrainingScore, uTraining)},
                                                   {&m_fCampaignCompletion, Completion(fCampaign, uCampaign)},
                                                   {&m_fBonusCompletion, Completion(fBonus, uBonus)},
                                                   {&m_fChallengeCompletion, Completion(fChallenge, uChallenge)}};
  for (const auto& [pStored, fValue] : aCompletions) {
    // An exact comparison is enough, since the same milestones give the same float. Without it
    // every call would mark the profile dirty and cause another save and upload.
    if (*pStored == fValue) continue;
    *pStored = fValue;
    m_bDirty = true;
  }
  const uint32_t uLevel =
      pProfiles != nullptr ? pProfiles->GetLevelForXP(static_cast<int32_t>(GetTotalXP())) : 1u;
  // Leaving here skips the rewards, the flag and the event when the level stays. The level can
  // also fall; that is announced like a rise but grants nothing.
  if (uLevel == m_uLevel) return;
  if (uLevel > m_uLevel && uLevel != 1) {
    if (RewardsMan* pRewards = RewardsMan::GetInstance(); pRewards != nullptr) {
      const uint32_t uUnlocked = pRewards->CountUnlockedRandomRewards();
      // Tops the random rewards up to the level minus one, counting those already unlocked, so a
      // repeated rise grants nothing twice. At level 5 with 2 unlocked, i runs over 2 and 3: two
      // grants, four in all.
      for (uint32_t i = uUnlocked; i + 1 < uLevel; ++i) pRewards->GrantRandomReward();
    }
  }
  m_bLevelChanged = true;
  m_bDirty = true;
  // Stored before the event is raised, so whatever reacts to it reads the new level.
  m_uLevel = uLevel;
  m_Changed.Raise();
  if (m_bIsWebProfile)
    GameApp::Log(20, "PlayerProfile", "the profile is at level %u with %u XP", m_uLevel, GetTotalXP());
}

void PlayerProfile::ProcessPendingMilestones() {
  if (m_PendingMilestones.empty()) return;
  // Set before the map is checked, so the profile stays dirty for as long as names are waiting.
  m_bDirty = true;
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  // With an empty map the lookups below could not tell a level with XP from one without, so the
  // names stay queued for a later Update.
  if (pProfiles == nullptr || pProfiles->IsMilestoneXPMapEmpty()) return;
  for (const std::string& strName : m_PendingMilestones) {
    // A name enters the list once, and only if it is worth XP; the others are dropped when the
    // queue is cleared.
    if (std::find(m_CompletedLevels.begin(), m_CompletedLevels.end(), strName) != m_CompletedLevels.end()) continue;
    if (pProfiles->GetMilestoneXP(strName.c_str()) != 0) m_CompletedLevels.push_back(strName);
  }
  m_PendingMilestones.clear();
}

void PlayerProfile::AddPendingMilestone(const char* pszName) {
  // Only queues the name; Update does the rest when the XP map is available.
  if (pszName != nullptr) m_PendingMilestones.emplace_back(pszName);
}

// A place keeps its position even when its text is unusable: "12,,7" gives 12, no equipment, 7, as
// long as both ids are below kEquipmentCount. Places beyond the text stay empty, and text beyond
// the fifth place is ignored.
void PlayerProfile::ParseTopCrafted(const char* pszText, uint32_t (&auOut)[kTopCraftedCount]) {
  std::fill(std::begin(auOut), std::end(auOut), kNoEquipment);
  if (pszText == nullptr) return;
  const char* p = pszText;
  for (uint32_t i = 0; i < kTopCraftedCount && *p != 0; ++i) {
    char* pEnd = nullptr;
    const unsigned long uId = std::strtoul(p, &pEnd, 10);
    if (pEnd != p && uId < kEquipmentCount) auOut[i] = static_cast<uint32_t>(uId);
    p = std::strchr(p, ',');
    if (p == nullptr) break;
    ++p;
  }
}

void PlayerProfile::TopCraftedOf(const QebScript::Datum* pCounts, uint32_t (&auOut)[kTopCraftedCount]) {
  std::fill(std::begin(auOut), std::end(auOut), kNoEquipment);
  if (pCounts == nullptr) return;
  std::vector<std::pair<uint32_t, uint32_t>> crafted;  // (id, count)
  for (uint32_t i = 0; i < pCounts->GetChildCount(); ++i) {
    const QebScript::Datum* pEntry = pCounts->GetChild(i);
    const char* pszName = pEntry != nullptr ? pEntry->GetNameText() : nullptr;
    const char* pszCount = pEntry != nullptr ? pEntry->GetValueText() : nullptr;
    if (pszName == nullptr || pszName[0] == 0 || pszCount == nullptr) continue;
    const uint32_t uCount = static_cast<uint32_t>(std::strtoul(pszCount, nullptr, 10));
    // The id follows the first character of the entry's name, so "w12" is 12. The name was checked
    // not to be empty, so skipping one character stays inside it.
    const unsigned long uId = std::strtoul(pszName + 1, nullptr, 10);
    // An id out of range still takes its place in the ranking, but as kNoEquipment.
    if (uCount != 0) crafted.emplace_back(uId < kEquipmentCount ? static_cast<uint32_t>(uId) : kNoEquipment, uCount);
  }
  // Highest count first, and equal counts keep the order of the save. Counts of 3, 9 and 3 put the
  // second entry first, then the first and the third. An unstable sort could swap equal entries
  // between calls and mark the profile dirty for nothing.
  std::stable_sort(crafted.begin(), crafted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  for (size_t i = 0; i < crafted.size() && i < kTopCraftedCount; ++i) auOut[i] = crafted[i].first;
}

void PlayerProfile::UpdateTopCraftedWeapons() {
  uint32_t auTop[kTopCraftedCount];
  // Without a gamer code there are no counts, and the list becomes empty. The ids are copied out,
  // so no pointer into the save's data is kept.
  TopCraftedOf(m_uGamerCode != 0 ? SaveGame::GetUserDatum(m_uGamerCode, "CraftedWeaponCount") : nullptr, auTop);
  if (!std::equal(std::begin(auTop), std::end(auTop), std::begin(m_auTopCrafted))) {
    std::copy(std::begin(auTop), std::end(auTop), std::begin(m_auTopCrafted));
    m_bDirty = true;
  }
}

void PlayerProfile::AddXP(uint32_t uXP) {
  if (uXP == 0) return;
  // Only the sum changes here. The level follows in Recalculate, when Update reaches the dirty
  // profile or an upload is built.
  m_uXP += uXP;
  m_bDirty = true;
}

void PlayerProfile::AddVehicleKill(uint32_t uVehicle) {
  if (uVehicle >= kVehicleTypeCount) {
    QebAssertFailed("PlayerProfile", __LINE__, "eVehicle < kVehicleTypeCount");
    return;
  }
  // Kills and times don't mark the profile dirty; they travel with the next save or upload that
  // something else causes.
  ++m_auVehicleKills[uVehicle];
}

void PlayerProfile::AddVehicleTime(uint32_t uVehicle, float fSeconds) {
  if (uVehicle >= kVehicleTypeCount) {
    QebAssertFailed("PlayerProfile", __LINE__, "eVehicle < kVehicleTypeCount");
    return;
  }
  m_afVehicleTime[uVehicle] += fSeconds;
}

uint32_t PlayerProfile::GetVehicleKills(uint32_t uVehicle) const {
  return uVehicle < kVehicleTypeCount ? m_auVehicleKills[uVehicle] : 0;
}

float PlayerProfile::GetVehicleTime(uint32_t uVehicle) const {
  return uVehicle < kVehicleTypeCount ? m_afVehicleTime[uVehicle] : 0.0f;
}

void PlayerProfile::SetHighestRank(uint32_t uRank) {
  // A repeat of the same rank must neither save again nor unlock again. Ranks read from the save
  // or a reply are stored directly and don't pass through here.
  if (uRank == m_uHighestRank) return;
  m_bDirty = true;
  m_uHighestRank = uRank;
  if (RewardsMan* pRewards = RewardsMan::GetInstance(); pRewards != nullptr) pRewards->UnlockRankedRewards(uRank);
}

// Reading clears the flag, so a change is reported to one caller, once.
bool PlayerProfile::TakeLevelChanged() { return std::exchange(m_bLevelChanged, false); }

namespace {

// The vehicle types the web keys name, in the order of the keys.
constexpr uint32_t kWebVehicles[] = {1, 2, 3, 9};
// Entry i of both key lists belongs to kWebVehicles[i]: index 3 pairs type 9 with the
// "brumball_car" keys. The three lists have to grow together. Types not listed are kept in the
// save and don't reach the server.
constexpr const char* kWebVehicleTimeKeys[] = {"time_spent_in_tank", "time_spent_in_helicopter", "time_spent_in_mech",
                                               "time_spent_in_brumball_car"};
constexpr const char* kWebVehicleKillKeys[] = {"kills_in_tank", "kills_in_helicopter", "kills_in_mech",
                                               "kills_in_brumball_car"};

bool StartsWith(const char* pszText, const char* pszPrefix) {
  return std::strncmp(pszText, pszPrefix, std::strlen(pszPrefix)) == 0;
}

// The decimal after a level name's prefix (0 when there is none).
uint32_t LevelNumber(const char* pszName, size_t uPrefix) {
  // With the prefix length 8, "Training07" gives 7. Text after the digits is ignored, and a name
  // without a digit right after the prefix gives 0.
  const char* p = pszName + uPrefix;
  if (*p < '0' || *p > '9') return 0;
  const unsigned long uNumber = std::strtoul(p, nullptr, 10);
  return uNumber <= 0xFFFFFFFFul ? static_cast<uint32_t>(uNumber) : 0;
}

const char* ChildText(const QebScript::Datum* pNode, const char* pszKey) {
  const QebScript::Datum* pChild = pNode->FindChild(pszKey);
  return pChild != nullptr ? pChild->GetValueText() : nullptr;
}

}  // namespace

void PlayerProfile::WriteServerData(QebScript::Datum* pTree) {
  if (pTree == nullptr) return;
  // The tree is reused between uploads and may even be the last reply, so old entries have to go
  // before new ones are added.
  pTree->RemoveAllChildren();
  // Brings completions, single-player XP and level up to date before they are written; it may also
  // mark the profile dirty.
  Recalculate();
  WriteLevelAndCounters(pTree);
  for (uint32_t i = 0; i < std::size(kWebVehicles); ++i)
    AppendFloat(pTree, kWebVehicleTimeKeys[i], m_afVehicleTime[kWebVehicles[i]]);
  for (uint32_t i = 0; i < std::size(kWebVehicles); ++i)
    AppendUnsigned(pTree, kWebVehicleKillKeys[i], m_auVehicleKills[kWebVehicles[i]]);
  char acTop[80];
  std::snprintf(acTop, sizeof(acTop), "%u,%u,%u,%u,%u", m_auTopCrafted[0], m_auTopCrafted[1], m_auTopCrafted[2],
                m_auTopCrafted[3], m_auTopCrafted[4]);
  pTree->Insert("top_5_most_crafted_weapons", acTop);

  // The levels: the save's training record, flattened, the completed
  // levels and the challenges' state.
  QebPtr<QebScript::Datum> pMain = m_uGamerCode != 0 ? SaveGame::CloneMainData(m_uGamerCode) : QebPtr<QebScript::Datum>();
  if (pMain != nullptr) {
    if (const QebScript::Datum* pTraining = pMain->FindChild("TrainingInfo"); pTraining != nullptr) {
      // A copy is added, so renaming and flattening the levels changes the upload and not the
      // save's training record. Without that record the whole "levels" part, challenges included,
      // is left out.
      QebScript::Datum* pLevels = pTree->AddChild(pTraining->Clone(true).Get());
      pLevels->SetName("levels");
      for (uint32_t i = 0; i < pLevels->GetChildCount(); ++i) {
        QebScript::Datum* pLevel = pLevels->GetChild(i);
        const char* pszName = pLevel->GetNameText();
        // Other children, such as the training indexes, are already a plain name and value and
        // stay as they are.
        if (pszName != nullptr && StartsWith(pszName, "Training")) FlattenLevelData(pLevel);
      }
      for (const std::string& strLevel : m_CompletedLevels) pLevels->Insert(strLevel.c_str(), "1");
      const RGCampaign* pMissions = RGCampaign::GetController();
      const MilestoneMan* pMilestones = MilestoneMan::GetInstance();
      const QebPlatform::Gamer gamer = UserMan::FindSiblingByGamerCode(m_uGamerCode).GetGamer();
      for (size_t uRecord = 0; pMissions != nullptr && uRecord < pMissions->m_List.size(); ++uRecord) {
        const CampaignStruct& mission = pMissions->m_List[uRecord].record;
        if (mission.eMissionType != kMissionType_Challenge) continue;
        if (!mission.Req.IsEmpty())
          pLevels->Insert(mission.Req.c_str(),
                          ProgressTracking::IsComplete(gamer, ProgressTracking::GetCriteriaIndex(mission.Req)) ? "1"
                                                                                                               : "0");
        char acName[24];
        // An index of 4 gives "Challenge04", the form under which the milestone is looked up and
        // uploaded; a negative index is written as 00.
        std::snprintf(acName, sizeof(acName), "Challenge%02u", static_cast<unsigned>(std::max(mission.Index, 0)));
        const int32_t iMilestone = pMilestones != nullptr ? pMilestones->FindMilestone(acName) : -1;
        const bool bDone = iMilestone >= 0 && pMilestones->IsMilestoneComplete(static_cast<uint32_t>(iMilestone));
        pLevels->Insert(acName, bDone ? "1" : "0");
      }
    }
    SaveGame::Unlock();
  }

  QebScript::Datum* pRewardsNode = pTree->Insert("rewards", nullptr);
  if (const RewardsMan* pRewards = RewardsMan::GetInstance(); pRewards != nullptr) {
    for (uint32_t uId = 0; uId < pRewards->GetRewardCount(); ++uId) {
      // Rewards that carry XP are left out; the list holds the unlocked ones whose XP is 0.
      if (!pRewards->IsRewardUnlocked(uId) || pRewards->GetRewardXP(uId) != 0) continue;
      const char* pszName = pRewards->GetRewardName(uId);
      if (pszName != nullptr && *pszName != 0) pRewardsNode->Insert(pszName, "1");
    }
  }
}

// Packs a level's children into one text on the node itself: MedalTime 42.5 and Completed 1 become
// "MedalTime:42.5,Completed:1". ParseLevelData is the way back. Nothing is escaped, so names must
// hold no comma or colon, and values no comma.
void PlayerProfile::FlattenLevelData(QebScript::Datum* pNode) {
  if (pNode == nullptr) return;
  std::string strText;
  for (uint32_t i = 0; i < pNode->GetChildCount(); ++i) {
    const QebScript::Datum* pChild = pNode->GetChild(i);
    if (i != 0) strText += ',';
    strText += pChild->GetNameText() != nullptr ? pChild->GetNameText() : "";
    strText += ':';
    strText += pChild->GetValueText() != nullptr ? pChild->GetValueText() : "";
  }
  // The children go only now, after their names and values have been copied into the text.
  pNode->RemoveAllChildren();
  pNode->SetValueText(strText.c_str(), static_cast<uint32_t>(strText.size()));
}

void PlayerProfile::ParseLevelData(QebScript::Datum* pNode, const char* pszText) {
  if (pNode == nullptr || pszText == nullptr) return;
  const std::string strText = pszText;
  size_t uStart = 0;
  // The comparison includes the end of the text, so the last part is handled without a comma after
  // it, and an empty text makes one empty part, which is skipped.
  while (uStart <= strText.size()) {
    size_t uEnd = strText.find(',', uStart);
    if (uEnd == std::string::npos) uEnd = strText.size();
    const std::string strPart = strText.substr(uStart, uEnd - uStart);
    uStart = uEnd + 1;
    // Split at the first colon, so a value may contain further ones. A part without a colon or
    // without a name is ignored.
    const size_t uColon = strPart.find(':');
    if (uColon == std::string::npos || uColon == 0) continue;
    const std::string strName = strPart.substr(0, uColon), strValue = strPart.substr(uColon + 1);
    char acValue[32];
    const char* pszValue = strValue.c_str();
    if (!strValue.empty() && (strValue[0] == '-' || (strValue[0] >= '0' && strValue[0] <= '9'))) {
      // Numbers are written back in the save's own forms.
      if (strValue.find('.') != std::string::npos) {
        const float f = std::strtof(strValue.c_str(), nullptr);
        std::snprintf(acValue, sizeof(acValue), "%f", static_cast<double>(std::isfinite(f) ? f : 0.0f));
      } else {
        // Whole numbers are kept to 32 unsigned bits, so "-3" is stored as 4294967293; a value
        // with a point gets six decimals, "42.5" becoming "42.500000". Text that doesn't start
        // like a number is passed on unchanged.
        std::snprintf(acValue, sizeof(acValue), "%lu", std::strtoul(strValue.c_str(), nullptr, 10) & 0xFFFFFFFFul);
      }
      pszValue = acValue;
    }
    pNode->Insert(strName.c_str(), pszValue);
  }
}

// Accepts 1 to 64 ASCII letters, digits and underscores. The ranges are spelled out so that the
// answer doesn't depend on the locale.
bool PlayerProfile::IsSafeLevelName(const char* pszName) {
  if (pszName == nullptr) return false;
  size_t uLength = 0;
  for (const char* p = pszName; *p != 0; ++p, ++uLength) {
    const char c = *p;
    if (uLength >= 64 || !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  }
  return uLength != 0;
}

void PlayerProfile::ParseServerData(const QebScript::Datum* pReply) {
  if (pReply == nullptr) return;
  // A web profile doesn't take the server's level, since Recalculate derives it from the merged
  // XP; another player's is taken as sent, but at least 1.
  if (!m_bIsWebProfile) m_uLevel = std::max(1u, ReadUnsigned(pReply, "current_level"));
  // XP doesn't go down in a merge: 1200 held and 900 from the server leaves 1200, so XP earned
  // since the last upload survives.
  m_uXP = std::max(m_uXP, ReadUnsigned(pReply, "current_xp"));
  m_fTrainingCompletion = ReadFraction(pReply, "training_completition");
  m_fCampaignCompletion = ReadFraction(pReply, "campaign_completition");
  m_fBonusCompletion = ReadFraction(pReply, "bonus_completion");
  m_fChallengeCompletion = ReadFraction(pReply, "challenge_completition");
  m_nSinglePlayerXP = static_cast<int32_t>(std::min<uint32_t>(ReadUnsigned(pReply, "single_player_xp"), 0x7FFFFFFFu));
  m_uRankedWon = ReadUnsigned(pReply, "ranked_won_games");
  m_uRankedLost = ReadUnsigned(pReply, "ranked_lost_games");
  m_uRankedKills = ReadUnsigned(pReply, "ranked_kills");
  m_uRankedDeaths = ReadUnsigned(pReply, "ranked_deaths");
  m_uUnrankedWon = ReadUnsigned(pReply, "unranked_won_games");
  m_uUnrankedLost = ReadUnsigned(pReply, "unranked_lost_games");
  m_uUnrankedKills = ReadUnsigned(pReply, "unranked_kills");
  m_uUnrankedDeaths = ReadUnsigned(pReply, "unranked_deaths");
  for (uint32_t i = 0; i < std::size(kWebVehicles); ++i) {
    const uint32_t uType = kWebVehicles[i];
    // The larger value wins, not the sum, so merging the same reply again changes nothing. Ranked
    // and unranked counters, by contrast, are replaced by the reply's.
    m_afVehicleTime[uType] = std::max(m_afVehicleTime[uType], ReadFloat(pReply, kWebVehicleTimeKeys[i]));
    m_auVehicleKills[uType] = std::max(m_auVehicleKills[uType], ReadUnsigned(pReply, kWebVehicleKillKeys[i]));
  }
  const uint32_t uRank = ReadUnsigned(pReply, "highest_rank_achieved");
  // A missing or unreadable rank reads as 0, which stands for the starting rank.
  m_uHighestRank = uRank != 0 ? uRank : kStartingRank;
  ParseTopCrafted(ChildText(pReply, "top_5_most_crafted_weapons"), m_auTopCrafted);
  // Another player's levels and rewards are theirs: only the signed-in
  // user's own download completes anything here.
  if (!m_bIsWebProfile) return;
  if (const QebScript::Datum* pLevels = pReply->FindChild("levels"); pLevels != nullptr) MergeLevels(pLevels);
  if (const QebScript::Datum* pRewards = pReply->FindChild("rewards"); pRewards != nullptr) MergeRewards(pRewards);
}

// Applies the server's levels to the save, the milestones and the progress criteria. Apart from
// the two training indexes, which are overwritten, it only moves forward: a better time, a higher
// completion or a newly finished level is taken, and nothing is undone.
void PlayerProfile::MergeLevels(const QebScript::Datum* pLevels) {
  const QebPlatform::Gamer gamer = UserMan::FindSiblingByGamerCode(m_uGamerCode).GetGamer();
  MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  auto completeMilestone = [pMilestones](const char* pszName) {
    const int32_t iMilestone = pMilestones != nullptr ? pMilestones->FindMilestone(pszName) : -1;
    if (iMilestone >= 0) pMilestones->SetMilestoneComplete(static_cast<uint32_t>(iMilestone));
  };
  auto isCompleted = [this](const char* pszName) {
    return std::find(m_CompletedLevels.begin(), m_CompletedLevels.end(), pszName) != m_CompletedLevels.end();
  };
  // Refused names are counted and reported in one line after the loop, not one line each.
  uint32_t uRefused = 0;
  for (uint32_t i = 0; i < pLevels->GetChildCount(); ++i) {
    const QebScript::Datum* pEntry = pLevels->GetChild(i);
    // A reply holds the level's name and data as two children, unlike the upload, where the node's
    // own name is the level.
    const char* pszName = ChildText(pEntry, "reference");
    const char* pszData = ChildText(pEntry, "level_data");
    if (pszName == nullptr || pszData == nullptr) continue;
    // The names become names of the save's nodes and progress ids.
    if (!IsSafeLevelName(pszName)) {
      ++uRefused;
      continue;
    }
    char acId[32];
    if (std::strcmp(pszName, "NextTrainingIndex") == 0) {
      SaveGameHelper::SetNextTrainingIndex(m_uGamerCode, static_cast<uint32_t>(std::strtoul(pszData, nullptr, 10)));
    } else if (std::strcmp(pszName, "LastTrainingIndex") == 0) {
      SaveGameHelper::SetLastTrainingIndex(m_uGamerCode, static_cast<uint32_t>(std::strtoul(pszData, nullptr, 10)));
    } else if (StartsWith(pszName, "Training")) {
      const uint32_t uNumber = LevelNumber(pszName, 8);
      QebPtr<QebScript::Datum> pLevel = new QebScript::Datum;
      ParseLevelData(pLevel.Get(), pszData);
      const float fTime = pLevel->FindChild("MedalTime") != nullptr ? ReadFloat(pLevel.Get(), "MedalTime") : 0.0f;
      float fStored = 0.0f;
      if (SaveGameHelper::GetTrainingMedalTime(m_uGamerCode, uNumber, fStored) < 0) fStored = 0.0f;
      // A time of 0 means none. With 41.0 stored, 39.5 replaces it and 43.0 does not; with nothing
      // stored, any positive time is taken.
      if (fTime > 0.0f && (fStored == 0.0f || fStored > fTime))
        SaveGameHelper::SetTrainingMedalTime(m_uGamerCode, uNumber, fTime);
      const uint32_t uCompleted = ReadUnsigned(pLevel.Get(), "Completed");
      uint32_t uStoredCompleted = 0;
      if (SaveGameHelper::GetTrainingCompleted(m_uGamerCode, uNumber, uStoredCompleted) < 0) uStoredCompleted = 0;
      // The criterion is completed only when the server is ahead of the save, so a later download
      // of the same state does nothing. Level 3 uses the id "TrainingMission03".
      if (uCompleted > uStoredCompleted) {
        SaveGameHelper::SetTrainingCompleted(m_uGamerCode, uNumber, uCompleted);
        std::snprintf(acId, sizeof(acId), "TrainingMission%02u", uNumber);
        ProgressTracking::ForceComplete(gamer, ProgressTracking::GetCriteriaIndex(acId));
      }
    } else if (StartsWith(pszName, "Campaign") || StartsWith(pszName, "Bonus")) {
      // A level already in the list is skipped entirely. Without this each download would move the
      // campaign on again through CompleteNextCampaignMission.
      if (isCompleted(pszName)) continue;
      const bool bCampaign = StartsWith(pszName, "Campaign");
      m_CompletedLevels.emplace_back(pszName);
      completeMilestone(pszName);
      // The length of "Campaign" or "Bonus", so the number starts right after the prefix.
      const uint32_t uNumber = LevelNumber(pszName, bCampaign ? 8 : 5);
      if (bCampaign)
        SaveGameHelper::SetCampaignCompleted(m_uGamerCode, uNumber, 1);
      else
        SaveGameHelper::SetBonusCompleted(m_uGamerCode, uNumber, 1);
      std::snprintf(acId, sizeof(acId), bCampaign ? "Campaign%02u" : "Bonus%02u", uNumber);
      ProgressTracking::ForceComplete(gamer, ProgressTracking::GetCriteriaIndex(acId));
      // Compared in lower case so that any spelling of "SubGoal" is recognised: "Campaign03" moves
      // the campaign on to the next mission, "Campaign03SubGoal1" does not.
      std::string strLower = pszName;
      for (char& c : strLower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (bCampaign && strLower.find("subgoal") == std::string::npos)
        ProgressTracking::CompleteNextCampaignMission(gamer);
    } else if (StartsWith(pszName, "Challenge") && std::strcmp(pszData, "1") == 0) {
      // Eleven characters are "Challenge" and two digits. Longer names stay out of the completed
      // list, but their milestone and criterion are still completed below.
      if (std::strlen(pszName) <= 11 && !isCompleted(pszName)) m_CompletedLevels.emplace_back(pszName);
      completeMilestone(pszName);
      ProgressTracking::ForceComplete(gamer, ProgressTracking::GetCriteriaIndex(pszName));
    }
  }
  if (uRefused != 0)
    GameApp::Log(20, "PlayerProfile", "%u level entries of the web service's reply have names a save cannot take: dropped",
                 uRefused);
}

// Unlocked rewards are added and none taken away. An entry without a name, or with one the rewards
// manager doesn't know, is passed over.
void PlayerProfile::MergeRewards(const QebScript::Datum* pRewards) const {
  RewardsMan* pMan = RewardsMan::GetInstance();
  if (pMan == nullptr) return;
  for (uint32_t i = 0; i < pRewards->GetChildCount(); ++i) {
    const char* pszName = ChildText(pRewards->GetChild(i), "reference");
    if (pszName == nullptr || *pszName == 0) continue;
    const uint32_t uId = pMan->FindRewardId(pszName);
    if (uId != RewardsMan::kInvalidId) pMan->GrantReward(uId, "the web service", true);
  }
}

#include "game/saves/SaveGameHelper.h"

#include <cmath>

#include "game/input/UserMan.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebscript/DatumAccess.h"

namespace {
uint64_t g_uPrimaryGamer = 0;
std::map<uint64_t, SaveGameHelper::MatchData>& Data() {
  static std::map<uint64_t, SaveGameHelper::MatchData> s_Data;
  return s_Data;
}
}  // namespace

void SaveGameHelper::SetPrimaryGamer(uint64_t uGamerCode) { g_uPrimaryGamer = uGamerCode; }

uint64_t SaveGameHelper::GetPrimaryGamer() {
  // The primary local user's gamer while one is signed in, else the gamer
  // given to SetPrimaryGamer.
  if (const UserMan* pUsers = UserMan::GetInstance();
      pUsers != nullptr && pUsers->IsPeepActive(pUsers->GetPrimaryPeep()))
    return pUsers->GetPeepSibling(pUsers->GetPrimaryPeep()).GetGamerCode();
  return g_uPrimaryGamer;
}

SaveGameHelper::MatchData& SaveGameHelper::Primary() { return Data()[GetPrimaryGamer()]; }

void SaveGameHelper::SetInMatch(bool bInMatch) { Primary().m_bInMatch = bInMatch; }

void SaveGameHelper::SetLastPlayed(uint32_t uMission, uint32_t uType) {
  MatchData& d = Primary();
  d.m_LastPlayedMission = uMission;
  d.m_LastPlayedType = uType;
  ++d.m_LastPlayedCount;
}

void SaveGameHelper::SetLastTheme(const char* pszTheme) {
  Primary().m_LastTheme = pszTheme != nullptr ? pszTheme : "";
}

void SaveGameHelper::RecordTrainingResult(uint32_t uMission, float fTimeSecs) {
  if (!(fTimeSecs >= 0.0f)) return;  // a negative or NaN time is no result
  auto [it, bNew] = Primary().m_TrainingTimes.emplace(uMission, fTimeSecs);
  if (!bNew && fTimeSecs < it->second) it->second = fTimeSecs;
}

bool SaveGameHelper::GetTrainingCompleted(uint32_t uMission) {
  return Primary().m_TrainingTimes.count(uMission) != 0;
}

float SaveGameHelper::GetTrainingMedalTime(uint32_t uMission) {
  const auto& times = Primary().m_TrainingTimes;
  auto it = times.find(uMission);
  return it == times.end() ? -1.0f : it->second;
}

void SaveGameHelper::SetCampaignCompleted(uint32_t uMission) { Primary().m_CampaignCompleted.insert(uMission); }
bool SaveGameHelper::GetCampaignCompleted(uint32_t uMission) {
  return Primary().m_CampaignCompleted.count(uMission) != 0;
}
void SaveGameHelper::SetChallengeCompleted(uint32_t uMission) { Primary().m_ChallengesCompleted.insert(uMission); }
bool SaveGameHelper::GetChallengeCompleted(uint32_t uMission) {
  return Primary().m_ChallengesCompleted.count(uMission) != 0;
}

HRESULT SaveGameHelper::GetRewardState(uint64_t uGamerCode, const char* pszReward, bool& bUnlocked, bool& bSeen) {
  bSeen = false;
  const MatchData* pData = Find(uGamerCode);
  if (pData == nullptr || pszReward == nullptr) return E_FAIL;
  const auto itUnlocked = pData->m_RewardFlags.find(pszReward);
  if (itUnlocked == pData->m_RewardFlags.end()) return E_FAIL;
  bUnlocked = itUnlocked->second;
  if (const auto itSeen = pData->m_RewardFlags.find(std::string(pszReward) + "_seen");
      itSeen != pData->m_RewardFlags.end())
    bSeen = itSeen->second;
  return S_OK;
}

void SaveGameHelper::SetRewardState(uint64_t uGamerCode, const char* pszReward, bool bUnlocked) {
  if (pszReward == nullptr) return;
  Data()[uGamerCode].m_RewardFlags[pszReward] = bUnlocked;
}

void SaveGameHelper::SetRewardSeen(uint64_t uGamerCode, const char* pszReward, bool bSeen) {
  if (pszReward == nullptr) return;
  SetRewardState(uGamerCode, (std::string(pszReward) + "_seen").c_str(), bSeen);
}

namespace {
// Option keys carry their kind's mark ('+' a number, '?' a switch); the
// tree holds the bare names.
const char* OptionName(const char* pszKey) {
  return pszKey != nullptr && (*pszKey == '+' || *pszKey == '?') ? pszKey + 1 : pszKey;
}

// A key of a gamer's save data, or null (no save manager, no data, no key).
const QebScript::Datum* FindSavedKey(uint64_t uGamerCode, const char* pszName) {
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  const QebScript::Datum* pData = pSaves != nullptr ? pSaves->FindGamerData(uGamerCode) : nullptr;
  return pData != nullptr && pszName != nullptr ? pData->FindChild(pszName) : nullptr;
}

// A gamer's save data made on first use, the key removed for rewriting; null
// without a save manager.
QebScript::Datum* ClearSavedKey(uint64_t uGamerCode, const char* pszName) {
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  QebScript::Datum* pData = pSaves != nullptr && pszName != nullptr ? pSaves->GetGamerData(uGamerCode) : nullptr;
  if (pData != nullptr) pData->RemoveChild(pszName);
  return pData;
}
}  // namespace

float SaveGameHelper::GetOptionVolume(uint64_t uGamerCode, const char* pszKey) {
  const QebScript::Datum* pNode = FindSavedKey(uGamerCode, OptionName(pszKey));
  float fLevel = kDefaultVolume;
  if (pNode == nullptr || FAILED(pNode->GetValue().ToNumber(fLevel)) || !(fLevel >= 0.0f))
    return kDefaultVolume;
  return std::fmin(fLevel, 1.0f);
}

void SaveGameHelper::SetOptionVolume(uint64_t uGamerCode, const char* pszKey, float fLevel) {
  QebScript::Datum* pData = ClearSavedKey(uGamerCode, OptionName(pszKey));
  if (pData == nullptr) return;
  fLevel = std::isnan(fLevel) ? 0.0f : std::fmin(std::fmax(fLevel, 0.0f), 1.0f);
  QebScript::InsertFloat(pData, OptionName(pszKey), fLevel);
}

QebScript::Datum* SaveGameHelper::GetSiblingBindings(const Sibling& rSibling) {
  const QebScript::Datum* pBinder = FindSavedKey(rSibling.GetGamerCode(), "Binder");
  if (pBinder == nullptr || pBinder->GetChildCount() == 0) return nullptr;
  QebPtr<QebScript::Datum> pCopy = pBinder->Clone(true);
  if (!pCopy) return nullptr;
  pCopy->AddRef();  // the caller's reference
  return pCopy.Get();
}

bool SaveGameHelper::GetUserPadLayout(uint64_t uGamerCode, uint32_t* pLayout) {
  const QebScript::Datum* pNode = FindSavedKey(uGamerCode, "UserPadLayout");
  uint32_t uLayout = 0;
  if (pNode == nullptr || pLayout == nullptr || FAILED(pNode->GetValue().ToNumber(uLayout))) return false;
  *pLayout = uLayout;
  return true;
}

void SaveGameHelper::SetUserPadLayout(uint64_t uGamerCode, uint32_t uLayout) {
  QebScript::Datum* pData = ClearSavedKey(uGamerCode, "UserPadLayout");
  if (pData == nullptr) return;
  QebScript::InsertNumber(pData, "UserPadLayout", uLayout);
}

Sibling SaveGameHelper::GetDefaultSibling(const QebPlatform::Gamer& rGamer) {
  const QebScript::Datum* pNode = FindSavedKey(rGamer.GetCode(), "DefaultSibling");
  uint32_t uIndex = 0;
  if (pNode == nullptr || FAILED(pNode->GetValue().ToNumber(uIndex)) || uIndex > 255) uIndex = 0;
  return Sibling(rGamer, static_cast<int32_t>(uIndex));
}

void SaveGameHelper::SetDefaultSibling(const Sibling& rSibling) {
  if (!rSibling.IsValid()) return;
  QebScript::Datum* pData = ClearSavedKey(rSibling.GetGamerCode(), "DefaultSibling");
  if (pData == nullptr) return;
  QebScript::InsertNumber(pData, "DefaultSibling", static_cast<uint32_t>(rSibling.GetIndex()));
}

uint32_t SaveGameHelper::GetMicMode(uint64_t uGamerCode) {
  const QebScript::Datum* pNode = FindSavedKey(uGamerCode, "MicMode");
  uint32_t uMode = 0;
  if (pNode == nullptr || FAILED(pNode->GetValue().ToNumber(uMode))) uMode = 0;
  return uMode;
}

void SaveGameHelper::SetMicMode(uint64_t uGamerCode, uint32_t uMode) {
  QebScript::Datum* pData = ClearSavedKey(uGamerCode, "MicMode");
  if (pData != nullptr) QebScript::InsertNumber(pData, "MicMode", uMode);
}

std::string SaveGameHelper::GetTeamName(uint64_t uGamerCode) {
  const QebScript::Datum* pNode = FindSavedKey(uGamerCode, "TeamName");
  const char* pszName = pNode != nullptr ? pNode->GetValueText() : nullptr;
  return pszName != nullptr ? pszName : "";
}

void SaveGameHelper::SetTeamName(uint64_t uGamerCode, const char* pszName) {
  QebScript::Datum* pData = ClearSavedKey(uGamerCode, "TeamName");
  if (pData == nullptr) return;
  QebScript::InsertText(pData, "TeamName", pszName != nullptr ? pszName : "");
  // Written now when the manager is free; otherwise the next save finds the
  // change.
  if (SaveGameMan* pSaves = SaveGameMan::GetInstance(); pSaves->IsIdle()) pSaves->SaveAll();
}

void SaveGameHelper::InstallUserSaveHooks() {
  UserMan::SaveHooks hooks;
  hooks.pfnGetPadLayout = &GetUserPadLayout;
  hooks.pfnSetPadLayout = &SetUserPadLayout;
  hooks.pfnGetBinderData = &GetSiblingBindings;
  hooks.pfnGetDefaultSibling = &GetDefaultSibling;
  UserMan::SetSaveHooks(hooks);
}

void SaveGameHelper::ResetOptionVolumes(uint64_t uGamerCode) {
  for (const char* pszKey : {"+MusicVolume", "+SoundVolume", "+NarrationVolume"})
    SetOptionVolume(uGamerCode, pszKey, kDefaultVolume);
}

const SaveGameHelper::MatchData* SaveGameHelper::Find(uint64_t uGamerCode) {
  auto it = Data().find(uGamerCode);
  return it == Data().end() ? nullptr : &it->second;
}

void SaveGameHelper::Clear() {
  Data().clear();
  g_uPrimaryGamer = 0;
}

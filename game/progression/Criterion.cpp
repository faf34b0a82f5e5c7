/*
 * Carries the shared half of the criterion kinds: typed reads of event values, the type names, the
 * saved state and questions about the match's teams. State makes a round trip: FindSavedState
 * keeps section and owner and looks the node up, and WriteState later builds a node of the same
 * name and stores it under those two strings, so the lookup has to come first. Team questions are
 * answered from m_Teams once ReadTeams has filled it at a level's start; until then the Live
 * functions ask MatchSpec and UserMan.
 */
#include "game/progression/Criterion.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/equipment/EquipEnum.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace CriterionDetail {

// Indexed by CriterionType, so the order must follow the enum. A name serves twice, as the type in
// milestone data and as the front of the saved node's name; changing one cuts criteria off from
// states already saved under it. An entry left out would be a null pointer, which GetTypeFromName
// hands to strcmp.
constexpr const char* kTypeNames[Criterion::kNumTypes] = {
    "CrateCollected",
    "CurrentMission",
    "MissionComplete",
    "KillZarnLast",
    "KillZarnFirst",
    "KillZarnWithVehicle",
    "KillLastZarnWithWeapon",
    "FinishLevelWithAllBuildings",
    "NoFriendlyZarnsDie",
    "KillAllEnemyZarns",
    "DestroyAllVehicles",
    "KillVitalZarnLast",
    "GetKillsWithWeapon",
    "GetKillsWithWeaponType",
    "ControlAllVehiclesOnce",
    "CraftWeapons",
    "CraftOnEnemyTurn",
    "WinByCraftedWeaponsOnly",
    "PoisonEnemies",
    "EndMissionWithMoreHealth",
    "SuddenDeathAtWin",
    "DontUseWeapon",
    "DontLoseHealth",
    "NeverLeaveVehicle",
    "CompleteLevelWithTimeLeft",
    "KeepZarnAlive",
    "DontDamageVehicles",
    "ControlAllBuildingsOnce",
    "KillZarnsWithCraftedWeapon",
    "KillZarnWithOilDrum",
    "FinishWithZarnHealth",
    "KillZarnsInATurn",
    "DrownZarns",
    "FinishLevelWithAllVehicles",
    "GetGoldOnAllTrainingLevels",
    "KillTotalNumZarns",
    "CraftSelectedWeapons",
    "GetRank",
    "CompleteNumMissions",
    "PlayGameType",
    "WinWithAllZarnsInBuilding",
    "CompleteObjective",
    "CompleteNumSubgoals",
    "UnlockAllCustomisations",
    "FullyCustomiseZarns",
    "DontEnterVehicle",
    "UseWeapon",
    "EnterAllVehiclesOfType",
};

// The cast is unchecked, so T has to be the type that eType stands for; the four getters below
// keep those pairs together. An unset value counts as a mismatch here and is reported too.
template <typename T>
const T* Read(const CriterionValue& value, int32_t eType, const char* pszReport) {
  if (value.m_eType != eType) {
    QebAssertFailed("Criterion", __LINE__, pszReport);
    return nullptr;
  }
  return static_cast<const T*>(value.m_pValue);
}

}  // namespace CriterionDetail

const bool* CriterionValue::GetBool() const {
  return CriterionDetail::Read<bool>(*this, kCVT_bool, "m_eType == kCVT_bool && \"Invalid type retrieval call!\"");
}

const uint32_t* CriterionValue::GetUint32() const {
  return CriterionDetail::Read<uint32_t>(*this, kCVT_uint32,
                                         "m_eType == kCVT_uint32 && \"Invalid type retrieval call!\"");
}

const float* CriterionValue::GetFloat() const {
  return CriterionDetail::Read<float>(*this, kCVT_float32,
                                      "m_eType == kCVT_float32 && \"Invalid type retrieval call!\"");
}

const XString* CriterionValue::GetString() const {
  return CriterionDetail::Read<XString>(*this, kCVT_xstringP,
                                        "m_eType == kCVT_xstringP && \"Invalid type retrieval call!\"");
}

Criterion::Criterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
    : m_Gamer(gamer), m_uIndex(uIndex), m_iMissionFilter(iMissionFilter) {}

Criterion::~Criterion() = default;

// Both values point at the criterion's own members, so they follow later changes and must not be
// read after the criterion is deleted.
void Criterion::GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const {
  rCurrent = {CriterionValue::kCVT_bool, &m_bComplete};
  rMaximum = {CriterionValue::kCVT_bool, &m_bProgressMax};
}

bool Criterion::IsComplete(bool bNewlyOnly) const { return bNewlyOnly ? m_bComplete && m_bNewlyCompleted : m_bComplete; }

// Only ever raises the changed mark: going to true and back to false still leaves the state due
// for saving. m_bNewlyCompleted is left alone, which lets ReadSavedState restore a completion
// without it passing for a new one.
void Criterion::SetComplete(bool bComplete) {
  if (bComplete != m_bComplete) m_bChanged = true;
  m_bComplete = bComplete;
}

// Relies on the virtual GetType, so it can't be used while the base constructor runs. A type
// without a name leaves just the number.
XString Criterion::GetName() const {
  const char* pszType = GetTypeName(GetType());
  char szName[96];
  std::snprintf(szName, sizeof(szName), "%s%d", pszType != nullptr ? pszType : "", static_cast<int>(m_uIndex));
  return XString(szName);
}

// A null name takes the same path as an unknown one: the report, then kCT_Invalid.
CriterionType Criterion::GetTypeFromName(const char* pszName) {
  if (pszName != nullptr)
    for (uint32_t u = 0; u < kNumTypes; ++u)
      if (std::strcmp(pszName, CriterionDetail::kTypeNames[u]) == 0) return static_cast<CriterionType>(u);
  QebAssertFailed("Criterion", __LINE__, "eReturnValue != kCT_Invalid && \"Invalid criterion type!\"");
  return kCT_Invalid;
}

// The signed parameter lets a negative type be refused; kCT_Invalid equals kNumTypes and so falls
// just outside the table.
const char* Criterion::GetTypeName(int32_t iType) {
  return iType >= 0 && iType < static_cast<int32_t>(kNumTypes) ? CriterionDetail::kTypeNames[iType] : nullptr;
}

// Section and owner are kept even when the save holds no node, because StoreState needs them to
// write the first one.
const QebScript::Datum* Criterion::FindSavedState(const XString& strSection, const XString& strOwner) {
  m_strSection = strSection;
  m_strOwner = strOwner;
  const XString strName = GetName();
  return SaveGameHelper::GetNestedDatum(m_Gamer.GetCode(), strSection.c_str(), strOwner.c_str(), strName.c_str());
}

const QebScript::Datum* Criterion::ReadSavedState(const XString& strSection, const XString& strOwner) {
  const QebScript::Datum* pSaved = FindSavedState(strSection, strOwner);
  if (pSaved == nullptr) return nullptr;
  bool bCompleted = false;
  // A node without a readable flag counts as not completed.
  if (QebScript::ToBool(pSaved, "+Completed", bCompleted) < 0) bCompleted = false;
  SetComplete(bCompleted);
  return pSaved;
}

// The changed mark stays as it is; clearing it is a separate call to ClearChanged. "Completed"
// goes in before BuildState, so a kind adds its keys to a node that already holds it.
void Criterion::WriteState() {
  const XString strName = GetName();
  QebPtr<QebScript::Datum> pNode = new QebScript::Datum;
  pNode->SetName(strName.c_str());
  AddStateBool(pNode.Get(), "Completed", m_bComplete);
  BuildState(pNode.Get());
  StoreState(pNode.Get());
}

void Criterion::StoreState(const QebScript::Datum* pNode) const {
  SaveGameHelper::SetNestedDatum(m_Gamer.GetCode(), m_strSection.c_str(), m_strOwner.c_str(), pNode);
}

void Criterion::AddStateNumber(QebScript::Datum* pNode, const char* pszKey, uint32_t uValue) {
  pNode->Insert(pszKey, "0");
  QebScript::SetNumber(pNode, pszKey, uValue);
}

void Criterion::AddStateBool(QebScript::Datum* pNode, const char* pszKey, bool bValue) {
  pNode->Insert(pszKey, bValue ? "true" : "false");
}

// Gives false so that CheckIndex can return it directly. One flag covers all tables: after a bad
// team index, a bad equipment index from the same criterion goes unreported.
bool Criterion::ReportIndex() {
  if (!m_bRangeReported)
    QebAssertFailed("Criterion", __LINE__, "uValue < uLimit && \"Criterion event value out of range!\"");
  m_bRangeReported = true;
  return false;
}

bool Criterion::LiveIsGamersTeam(uint32_t uTeam) const {
  if (UserMan::GetInstance() == nullptr) return false;
  return UserMan::GetTeamSibling(uTeam) == UserMan::FindSiblingByGamerCode(m_Gamer.GetCode());
}

// Compares gamer codes where LiveIsGamersTeam compares siblings; a sibling without a valid gamer
// never matches, whatever its code.
bool Criterion::LiveIsGamerCodesTeam(uint32_t uTeam) const {
  if (UserMan::GetInstance() == nullptr) return false;
  const QebPlatform::Gamer gamer = UserMan::GetTeamSibling(uTeam).GetGamer();
  return gamer.IsValid() && gamer.GetCode() == m_Gamer.GetCode();
}

// Without a match the answer is false before CheckIndex runs, so the criterion's single report
// isn't spent on it.
bool Criterion::LiveIsHumanTeam(uint32_t uTeam) {
  if (!MatchSpec::IsAlive() || !CheckIndex(uTeam, LiveNumTeams())) return false;
  return !LiveTeamIsAI(uTeam);
}

// The sign is tested before the cast, as -1 would otherwise become a huge index. One
// computer-played team is enough to rule the alliance out.
bool Criterion::IsHumanAlliance(int32_t iAlliance) {
  if (!MatchSpec::IsAlive() || iAlliance < 0 || static_cast<uint32_t>(iAlliance) >= MatchSpec::GetNumAlliances())
    return false;
  const auto uAlliance = static_cast<uint32_t>(iAlliance);
  for (uint32_t u = 0; u < MatchSpec::GetNumAllianceTeams(uAlliance); ++u)
    if (MatchSpec::IsAITeam(MatchSpec::GetAllianceTeam(uAlliance, u))) return false;
  return true;
}

int32_t Criterion::FindLocalTeam() const {
  if (!MatchSpec::IsAlive() || UserMan::GetInstance() == nullptr) return -1;
  for (uint32_t t = 0; t < NumTeams(); ++t)
    if (IsGamersTeam(t)) return static_cast<int32_t>(t);
  return -1;
}

// A missing or empty-handed "?Type" means craft, the same as any text other than "Dismantle".
uint32_t Criterion::ReadCraftMode(const QebScript::Datum* pDatum) {
  XString strType;
  if (QebScript::ToString(pDatum, "?Type", strType) < 0 || strType.c_str() == nullptr) return 0;
  return std::strcmp(strType.c_str(), "Dismantle") == 0 ? 1u : 0u;
}

void Criterion::ReadTeams() {
  // Clearing the facts also drops bRead, so the IsGamersTeam and IsGamerCodesTeam calls below ask
  // the users afresh, and without a match later questions go to the live functions.
  m_Teams = TeamFacts();
  if (!MatchSpec::IsAlive()) return;
  // The arrays hold kMaxTeams entries, so a larger match is cut to six here.
  m_Teams.uNumTeams = std::min(MatchSpec::GetNumTeams(), kMaxTeams);
  for (uint32_t t = 0; t < m_Teams.uNumTeams; ++t) {
    m_Teams.aiAlliance[t] = MatchSpec::GetTeamAlliance(t);
    m_Teams.abAI[t] = MatchSpec::IsAITeam(t);
    m_Teams.abGamers[t] = IsGamersTeam(t);
    m_Teams.abGamerCodes[t] = IsGamerCodesTeam(t);
  }
  // Set last on purpose: were it set before the loop, IsGamersTeam would read back the entry being
  // filled, still false, instead of asking UserMan.
  m_Teams.bRead = true;
}

// Zero without a match makes loops over the teams run empty and lets ReadEventTeams stop before it
// reports an index.
uint32_t Criterion::LiveNumTeams() { return MatchSpec::IsAlive() ? MatchSpec::GetNumTeams() : 0u; }

// Does not ask whether a match exists; the caller settles that first, as LiveIsHumanTeam does. The
// same holds for LiveTeamAlliance.
bool Criterion::LiveTeamIsAI(uint32_t uTeam) { return MatchSpec::IsAITeam(uTeam); }

int32_t Criterion::LiveTeamAlliance(uint32_t uTeam) { return MatchSpec::GetTeamAlliance(uTeam); }

// Reaches teams through their alliances and asks the match directly, not m_Teams, so it gives the
// numbers of the moment of the call.
uint32_t Criterion::CountAIZarns() {
  if (!MatchSpec::IsAlive()) return 0;
  uint32_t uTotal = 0;
  for (uint32_t a = 0; a < MatchSpec::GetNumAlliances(); ++a)
    for (uint32_t u = 0; u < MatchSpec::GetNumAllianceTeams(a); ++u) {
      const uint32_t uTeam = MatchSpec::GetAllianceTeam(a, u);
      if (MatchSpec::IsAITeam(uTeam)) uTotal += MatchSpec::GetNumZarns(uTeam);
    }
  return uTotal;
}

// pNames must have room for kMaxListedNames entries; those past the returned count are left
// untouched. With twelve matching children, ten are stored, one report is made and 10 is returned.
// A child without a value still takes a place, as an empty name.
uint32_t Criterion::ReadNameList(const QebScript::Datum* pDatum, const char* pszChild, bool bFoldCase,
                                 XString* pNames) {
  if (pDatum == nullptr) return 0;
  uint32_t uCount = 0;
  bool bReported = false;
  for (uint32_t u = 0; u < pDatum->GetChildCount(); ++u) {
    const QebScript::Datum* pChild = pDatum->GetChild(u);
    const char* pszName = pChild != nullptr ? pChild->GetNameText() : nullptr;
    if (pszName == nullptr) continue;
    XString strName(pszName);
    if (bFoldCase) strName.MakeLower();
    if (std::strcmp(strName.c_str(), pszChild) != 0) continue;
    if (uCount == kMaxListedNames) {
      if (!bReported) QebAssertFailed("Criterion", __LINE__, "uCount < kMaxListedNames && \"Too many listed names!\"");
      bReported = true;
      continue;
    }
    const char* pszValue = pChild->GetValueText();
    pNames[uCount++] = XString(pszValue != nullptr ? pszValue : "");
  }
  return uCount;
}

// Goes through every equipment id and not just to a first match, so ids that share a listed name
// are all set. The second bound on u keeps the read within a full list even if uCount is larger.
Criterion::EquipSet Criterion::ListedEquip(const XString* pNames, uint32_t uCount) {
  EquipSet listed;
  for (uint32_t uEquip = 0; uEquip < kMaxEquip; ++uEquip) {
    const char* pszEquip = EquipEnum::GetEquipName(static_cast<int32_t>(uEquip));
    for (uint32_t u = 0; u < uCount && u < kMaxListedNames; ++u) {
      const char* pszName = pNames[u].c_str();
      if (pszName != nullptr && pszName[0] != '\0' && std::strcmp(pszName, pszEquip) == 0) listed.set(uEquip);
    }
  }
  return listed;
}

// With team 0 computer-played and team 1 human in alliance 0, and human teams 2 and 3 in alliance
// 1, the result is 2: team 1 is passed over because its alliance is mixed.
uint32_t Criterion::FindFirstHumanTeam() {
  if (!MatchSpec::IsAlive()) return 0xFFFFFFFFu;
  for (uint32_t a = 0; a < MatchSpec::GetNumAlliances(); ++a) {
    if (!IsHumanAlliance(static_cast<int32_t>(a))) continue;
    for (uint32_t t = 0; t < MatchSpec::GetNumTeams(); ++t)
      if (MatchSpec::GetTeamAlliance(t) == static_cast<int32_t>(a) && !MatchSpec::IsAITeam(t)) return t;
    return 0xFFFFFFFFu;
  }
  return 0xFFFFFFFFu;
}

bool Criterion::ReadFlagKey(const QebScript::Datum* pDatum, const char* pszKey, bool bDefault) {
  // Loaded with the default first, so that it stands when ToNumber leaves uFlag unwritten; the
  // call's result isn't looked at.
  uint32_t uFlag = bDefault ? 1u : 0u;
  QebScript::ToNumber(pDatum, pszKey, uFlag);
  return uFlag != 0;
}

// The bound of 64 keeps the shift within the mask's width. Human teams 0 and 2 give 1 + 4 = 5.
uint64_t Criterion::HumanTeamMask() const {
  uint64_t uMask = 0;
  for (uint32_t t = 0; t < NumTeams() && t < 64; ++t)
    if (!TeamIsAI(t)) uMask |= uint64_t{1} << t;
  return uMask;
}

// uNumber advances for teams outside the mask as well, which keeps creature numbers the same for
// any mask. With two teams of four and mask 2, entries 4 to 7 are written and 0 to 3 stay.
// Creatures numbered kMaxZarns or higher are skipped.
void Criterion::ReadZarnHealths(std::array<uint32_t, kMaxZarns>& auHealth, uint64_t uTeamMask) {
  if (!MatchSpec::IsAlive()) return;
  uint32_t uNumber = 0;
  for (uint32_t t = 0; t < MatchSpec::GetNumTeams() && t < 64; ++t)
    for (uint32_t z = 0; z < MatchSpec::GetTeamZarnCount(t); ++z, ++uNumber)
      if (uNumber < kMaxZarns && (uTeamMask >> t & 1u) != 0) auHealth[uNumber] = MatchSpec::GetZarnHealth(t, z);
}

// The null is passed on after the report; FindMission accepts it and gives null in turn.
RGCampaign* Criterion::FetchMissions() {
  RGCampaign* pMissions = RGCampaign::GetController();
  if (pMissions == nullptr) QebAssertFailed("Criterion", __LINE__, "pRGController != NULL");
  return pMissions;
}

// Index 1 is m_List[0], and an index equal to the count is the last record. Zero has to be refused
// before the subtraction, which would wrap round. The result points into the controller's list and
// is not the caller's to delete.
const CampaignStruct* Criterion::FindMission(RGCampaign* pMissions, uint32_t uMissionIndex) {
  if (pMissions == nullptr || uMissionIndex == 0 || uMissionIndex > pMissions->GetCount()) return nullptr;
  return &pMissions->m_List[uMissionIndex - 1].record;
}

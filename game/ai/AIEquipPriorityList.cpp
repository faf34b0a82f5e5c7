/*
 * Decides which equipment the AI tries next, by weighted random draw. Construction fills
 * per-equipment tables of weights, test counts and simulation update counts. BuildList then turns
 * the weights of what the current Zarn's team has available into whole-number entries, reduced
 * when ammo is low, and PickNextEquip removes one entry per call until it answers true.
 * ClearWeight and IsEquipAllowed use that same list, so their effect depends on the last BuildList
 * and on the picks made since.
 */
#include "game/ai/AIEquipPriorityList.h"

#include <cmath>
#include <cstdio>

#include "game/ai/AIDebug.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AINodeMan.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace AIEquipPriorityListLocal {

void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed("AIEquipPriorityList", iLine, pszExpression);
}

// A number from a key of the block; false when missing or not a number.
bool ReadFloat(const QebScript::Datum* pBlock, const char* pszKey, float& fOut) {
  // Every failure leaves fOut untouched, so the caller must supply its own default.
  if (pBlock == nullptr) return false;
  const QebScript::Datum* pKey = pBlock->FindChild(pszKey);
  if (pKey == nullptr) return false;
  float f = 0.0f;
  if (QebScript::ToNumber(pKey, f) < 0 || !std::isfinite(f)) return false;
  fOut = f;
  return true;
}

// The crafted variants the planner knows how to use.
bool IsPlannableCraftedVariant(int32_t iEquip) {
  static constexpr int32_t kAllowed[] = {49, 51, 52, 53, 54, 56, 58, 60, 62, 63, 64, 65, 66, 68, 69,
                                         70, 75, 76, 77, 80, 81, 82, 86, 88, 92, 93, 94, 95, 99, 100};
  for (int32_t i : kAllowed)
    if (i == iEquip) return true;
  return false;
}

}  // namespace AIEquipPriorityListLocal

AIEquipPriorityList::AIEquipPriorityList(bool bLoadFiles) {
  c_pTheInstance = this;
  // These defaults stand when a file is not loaded, because the loaders return early on a null
  // root.
  for (int32_t i = 0; i < kNumEquip; ++i) {
    m_Weights[0][i] = m_Weights[1][i] = 0.0f;
    m_TestsPerWeapon[i] = 0.0f;
    m_TestsReported[i] = false;
    m_SimUpdatesPerWeapon[i] = -1.0f;
    m_UpdatesReported[i] = false;
    m_List[i] = Entry{EquipEnum::kEquip_Nothing, 0};
  }
  if (!bLoadFiles) return;
  // What Load returns is a temporary that ends with this statement, so the loaders copy the
  // numbers out and keep no pointer into the file.
  LoadWeights(QebScript::Datum::Load(kWeightsPath).Get());
  LoadTestSettings(QebScript::Datum::Load(kTestSettingsPath).Get());
}

AIEquipPriorityList::AIEquipPriorityList() : AIEquipPriorityList(true) {}

AIEquipPriorityList::~AIEquipPriorityList() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void AIEquipPriorityList::LoadWeights(const QebScript::Datum* pRoot) {
  using namespace AIEquipPriorityListLocal;
  if (pRoot == nullptr) {
    Report(__LINE__, "Tweaks != 0 && \"WeaponPriorityWeights File failed to load\"");
    return;
  }
  for (uint32_t b = 0; b < 2; ++b) {
    // Rows are matched to blocks by position. An absent block is reported and its row becomes all
    // zeros, since ReadFloat refuses a null block.
    const QebScript::Datum* pBlock = b < pRoot->GetChildCount() ? pRoot->GetChild(b) : nullptr;
    if (pBlock == nullptr)
      Report(__LINE__, "pWeightsBlock != nullptr && \"WeaponPriorityWeights needs two blocks\"");
    for (int32_t i = 0; i < kNumEquip; ++i) {
      char szKey[96];
      std::snprintf(szKey, sizeof(szKey), "%sWeight", EquipEnum::GetEquipName(i));
      float f = 0.0f;
      m_Weights[b][i] = ReadFloat(pBlock, szKey, f) ? f : 0.0f;
    }
  }
}

void AIEquipPriorityList::LoadTestSettings(const QebScript::Datum* pRoot) {
  using namespace AIEquipPriorityListLocal;
  if (pRoot == nullptr) {
    Report(__LINE__, "Tweaks != nullptr && \"WeaponTestSettings File failed to load\"");
    return;
  }
  const QebScript::Datum* pTests = pRoot->FindChild("NumberOfTestsPerWeapon");
  if (pTests == nullptr)
    Report(__LINE__, "pTestsPerWeapon != nullptr && \"NumberOfTestsPerWeapon values missing\"");
  const QebScript::Datum* pUpdates = pRoot->FindChild("NumberOfSimUpdatesPerWeapon");
  if (pUpdates == nullptr)
    Report(__LINE__, "pSimUpdatesPerWeapon != nullptr && \"NumberOfSimUpdatesPerWeapon values missing\"");
  for (int32_t i = 0; i < kNumEquip; ++i) {
    const char* pszName = EquipEnum::GetEquipName(i);
    float f = 0.0f;
    // Here the flag means that the value was found. The getters also set it after tracing a
    // missing value, so each gap is traced once per load and not on every query.
    m_TestsReported[i] = ReadFloat(pTests, pszName, f);
    m_TestsPerWeapon[i] = m_TestsReported[i] ? f : 0.0f;
    m_UpdatesReported[i] = ReadFloat(pUpdates, pszName, f);
    m_SimUpdatesPerWeapon[i] = m_UpdatesReported[i] ? f : -1.0f;
  }
}

float AIEquipPriorityList::GetWeight(int32_t iRow, int32_t iEquip) const {
  return (iRow == 0 || iRow == 1) && IsEquip(iEquip) ? m_Weights[iRow][iEquip] : 0.0f;
}

namespace AIEquipPriorityListLocal {

// A value as an int, truncated; values too large for one are cut first.
int32_t TruncateClamped(float f) {
  // Converting an out-of-range float to an integer is undefined, hence the cuts. The negated test
  // also catches NaN, which becomes 0; 2.9 becomes 2 and -2.9 becomes -2.
  if (!(f > -2.0e9f)) return f != f ? 0 : -2000000000;
  if (f > 2.0e9f) return 2000000000;
  return static_cast<int32_t>(f);
}

void TraceMissing(const char* pszBlock, int32_t iEquip) {
  char szLine[200];
  std::snprintf(szLine, sizeof(szLine),
                "MISSING value for equip %s[%d] in WeaponTestSettings.%s. Please add it!",
                EquipEnum::GetEquipName(iEquip), iEquip, pszBlock);
  AIDebug::Print(szLine);
}

}  // namespace AIEquipPriorityListLocal

int32_t AIEquipPriorityList::GetNumTestsPerWeapon(int32_t iEquip) {
  if (!IsEquip(iEquip)) return 0;
  if (!m_TestsReported[iEquip]) {
    AIEquipPriorityListLocal::TraceMissing("NumberOfTestsPerWeapon", iEquip);
    m_TestsReported[iEquip] = true;
  }
  return AIEquipPriorityListLocal::TruncateClamped(m_TestsPerWeapon[iEquip]);
}

int32_t AIEquipPriorityList::GetNumSimUpdatesPerWeapon(int32_t iEquip) {
  if (!IsEquip(iEquip)) return -1;
  if (!m_UpdatesReported[iEquip]) {
    AIEquipPriorityListLocal::TraceMissing("NumberOfSimUpdatesPerWeapon", iEquip);
    m_UpdatesReported[iEquip] = true;
  }
  return AIEquipPriorityListLocal::TruncateClamped(m_SimUpdatesPerWeapon[iEquip]);
}

float AIEquipPriorityList::GetLowAmmoFactor(uint32_t uAmmo, float fRisk, float fOwnHealth,
                                            float fEnemyHealth) {
  if (uAmmo >= 3) return 0.0f;
  // The result is the share of a weight to hold back. At zero risk, ammo of 0, 1 and 2 gives 1,
  // 0.8 and 0.6, and 3 or more gives none; a higher risk lowers it, as there is less reason to
  // save.
  float f = static_cast<float>(5 - static_cast<int32_t>(uAmmo)) / 5.0f * (1.0f - fRisk);
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  if (pTurn != nullptr && pRound != nullptr) {
    const uint32_t uTeam = pTurn->GetCurrentTeamIndex();
    const float fStart = static_cast<float>(MatchSpec::GetTeamTotalHealth(uTeam));
    if (fStart > 0.0f) {
      // A team down to half its starting health holds back half as much. The team is the one whose
      // turn it is, and a ratio of 1 or more changes nothing.
      const float fRatio = static_cast<float>(pRound->GetTeamHealth(static_cast<int32_t>(uTeam))) / fStart;
      if (fRatio < 1.0f) f = fRatio * f;
    }
  }
  // The stronger side also saves less: 200 health against 100 halves the factor.
  if (fOwnHealth > fEnemyHealth) {
    if (!(fOwnHealth > 0.0f)) AIEquipPriorityListLocal::Report(__LINE__, "fTeamStrength > 0");
    f = fEnemyHealth / fOwnHealth * f;
  }
  return f;
}

void AIEquipPriorityList::AppendEntry(int32_t iEquip, float fWeight, float fLowAmmoFactor) {
  if (!IsEquip(iEquip) || m_ListCount >= static_cast<uint32_t>(kNumEquip)) return;
  const float fClamped = fWeight > kMaxWeight ? kMaxWeight : (fWeight < -kMaxWeight ? -kMaxWeight : fWeight);
  int32_t w = AIEquipPriorityListLocal::TruncateClamped(fClamped);
  // Only positive weights are reduced. 10.7 with a factor of 0.5 becomes 10, then 5, while a
  // weight of 1 truncates to 0 and gets no entry. Negative weights keep their value because
  // PickNextEquip treats them as first choices.
  if (w >= 1) w = AIEquipPriorityListLocal::TruncateClamped((1.0f - fLowAmmoFactor) * static_cast<float>(w));
  if (w != 0) m_List[m_ListCount++] = Entry{iEquip, w};
}

void AIEquipPriorityList::BuildList() {
  // Emptied before the checks below, so a missing Zarn or team leaves an empty list and not the
  // previous turn's.
  m_ListCount = 0;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pZarn = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  if (pZarn == nullptr || pTeams == nullptr) return;
  const int32_t iTeam = pZarn->GetTeamIndex();
  if (iTeam < 0) return;
  float fOwn = 0.0f, fEnemy = 0.0f;
  if (pRound != nullptr) {
    fOwn = static_cast<float>(pRound->GetTeamHealth(iTeam));
    const int32_t n = static_cast<int32_t>(MatchSpec::GetNumTeams());
    // The enemy strength is the sum over all other teams, so a healthy team can still count as the
    // weaker side.
    for (int32_t i = 0; i < n; ++i)
      if (i != iTeam) fEnemy += static_cast<float>(pRound->GetTeamHealth(i));
  }
  const float fRisk = AINodeMan::GetSuddenDeathRisk(pZarn->GetPosition().y);
  for (int32_t e = 0; e < kNumEquip; ++e) {
    if (!pTeams->IsEquipAvailable(static_cast<uint32_t>(iTeam), e)) continue;
    const float p = GetLowAmmoFactor(pTeams->GetAmmo(static_cast<uint32_t>(iTeam), e), fRisk, fOwn, fEnemy);
    AppendEntry(e, m_Weights[0][e], p);
  }
}

bool AIEquipPriorityList::PickNextEquip(int32_t& iEquip) {
  // True means that nothing is left to pick, and iEquip is then untouched.
  if (m_ListCount == 0) return true;
  int32_t iChosen = -1;
  // The first negative entry is taken ahead of any random draw.
  for (uint32_t i = 0; i < m_ListCount && iChosen < 0; ++i)
    if (m_List[i].m_Weight < 0) iChosen = static_cast<int32_t>(i);
  if (iChosen < 0) {
    // No weight is negative from here on. The sum is 64-bit so that many large weights cannot
    // overflow it, and a sum of 0, as when every entry has been cleared, must stop here before the
    // modulo divides by it.
    int64_t s = 0;
    for (uint32_t i = 0; i < m_ListCount; ++i) s += m_List[i].m_Weight;
    if (s <= 0) return true;
    AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
    if (pMap == nullptr)
      AIEquipPriorityListLocal::Report(__LINE__, "AIInfluenceMap::GetInstance() != nullptr");
    const uint64_t r =
        static_cast<uint64_t>(pMap != nullptr ? pMap->GetRandomInt() : 0u) % static_cast<uint64_t>(s);
    uint64_t total = 0;
    // Each entry owns as many values of r as its weight. Weights 3, 1 and 6 sum to 10: r of 0 to 2
    // picks the first, 3 the second, 4 to 9 the third. A zero weight owns none and is never drawn.
    // Without an influence map r is 0, which picks the first non-zero entry.
    for (uint32_t i = 0; i < m_ListCount; ++i) {
      total += static_cast<uint64_t>(m_List[i].m_Weight);
      if (total > r) {
        iChosen = static_cast<int32_t>(i);
        break;
      }
    }
    if (iChosen < 0) return true;
  }
  iEquip = m_List[iChosen].m_Equip;
  // The last entry fills the gap, so list order is not kept and indices from before a pick are no
  // longer valid.
  m_List[iChosen] = m_List[m_ListCount - 1];
  --m_ListCount;
  return false;
}

void AIEquipPriorityList::ClearWeight(int32_t iEquip) {
  for (uint32_t i = 0; i < m_ListCount; ++i)
    if (m_List[i].m_Equip == iEquip) {
      // The entry stays in the list, but PickNextEquip cannot draw it and IsEquipAllowed refuses
      // it. BuildList adds an equipment at most once, so the first match is enough.
      m_List[i].m_Weight = 0;
      return;
    }
}

bool AIEquipPriorityList::IsEquipAllowed(int32_t iEquip) const {
  if (!EquipEnum::IsValidEquip(iEquip)) return false;
  const int32_t iDebug = GameOptions::GetAIDebugWeapon();
  // A debug weapon overrides everything below: it alone is allowed, whether or not the list holds
  // it.
  if (iDebug != EquipEnum::kEquip_Nothing) return iDebug == iEquip;
  // Crafted variants are judged by the fixed table alone, without regard to the list.
  if (EquipEnum::IsCraftedVariant(iEquip)) return AIEquipPriorityListLocal::IsPlannableCraftedVariant(iEquip);
  // Other equipment needs an entry with a non-zero weight, so one that PickNextEquip has already
  // taken out is refused.
  for (uint32_t i = 0; i < m_ListCount; ++i)
    if (m_List[i].m_Equip == iEquip) return m_List[i].m_Weight != 0;
  return false;
}

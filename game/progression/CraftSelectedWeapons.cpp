/*
 * Keeps a checklist of weapons to craft. ReadParams resolves the configured names into
 * m_auWeapons, with a bit at the same position in m_abCrafted, and restores saved bits; OnEvent
 * ticks them off for the team in m_iTeam, and BuildState writes them out. The two vectors must
 * stay equal in length and order.
 */
#include "game/progression/CraftSelectedWeapons.h"

#include <algorithm>
#include <cstdio>

#include "game/equipment/EquipEnum.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void CraftSelectedWeapons::ReadParams(const XString& strSection, const XString& strOwner,
                                      const QebScript::Datum* pDatum) {
  m_auWeapons.clear();
  m_abCrafted.clear();
  XString aNames[kMaxListedNames];
  const uint32_t uNames = ReadNameList(pDatum, "Wep", false, aNames);
  for (uint32_t u = 0; u < uNames; ++u) {
    const int32_t iWeapon = EquipEnum::FindEquipID(aNames[u].c_str());
    // Unknown or out-of-range weapons take no position. If the second of three names is unknown,
    // the third gets position 1 and is saved as "b1", so changing the list can shift what saved
    // bits refer to.
    if (iWeapon < 0 || static_cast<uint32_t>(iWeapon) >= kMaxEquip) continue;
    m_auWeapons.push_back(static_cast<uint32_t>(iWeapon));
    m_abCrafted.push_back(false);
  }
  const QebScript::Datum* pSaved = ReadSavedState(strSection, strOwner);
  if (pSaved == nullptr) return;
  for (uint32_t u = 0; u < m_abCrafted.size(); ++u) {
    char szKey[24];
    std::snprintf(szKey, sizeof(szKey), "+b%u", u);
    bool bCrafted = false;
    // A bit that cannot be read stays false, so its weapon still has to be crafted.
    if (QebScript::ToBool(pSaved, szKey, bCrafted) >= 0) m_abCrafted[u] = bCrafted;
  }
}

// Returns true for an empty list, as std::all_of does.
bool CraftSelectedWeapons::AllCrafted() const {
  return std::all_of(m_abCrafted.begin(), m_abCrafted.end(), [](bool b) { return b; });
}

void CraftSelectedWeapons::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent == kCE_LevelStarted) {
    m_iTeam = FindLocalTeam();
    return;
  }
  if (uEvent != kCE_WeaponCrafted) return;
  const uint32_t* pTeam = CriterionUint32At(values, 1);
  // A negative m_iTeam means no team is known, and it is rejected before the cast to unsigned.
  if (pTeam == nullptr || m_iTeam < 0 || *pTeam != static_cast<uint32_t>(m_iTeam)) return;
  const uint32_t* pWeapon = CriterionUint32At(values, 0);
  if (pWeapon == nullptr || !CheckIndex(*pWeapon, kMaxEquip)) return;
  const auto it = std::find(m_auWeapons.begin(), m_auWeapons.end(), *pWeapon);
  if (it != m_auWeapons.end()) {
    m_abCrafted[static_cast<size_t>(it - m_auWeapons.begin())] = true;
    m_bChanged = true;
  }
  if (AllCrafted()) CompleteNow();
}

// Writes false bits too; the number in each key is the position that ReadParams reads back with a
// "+" in front.
void CraftSelectedWeapons::BuildState(QebScript::Datum* pNode) const {
  for (uint32_t u = 0; u < m_abCrafted.size(); ++u) {
    char szKey[24];
    std::snprintf(szKey, sizeof(szKey), "b%u", u);
    AddStateBool(pNode, szKey, m_abCrafted[u]);
  }
}

/*
 * Counts weapons the local team crafts or dismantles, optionally limited to one weapon name.
 * CountsWeapon decides whether an event qualifies, and OnEvent keeps the tally and tests it
 * against the target. In craft mode, m_bFireOnGettingTarget selects whether that test happens on
 * the craft event itself or waits for the level to be completed. m_bAnyLevel decides whether the
 * tally outlives a level and goes into the save.
 */
#include "game/progression/CraftWeaponsCriterion.h"

#include <cstring>

#include "game/equipment/EquipEnum.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void CraftWeaponsCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                       const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?Count", m_uCount);
  QebScript::ToString(pDatum, "?Weapon", m_strWeapon);
  m_uMode = ReadCraftMode(pDatum);
  uint32_t uFlag = 0;
  // Just the value 1 turns the option on; a missing entry leaves the member as it was.
  if (QebScript::ToNumber(pDatum, "?AnyLevel", uFlag) >= 0) m_bAnyLevel = uFlag == 1;
  uFlag = 0;
  if (QebScript::ToNumber(pDatum, "?FireOnGettingTarget", uFlag) >= 0) m_bFireOnGettingTarget = uFlag == 1;
  const QebScript::Datum* pSaved = ReadSavedState(strSection, strOwner);
  // Needs m_bAnyLevel already read above: a per-level tally must not resume from a save.
  if (m_bAnyLevel && pSaved != nullptr) QebScript::ToNumber(pSaved, "+Count", m_uCrafted);
}

// The team is checked first, then the name. With no weapon name configured, any weapon of the team
// qualifies, and the event's weapon id is not looked at.
bool CraftWeaponsCriterion::CountsWeapon(CriterionValues values) const {
  const uint32_t* pTeam = CriterionUint32At(values, 1);
  if (pTeam == nullptr || m_iTeam < 0 || *pTeam != static_cast<uint32_t>(m_iTeam)) return false;
  if (m_strWeapon.c_str() == nullptr || m_strWeapon.c_str()[0] == '\0') return true;
  const uint32_t* pWeapon = CriterionUint32At(values, 0);
  return pWeapon != nullptr &&
         std::strcmp(EquipEnum::GetEquipName(static_cast<int32_t>(*pWeapon)), m_strWeapon.c_str()) == 0;
}

void CraftWeaponsCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  switch (uEvent) {
    case kCE_LevelStarted:
      m_iTeam = FindLocalTeam();
      return;
    case kCE_WeaponCrafted:
      if (values.size() < 2 || m_uMode != kMode_Craft) return;
      if (CountsWeapon(values)) {
        ++m_uCrafted;
        m_bChanged = true;
      }
      // Tested on every event of the team, counted or not.
      if (m_bFireOnGettingTarget && CriterionUint32At(values, 1) != nullptr &&
          *CriterionUint32At(values, 1) == static_cast<uint32_t>(m_iTeam) && m_uCrafted >= m_uCount)
        CompleteNow();
      return;
    case kCE_WeaponDismantled:
      if (values.size() >= 2 && m_uMode == kMode_Dismantle && CountsWeapon(values)) ++m_uCrafted;
      return;
    case kCE_LevelCompleted:
      if (!m_bFireOnGettingTarget && m_uCrafted >= m_uCount) CompleteNow();
      return;
    case kCE_LevelEnded:
    case kCE_LevelFailed:
    case kCE_LevelRestarted:
      // For a target of 3, two crafts in one level and one in the next suffice with m_bAnyLevel;
      // otherwise the second level starts from 0 again.
      if (!m_bAnyLevel) m_uCrafted = 0;
      return;
    default:
      return;
  }
}

// Hands out pointers to the members, not copies, so the values are valid only while this criterion
// exists.
void CraftWeaponsCriterion::GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const {
  rCurrent = {CriterionValue::kCVT_uint32, &m_uCrafted};
  rMaximum = {CriterionValue::kCVT_uint32, &m_uCount};
}

// Writes the count under the same condition as ReadParams restores it.
void CraftWeaponsCriterion::BuildState(QebScript::Datum* pNode) const {
  if (m_bAnyLevel) AddStateNumber(pNode, "Count", m_uCrafted);
}

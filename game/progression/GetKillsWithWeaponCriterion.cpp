/*
 * Counts kills made with listed weapons and compares the count with a target. ReadParams turns the
 * weapon names into a set of ids, so OnEvent needs just one set lookup per kill. m_bPersist
 * decides where the target is tested, whether level ends clear the count, and whether BuildState
 * writes it.
 */
#include "game/progression/GetKillsWithWeaponCriterion.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void GetKillsWithWeaponCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                             const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?Count", m_uTarget);
  m_uNumNames = ReadNameList(pDatum, "Weapon", false, m_astrWeapons);
  m_Listed = ListedEquip(m_astrWeapons, m_uNumNames);
  m_bPersist = ReadFlagKey(pDatum, "?Persist", false);
  const QebScript::Datum* pSaved = ReadSavedState(strSection, strOwner);
  // The flag must be read before this line, since a saved count is taken up only with persist.
  if (m_bPersist && pSaved != nullptr) QebScript::ToNumber(pSaved, "?Count", m_uCount);
}

void GetKillsWithWeaponCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  switch (uEvent) {
    case kCE_LevelEnded:
    case kCE_LevelFailed:
    case kCE_LevelRestarted:
      if (!m_bPersist) m_uCount = 0;
      return;
    case kCE_LevelCompleted:
      // Without persist this is the only place that completes. With a target of 3, the third kill
      // just raises the count and the criterion waits for the level to be won.
      if (!IsComplete(false) && m_uCount >= m_uTarget) CompleteNow();
      return;
    case kCE_ZarnKilled: {
      uint32_t uTeam = 0, uActing = 0, uWeapon = 0;
      // The weapon id is read against kMaxEquip before it is used as a position in m_Listed.
      if (!ReadEventTeams(values, 1, uTeam, uActing) || !ReadIndexAt(values, 5, kMaxEquip, uWeapon)) return;
      if (!IsEnemyKill(uTeam, uActing) || !IsGamersTeam(uActing)) return;
      if (!m_Listed.test(uWeapon)) return;
      ++m_uCount;
      m_bChanged = true;
      // With persist, a saved count of 2 and a target of 3, the next matching kill completes at
      // once.
      if (m_bPersist && m_uCount >= m_uTarget) CompleteNow();
      return;
    }
    default:
      return;
  }
}

void GetKillsWithWeaponCriterion::GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const {
  rCurrent = {CriterionValue::kCVT_uint32, &m_uCount};
  rMaximum = {CriterionValue::kCVT_uint32, &m_uTarget};
}

void GetKillsWithWeaponCriterion::BuildState(QebScript::Datum* pNode) const {
  if (m_bPersist) AddStateNumber(pNode, "Count", m_uCount);
}

/*
 * Counts human kills of computer creatures by weapon class and tests the total when a level is
 * completed. ReadParams turns the "?Type" text into a class number, and OnEvent passes that number
 * with each kill's weapon id to IsOfClass. Level resets clear the count.
 */
#include "game/progression/GetKillsWithWeaponTypeCriterion.h"

#include <cstring>

#include "game/equipment/EquipEnum.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

namespace GetKillsWithWeaponTypeDetail {

// Any class without a case of its own, kClass_Zarn included, falls to the plain weapon test.
bool IsOfClass(int32_t iClass, int32_t iWeapon) {
  switch (iClass) {
    case GetKillsWithWeaponTypeCriterion::kClass_Vehicle:
      return EquipIsVehicleWeapon(iWeapon);
    case GetKillsWithWeaponTypeCriterion::kClass_StaticGun:
      return EquipIsStaticGun(iWeapon);
    case GetKillsWithWeaponTypeCriterion::kClass_Utility:
      return EquipEnum::IsUtility(iWeapon);
    case GetKillsWithWeaponTypeCriterion::kClass_Crafted:
      return EquipEnum::IsCraftedVariant(iWeapon);
    default:
      return EquipEnum::IsWeapon(iWeapon);
  }
}

}  // namespace GetKillsWithWeaponTypeDetail

void GetKillsWithWeaponTypeCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                 const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?Count", m_uTarget);
  XString strType;
  // The default stays when "?Type" is absent or matches no name.
  m_iWeaponClass = kClass_Zarn;
  if (QebScript::ToString(pDatum, "?Type", strType) >= 0 && strType.c_str() != nullptr) {
    // The order must follow the WeaponClass enum, because the index found is stored as the class:
    // "StaticGun" at index 2 becomes kClass_StaticGun. A new class needs its name here, a higher
    // loop bound and a case in IsOfClass.
    static constexpr const char* kClasses[] = {"ZarnWeapon", "VehicleWeapon", "StaticGun", "Utility", "Crafted"};
    for (int32_t i = 0; i < 5; ++i)
      if (std::strcmp(strType.c_str(), kClasses[i]) == 0) m_iWeaponClass = i;
  }
  ReadSavedState(strSection, strOwner);
}

void GetKillsWithWeaponTypeCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_uCount = 0;
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    // The count is not cleared here; that is left to the next reset event.
    if (m_uCount >= m_uTarget) CompleteNow();
    return;
  }
  if (uEvent != kCE_ZarnKilled) return;
  // Only the computer's creatures count; the alliance is not tested.
  uint32_t uTeam = 0, uActing = 0, uWeapon = 0;
  if (!ReadEventTeams(values, 1, uTeam, uActing) || !ReadIndexAt(values, 5, kMaxEquip, uWeapon)) return;
  // Both sides are tested, so a human team hitting another human team, or one computer team
  // hitting another, adds nothing.
  if (TeamIsAI(uActing) || !TeamIsAI(uTeam)) return;
  // Reaching the target here does not complete anything; the level must still be completed.
  if (GetKillsWithWeaponTypeDetail::IsOfClass(m_iWeaponClass, static_cast<int32_t>(uWeapon))) ++m_uCount;
}

void GetKillsWithWeaponTypeCriterion::GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const {
  rCurrent = {CriterionValue::kCVT_uint32, &m_uCount};
  rMaximum = {CriterionValue::kCVT_uint32, &m_uTarget};
}

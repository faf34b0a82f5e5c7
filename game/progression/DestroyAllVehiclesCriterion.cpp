/*
 * Counts destroyed vehicles credited to human teams and compares the count with the match's
 * vehicle total when the level completes. The total is taken at level start, and the count is
 * zeroed at each start, end, failure and restart. Completion therefore has to arrive before an end
 * event, which would wipe the count.
 */
#include "game/progression/DestroyAllVehiclesCriterion.h"

#include <cctype>
#include <string>

#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void DestroyAllVehiclesCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                             const QebScript::Datum* pDatum) {
  XString strVehicle;
  if (QebScript::ToString(pDatum, "?Vehicle", strVehicle) >= 0 && strVehicle.c_str() != nullptr) {
    std::string strLower(strVehicle.c_str());
    for (char& c : strLower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* const kNames[] = {"tank", "helicopter", "mech", "machine gun", "mortar", "flamethrower", "sniper"};
    // The kind is the place in the list plus one, so "tank" gives 1 and "sniper" gives 7. The
    // order must match the kinds carried in value 0 of the destruction event. Text not listed
    // leaves the kind unchanged.
    for (uint32_t u = 0; u < 7; ++u)
      if (strLower == kNames[u]) m_uVehicleType = u + 1;
  }
  ReadSavedState(strSection, strOwner);
}

void DestroyAllVehiclesCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  switch (uEvent) {
    case kCE_LevelStarted:
      // Without a live match the total is the largest uint32, a goal out of practical reach.
      m_uVehicleCount = MatchSpec::IsAlive() ? MatchSpec::GetNumVehicles() : 0xFFFFFFFFu;
      m_uDestroyed = 0;
      return;
    case kCE_LevelEnded:
    case kCE_LevelFailed:
    case kCE_LevelRestarted:
      m_uDestroyed = 0;
      return;
    case kCE_VehicleDestroyed: {
      const uint32_t* pTeam = CriterionUint32At(values, 3);
      if (pTeam == nullptr || !IsHumanTeam(*pTeam)) return;
      if (m_uVehicleType == kAnyVehicle) {
        ++m_uDestroyed;
        return;
      }
      const uint32_t* pKind = CriterionUint32At(values, 0);
      if (pKind != nullptr && *pKind == m_uVehicleType) ++m_uDestroyed;
      return;
    }
    case kCE_LevelCompleted:
      if (m_uDestroyed >= m_uVehicleCount) CompleteNow();
      return;
    default:
      return;
  }
}

void DestroyAllVehiclesCriterion::GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const {
  rCurrent = {CriterionValue::kCVT_uint32, &m_uDestroyed};
  rMaximum = {CriterionValue::kCVT_uint32, &m_uVehicleCount};
}

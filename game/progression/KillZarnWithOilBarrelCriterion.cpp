/*
 * Watches for a human kill of a computer creature whose explosion value is one of the two oil
 * payloads, and completes if the level is then won. The kill only sets a flag; the level's
 * completion turns it into a result.
 */
#include "game/progression/KillZarnWithOilBarrelCriterion.h"

#include <algorithm>

#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"

void KillZarnWithOilBarrelCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                const QebScript::Datum* /*pDatum*/) {
  ReadSavedState(strSection, strOwner);
}

void KillZarnWithOilBarrelCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  switch (uEvent) {
    case kCE_LevelStarted:
      std::fill(std::begin(m_auExplosion), std::end(m_auExplosion), 0u);
      m_bAchieved = false;
      return;
    case kCE_TurnStarted:
      // Clears just the explosion values; m_bAchieved survives, so an oil kill in an earlier turn
      // still counts.
      std::fill(std::begin(m_auExplosion), std::end(m_auExplosion), 0u);
      return;
    case kCE_LevelEnded:
    case kCE_LevelFailed:
    case kCE_LevelRestarted:
      m_bAchieved = false;
      return;
    case kCE_LevelCompleted:
      if (m_bAchieved) CompleteNow();
      return;
    case kCE_ZarnDamaged:
    case kCE_ZarnKilled: {
      uint32_t uZarn = 0, uTeam = 0, uActing = 0;
      if (!ReadIndexAt(values, 0, kMaxZarns, uZarn) || !ReadEventTeams(values, 1, uTeam, uActing)) return;
      if (!TeamIsAI(uTeam) || TeamIsAI(uActing)) return;
      const uint32_t* pExplosion = CriterionUint32At(values, 6);
      // A missing value is stored as 0 over any older one, so a kill is judged by its own event
      // and not by earlier damage to the same creature.
      m_auExplosion[uZarn] = pExplosion != nullptr ? *pExplosion : 0u;
      if (uEvent == kCE_ZarnKilled &&
          (m_auExplosion[uZarn] == kPayload_OilBarrel || m_auExplosion[uZarn] == kPayload_OilFire))
        m_bAchieved = true;
      return;
    }
    default:
      return;
  }
}

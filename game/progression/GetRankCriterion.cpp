/*
 * Completes as soon as a reported rank position is at or below the limit read from the parameters.
 */
#include "game/progression/GetRankCriterion.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void GetRankCriterion::ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "+Rank", m_uRank);
  ReadSavedState(strSection, strOwner);
}

void GetRankCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent != kCE_RankReached) return;
  // A smaller position is a better rank.
  const uint32_t* pPosition = CriterionUint32At(values, 0);
  // With a limit of 10, position 10 completes and 11 does not; a missing position is ignored.
  if (pPosition != nullptr && *pPosition <= m_uRank) CompleteNow();
}

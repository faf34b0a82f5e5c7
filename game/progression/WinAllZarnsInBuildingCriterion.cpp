/*
 * Completes on a finished level whose value [6] is true, after checking the lobby kind if the
 * parameters ask for it.
 */
#include "game/progression/WinAllZarnsInBuildingCriterion.h"

#include "game/netplay/NetSetup.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void WinAllZarnsInBuildingCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                const QebScript::Datum* pDatum) {
  m_bOnlineOnly = ReadFlagKey(pDatum, "?OnlineOnly", false);
  ReadSavedState(strSection, strOwner);
}

void WinAllZarnsInBuildingCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent != kCE_LevelCompleted) return;
  const bool* pInside = CriterionValueAt(values, 6).GetBool();
  // A value that yields no bool counts as false, so an event without it never completes the
  // criterion.
  if (pInside == nullptr || !*pInside) return;
  if (!m_bOnlineOnly) {
    CompleteNow();
    return;
  }
  // Without the lobby service there is no lobby: type 0, offline.
  const NetSetup* pSetup = NetSetup::GetInstance();
  const uint32_t uLobby = pSetup != nullptr ? pSetup->GetLobbyKind() : NetSetup::kLobbyType_None;
  // Both ends of the range count: kind 4 completes, kind 5 does not.
  if (uLobby >= NetSetup::kLobbyType_RankedTwoPlayer && uLobby <= 4) CompleteNow();
}

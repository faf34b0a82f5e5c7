/*
 * Counts finished matches that fit one configured kind and completes at the target. ReadParams
 * copies the kind's row from a table into the members, and the level events then record the local
 * team and whether sudden death was seen. OnMatchOver uses these to filter the match, so the start
 * event has to come before the result.
 */
#include "game/progression/PlayGameTypeCriterion.h"

#include <cstring>

#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace PlayGameTypeDetail {

struct MatchKind {
  const char* pszType;
  bool bOnline;
  uint32_t uMatchType;
  uint32_t auLobbyTypes[PlayGameTypeCriterion::kNumLobbyTypes];
};

constexpr uint32_t kNo = PlayGameTypeCriterion::kNoLobby;
// A row fits when online state, match type and one lobby type all agree; unused lobby positions
// hold kNo. "Online" covers the lobby types of both "Ranked" and "Unranked".
constexpr MatchKind kMatchKinds[] = {
    {"Ranked", true, 0, {1, 2, kNo, kNo}},
    {"Unranked", true, 0, {3, 4, kNo, kNo}},
    {"Online", true, 0, {3, 1, 2, 4}},
    {"Local", false, 0, {5, kNo, kNo, kNo}},
};

}  // namespace PlayGameTypeDetail

void PlayGameTypeCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                       const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "+Count", m_uTarget);
  XString strType;
  QebScript::ToString(pDatum, "+Type", strType);
  const PlayGameTypeDetail::MatchKind* pKind = nullptr;
  // The null test comes before strcmp, which must not be given a null pointer.
  for (const PlayGameTypeDetail::MatchKind& kind : PlayGameTypeDetail::kMatchKinds)
    if (strType.c_str() != nullptr && std::strcmp(strType.c_str(), kind.pszType) == 0) {
      pKind = &kind;
      break;
    }
  if (pKind != nullptr) {
    m_bOnline = pKind->bOnline;
    m_uMatchType = pKind->uMatchType;
    for (uint32_t u = 0; u < kNumLobbyTypes; ++u) m_auLobbyTypes[u] = pKind->auLobbyTypes[u];
  } else {
    // An unknown type leaves the member defaults in place, with kNoLobby in every lobby position.
    QebAssertFailed("PlayGameTypeCriterion", __LINE__,
                    "false && \"Please enter a valid 'Type' for the PlayGameType Criteria\"");
  }
  m_bNeedsWin = ReadFlagKey(pDatum, "?NeedsWin", false);
  m_bLossResetsCount = ReadFlagKey(pDatum, "?LossResetsCount", false);
  m_bSuddenDeath = ReadFlagKey(pDatum, "?SuddenDeath", false);
  if (const QebScript::Datum* pSaved = ReadSavedState(strSection, strOwner))
    QebScript::ToNumber(pSaved, "?Count", m_uCount);
}

void PlayGameTypeCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  switch (uEvent) {
    case kCE_LevelStarted: {
      const int32_t iTeam = FindLocalTeam();
      // Without a local team the index becomes 0xFFFFFFFF, which fails the range test in
      // OnMatchOver, so such a match is never taken as won.
      m_uLocalTeam = iTeam >= 0 ? static_cast<uint32_t>(iTeam) : 0xFFFFFFFFu;
      m_bSuddenDeathSeen = false;
      return;
    }
    case kCE_LevelEnded:
    case kCE_LevelRestarted:
      m_bSuddenDeathSeen = false;
      return;
    case kCE_SuddenDeathStarted:
      m_bSuddenDeathSeen = true;
      return;
    case kCE_LevelFailed:
    case kCE_LevelCompleted:
      OnMatchOver(values);
      return;
    default:
      return;
  }
}

void PlayGameTypeCriterion::OnMatchOver(CriterionValues values) {
  if (!MatchSpec::IsAlive()) return;
  const uint32_t* pWinner = CriterionUint32At(values, 1);
  // The winner is compared as an alliance, so a win by an allied team counts as well.
  const bool bWon = pWinner != nullptr && m_uLocalTeam < MatchSpec::GetNumTeams() &&
                    static_cast<int32_t>(*pWinner) == MatchSpec::GetTeamAlliance(m_uLocalTeam);
  // Online means the game's online session (its match object) is pending
  // or running.
  const NetSetup* pSetup = NetSetup::GetInstance();
  if (pSetup == nullptr || static_cast<uint32_t>(MatchSpec::GetType()) != m_uMatchType ||
      NetGame::IsConfabActive() != m_bOnline)
    return;
  bool bCounted = false;
  // The lobby types listed in a row differ from each other, so a match in one of them counts once.
  for (const uint32_t uLobbyType : m_auLobbyTypes) {
    if (pSetup->GetLobbyKind() != uLobbyType) continue;
    // With a win needed and a count of 3, a loss leaves 3, or gives 0 if losses reset the count.
    if (m_bNeedsWin && !bWon) {
      if (m_bLossResetsCount) {
        m_uCount = 0;
        m_bChanged = true;
      }
      continue;
    }
    m_bChanged = true;
    if (m_bSuddenDeath && !m_bSuddenDeathSeen) continue;
    ++m_uCount;
    bCounted = true;
  }
  // Completion is tested only after a match has counted.
  if (bCounted && m_uCount >= m_uTarget) CompleteNow();
}

void PlayGameTypeCriterion::BuildState(QebScript::Datum* pNode) const { AddStateNumber(pNode, "Count", m_uCount); }

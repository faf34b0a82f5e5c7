// "+Count" matches of one kind ("+Type": "Ranked", "Unranked", "Online" or
// "Local") played, or won with "?NeedsWin"; "?LossResetsCount" starts again
// at a loss, "?SuddenDeath" counts only matches that reached sudden death.
// The count is kept in the saved state.
#pragma once

#include "game/progression/Criterion.h"

class PlayGameTypeCriterion : public Criterion {
 public:
  PlayGameTypeCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_SuddenDeathStarted);
  }
  CriterionType GetType() const override { return kCT_PlayGameType; }
  uint32_t GetMaxScalarValues() const override { return 6; }
  static constexpr uint32_t kNumLobbyTypes = 4;
  static constexpr uint32_t kNoLobby = 6;
  uint32_t GetCount() const { return m_uCount; }
  uint32_t GetMatchType() const { return m_uMatchType; }

 protected:
  void BuildState(QebScript::Datum* pNode) const override;
  void OnMatchOver(CriterionValues values);

 private:
  bool m_bOnline = false;
  uint32_t m_uMatchType = 5;
  uint32_t m_auLobbyTypes[kNumLobbyTypes] = {kNoLobby, kNoLobby, kNoLobby, kNoLobby};
  uint32_t m_uLocalTeam = 0xFFFFFFFFu;
  uint32_t m_uTarget = 0;
  uint32_t m_uCount = 0;
  bool m_bNeedsWin = false;
  bool m_bLossResetsCount = false;
  bool m_bSuddenDeath = false;
  bool m_bSuddenDeathSeen = false;
};

// Complete "+Count" missions of one kind ("+Type": "Training", "Campaign",
// "Challenge" or "Bonus"), counted afresh from the gamer's progress at each
// completed level of that kind: a mission counts when the progress id its
// kind and index name ("Challenge07Completed") is complete.
#pragma once

#include "game/progression/Criterion.h"
#include "qeb/xbase/XString.h"

class CompleteNumMissionsCriterion : public Criterion {
 public:
  // The match type none of the mission kinds has.
  static constexpr uint32_t kNoMatchType = 5;

  CompleteNumMissionsCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_LevelCompleted); }
  CriterionType GetType() const override { return kCT_CompleteNumMissions; }
  uint32_t GetMaxScalarValues() const override { return 1; }

  // The progress name of the mission of an index ("%s%02u%s").
  XString GetProgressName(uint32_t uMissionIndex) const;
  uint32_t GetMatchType() const { return m_uMatchType; }

 private:
  uint32_t m_uCount = 0;
  XString m_strType;
  XString m_strProgressPrefix;
  XString m_strProgressSuffix;
  uint32_t m_uMatchType = kNoMatchType;
};

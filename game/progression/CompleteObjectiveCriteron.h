// Complete "?Count" of the progress objectives the block lists under
// "Objectives"; the number counted so far is kept in the save ("Count").
#pragma once

#include <vector>

#include "game/progression/Criterion.h"

class CompleteObjectiveCriteron : public Criterion {
 public:
  CompleteObjectiveCriteron(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_ObjectiveCompleted); }
  CriterionType GetType() const override { return kCT_CompleteObjective; }
  uint32_t GetMaxScalarValues() const override { return 1; }

  uint32_t GetCompleted() const { return m_uCompleted; }
  const std::vector<uint32_t>& GetObjectives() const { return m_auObjectives; }

 protected:
  void BuildState(QebScript::Datum* pNode) const override;

 private:
  std::vector<uint32_t> m_auObjectives;
  uint32_t m_uCount = 0;
  uint32_t m_uCompleted = 0;
};

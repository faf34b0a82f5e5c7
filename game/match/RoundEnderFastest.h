// A round ender that a MatchSpec can name; it decides exactly as
// BaseRoundEnder.
#pragma once

#include "game/match/BaseRoundEnder.h"
#include "qeb/xapp/XEntityClass.h"

class RoundEnderFastest : public BaseRoundEnder {
  QEB_DECLARE_CLASS_RECORD(RoundEnderFastest, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  RoundEnderFastest() = default;
  ~RoundEnderFastest() override = default;

  float LogicUpdate(float fLogicalTime) override;

  TASK_DECLARE_LOGICAL_DATA()

 private:
  FlowPadData m_FastestLd;
};

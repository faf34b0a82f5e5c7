// A round ender that a MatchSpec can name; it decides exactly as
// BaseRoundEnder.
#pragma once

#include "game/match/BaseRoundEnder.h"
#include "qeb/xapp/XEntityClass.h"

class RoundEnderCrates : public BaseRoundEnder {
  QEB_DECLARE_CLASS_RECORD(RoundEnderCrates, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  RoundEnderCrates() = default;
  ~RoundEnderCrates() override = default;

  float LogicUpdate(float fLogicalTime) override;

  TASK_DECLARE_LOGICAL_DATA()

 private:
  FlowPadData m_CratesLd;
};

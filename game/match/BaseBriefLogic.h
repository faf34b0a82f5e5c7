// A flow logic with no work of its own: once initialised and once opened it
// walks through its signals, one change per tick, and ends. A MatchSpec
// can name it as the round logic of a round that opens and
// closes without play.
#pragma once

#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "qeb/xapp/XEntityClass.h"

class BaseBriefLogic : public BaseFlowLogic {
  QEB_DECLARE_CLASS_RECORD(BaseBriefLogic, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  BaseBriefLogic() = default;
  ~BaseBriefLogic() override = default;

  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override {}

  TASK_DECLARE_LOGICAL_DATA()

 private:
  FlowPadData m_BaseBriefLogicLd;
};

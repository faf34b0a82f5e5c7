// The base of the turn stage's logic: it creates the turn statistics as its
// child when it joins the tree, so they live exactly as long as it does (one
// round). The only turn logic in use is its subclass TurnLogic.
#pragma once

#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "qeb/xapp/XEntityClass.h"

class BaseTurnLogic : public BaseFlowLogic {
  QEB_DECLARE_CLASS_RECORD(BaseTurnLogic, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  BaseTurnLogic() = default;
  ~BaseTurnLogic() override = default;

  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override {}

  TASK_DECLARE_LOGICAL_DATA()

 private:
  FlowPadData m_BaseTurnLogicLd;
};

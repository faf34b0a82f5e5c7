// The ender of the match stage: a singleton that any part of the game reaches
// through GetInstance to end the match (see BaseFlowEnder).
#pragma once

#include "game/match/BaseFlowEnder.h"
#include "qeb/xapp/XEntityClass.h"

class BaseMatchEnder : public BaseFlowEnder {
  QEB_DECLARE_CLASS_RECORD(BaseMatchEnder, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  // Reports "c_pTheInstance == 0" when one exists already, then becomes the
  // instance.
  BaseMatchEnder();
  ~BaseMatchEnder() override;

  static BaseMatchEnder* GetInstance() { return c_pTheInstance; }

  void Initialize() override {}
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override {}

  TASK_DECLARE_LOGICAL_DATA()

 protected:
  FlowPadData m_MatchEnderLd;

 private:
  static inline BaseMatchEnder* c_pTheInstance = nullptr;
};

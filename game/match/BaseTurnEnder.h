// The ender of the turn stage: a singleton that any part of the game reaches
// through GetInstance to end the turn (see BaseFlowEnder).
#pragma once

#include "game/match/BaseFlowEnder.h"
#include "qeb/xapp/XEntityClass.h"

class BaseTurnEnder : public BaseFlowEnder {
  QEB_DECLARE_CLASS_RECORD(BaseTurnEnder, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  // Reports "c_pTheInstance == 0" when one exists already, then becomes the
  // instance.
  BaseTurnEnder();
  ~BaseTurnEnder() override;

  static BaseTurnEnder* GetInstance() { return c_pTheInstance; }

  void Initialize() override {}
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override {}

  TASK_DECLARE_LOGICAL_DATA()

 protected:
  FlowPadData m_TurnEnderLd;

 private:
  static inline BaseTurnEnder* c_pTheInstance = nullptr;
};

// The ender of the round stage: a singleton that any part of the game reaches
// through GetInstance to end the round (see BaseFlowEnder).
#pragma once

#include "game/app/BaseFlowEnder.h"
#include "qeb/xapp/XEntityClass.h"

class BaseRoundEnder : public BaseFlowEnder {
  QEB_DECLARE_CLASS_RECORD(BaseRoundEnder, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 1;

  // Reports "c_pTheInstance == 0" when one exists already, then becomes the
  // instance.
  BaseRoundEnder();
  ~BaseRoundEnder() override;

  static BaseRoundEnder* GetInstance() { return c_pTheInstance; }

  void Initialize() override {}
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override {}
  // The round's end rules (dropped players, allies, round clock, last
  // standing, no units left), run by LogicUpdate.
  void Decide();

  TASK_DECLARE_LOGICAL_DATA()

 protected:
  FlowPadData m_RoundEnderLd;

 private:
  static inline BaseRoundEnder* c_pTheInstance = nullptr;
};

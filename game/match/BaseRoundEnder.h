// The ender of the round stage: a singleton that any part of the game reaches
// through GetInstance to end the round (see BaseFlowEnder).
#pragma once

#include "game/match/BaseFlowEnder.h"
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
  // The round's end rules (dropped players, allies, round clock, crate
  // objectives, last standing, no units left), run by LogicUpdate.
  void Decide();

  TASK_DECLARE_LOGICAL_DATA()

 protected:
  FlowPadData m_RoundEnderLd;

 private:
  // An alliance's vital crate was lost: the round ends, with the level
  // counted as completed or failed for the human players.
  void EndOnFailedCrateObjective(uint32_t uFailed, uint32_t uAlliances);

  static inline BaseRoundEnder* c_pTheInstance = nullptr;
};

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
  // Whether the round's end is decided but waits for the world to settle
  // (activity, pending damage, a dying creature, damage numbers showing):
  // the end rules already hold, the ender has not signalled yet. The turn
  // logic starts no further turn meanwhile.
  bool IsEndDue();

  TASK_DECLARE_LOGICAL_DATA()

 protected:
  FlowPadData m_RoundEnderLd;

 private:
  // What the end rules (crate objectives, last standing, no units left) find.
  struct Verdict {
    enum Kind { kNone, kObjectiveCollected, kObjectiveFailed, kSoleSurvivor, kNoUnits };
    Kind m_Kind = kNone;
    int32_t m_Alliance = -1;
  };
  // The end rules as they stand, without signalling anything; the last-
  // standing rule only when allowed.
  static Verdict Judge(bool bLastStandingAllowed);
  // Activity, pending damage, a dying creature or damage numbers showing.
  static bool IsWorldBusy();
  // An alliance's vital crate was lost: the round ends, with the level
  // counted as completed or failed for the human players.
  void EndOnFailedCrateObjective(uint32_t uFailed, uint32_t uAlliances);

  static inline BaseRoundEnder* c_pTheInstance = nullptr;
};

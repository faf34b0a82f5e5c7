// The logic of the match stage. The game flow creates it with the match
// ender, initialises and opens it. It creates the match statistics, makes
// sure every team is controlled by one user, and plays the rounds one after
// another: for each it creates a round pair from the MatchSpec's
// class ids, hands it over through the flow protocol and removes it when
// the round logic is dead. At every round start it signals kSignal_Init
// again once the round logic is initialised; the game flow opens it only the
// first time, and it opens each round logic itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/match/BaseFlowLogic.h"
#include "qeb/xapp/XEntityClass.h"

class BaseMatchLogic : public BaseFlowLogic {
  QEB_DECLARE_CLASS_RECORD(BaseMatchLogic, XEntityClass)

 public:
  static constexpr uint32_t kOwnDataSize = 4;
  static constexpr int32_t kMaxTeams = 6;
  static constexpr uint32_t kNoUser = 100;

  BaseMatchLogic();
  ~BaseMatchLogic() override;

  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fLogicalTime) override;
  void OnRemoved() override {}
  bool HasChildFlow() override { return m_pRoundFlowLogic != nullptr; }

  TASK_DECLARE_LOGICAL_DATA()
  // Its state is written by its update (watched) and Initialize, the flow
  // logic's block by Signal, each of which marks it.
  bool MarksLogicalWrites() const override { return true; }

  int32_t GetMatchState() const { return m_MatchState; }
  BaseFlowLogic* GetRoundLogic() const { return m_pRoundFlowLogic; }
  BaseFlowEnder* GetRoundEnder() const { return m_pRoundFlowEnder; }
  uint32_t GetCreatedUser(int32_t iTeam) const { return m_CreatedUsers[iTeam]; }
  uint32_t GetAssignedUser(int32_t iSlot) const { return m_AssignedUsers[iSlot]; }
  int32_t GetRoundsStarted() const { return m_RoundsStarted; }

 private:
  void StartRound();
  void EndRound();
  void EndMatch();

  int32_t m_MatchState;  // the logical block
  void* m_pReserved;
  BaseFlowLogic* m_pRoundFlowLogic;
  BaseFlowEnder* m_pRoundFlowEnder;
  uint32_t m_CreatedUsers[6];
  uint32_t m_AssignedUsers[6];
  int32_t m_RoundsStarted;
};

// The logic of the round stage. It builds the playing world of a round as
// its own children, in a fixed order over several ticks (statistics,
// activity manager, the turn pair, teams, camera, physics, the game
// managers, creature placement, effects, background), opens the world to
// play, saves a snapshot of the round's start (for restarts), runs the turn
// pair until the round ends, then winds the round up and tears everything
// down in a fixed order.
//
// From the first tick of play to its end the task tree is locked and task
// object creation is closed; every way out of play opens both again, and so
// does the destructor.
//
// The round's graphics release (graphical states 1 and 2) runs at the
// logical step that asks for it, so that a run without rendering reaches the
// same logical state tick by tick as a drawn run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/DataSnapshot.h"
#include "qeb/xapp/XEntityClass.h"

class BaseRoundStats;
class BaseTurnLogic;
class BaseFlowEnder;

class BaseRoundLogic : public BaseFlowLogic {
  QEB_DECLARE_CLASS_RECORD(BaseRoundLogic, XEntityClass)

 public:
  struct RoundLogicData {
    int32_t m_State;
    uint16_t m_Reserved;
    uint8_t m_Pad0[2];
    float m_GraceEndTime;
    uint8_t m_GraceStarted;
    uint8_t m_Pad1[3];
  };
  static_assert(sizeof(RoundLogicData) == 16);
  static_assert(offsetof(RoundLogicData, m_GraceEndTime) == 8);
  static constexpr uint32_t kOwnDataSize = 16;
  static constexpr int32_t kGraphicalIdle = 7;
  static constexpr uint16_t kSnapshotFlags = 29;

  BaseRoundLogic();
  // Opens the creation gate, unlocks the task tree, frees the snapshot.
  ~BaseRoundLogic() override;

  void Initialize() override;
  uint32_t GetUpdateFlags() override { return kUpdateLogical; }
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void OnRemoved() override;
  void Open() override;
  // A restart's restore makes the computer players forget the turns played
  // (their memory is not logical data).
  void PostRestoreSnapshot() override;

  TASK_DECLARE_LOGICAL_DATA()
  // Its block is written by its update (watched), Initialize, EndPlay and
  // OpenPlay, the flow logic's block by Signal, each of which marks it.
  bool MarksLogicalWrites() const override { return true; }

  int32_t GetRoundState() const { return m_RoundLd.m_State; }
  int32_t GetGraphicalState() const { return m_GraphicalState; }
  bool IsTreeLockedByRound() const { return m_bTreeLocked; }
  BaseTurnLogic* GetTurnLogic() const { return m_pTurnFlowLogic; }
  BaseFlowEnder* GetTurnEnder() const { return m_pTurnFlowEnder; }
  const DataSnapshot& GetRoundSnapshot() const { return m_RoundSnapshot; }
  // The managers the round asked for, in order, and whether each exists.
  struct BuildStep {
    std::string m_Name;
    GUID m_ClassId;
    bool m_bCreated;
  };
  const std::vector<BuildStep>& GetBuildSteps() const { return m_BuildSteps; }
  uint32_t GetRandomMark() const { return m_RandomMark; }

  // The team the local player controls, -1 when none.
  static int32_t FindLocalTeam();

 private:
  TaskObject* CreateManager(const char* pszName, const GUID& clsid);
  void OpenPlay();
  void RunGraphicalState();
  void EndPlay(int32_t iNextState);
  void RequestRestore();
  // Finishes the screen fade and clears its colour: a round (and a restarted
  // one) starts unfaded.
  void ClearFade();
  // Adds a win to each team of the alliance in the interface cache.
  void CountTeamWins(int32_t iWinningAlliance);
  // The round is over: each team's award from the statistics manager goes
  // to the results screen.
  void ShowTeamAwards();
  // The round is over: each team's health, kills and damage dealt are kept
  // in the interface cache, where the results screen reads them once the
  // round (and its statistics) is gone.
  void KeepTeamResults();
  // The results of a round that ended (state 14): the level event of the
  // match type, the wins, and the network set-up told.
  void ReportResults();
  // The outcome of a versus round for the local player's team: completed
  // while its alliance plays on, failed once it is out, no local result
  // without a local team.
  int32_t LocalPlayerOutcome() const;
  void CountMissionResult();
  // A timed level completed in fTimeSecs: the time posted as the level's
  // leaderboard points (milliseconds) and kept as the training result.
  void ReportTrainingResult(float fTimeSecs);
  // Tells the profile manager the match ended for the local player with this
  // outcome: its network-game update in a network game, else its local one.
  static void UpdateProfile();
  // A mission won by a human team: its campaign or challenge completion and
  // the mission progress of the primary user.
  void RecordMissionProgress();
  // "+Training%d.Completed", and "+Training%d.MedalTime" unless the kept time
  // is better, for the current mission's record.
  void RecordTrainingResult(float fTimeSecs);
  // Counts the level's end with the turn count, the round clock (or the
  // time given) and the winning alliance.
  void CountLevelResult(int32_t iOutcome, uint32_t uAIZarnsStanding = 0xFFFFFFFFu, float fRoundTime = -1.0f);

  RoundLogicData m_RoundLd;
  int32_t m_GraphicalState;
  int32_t m_Reserved2;
  BaseRoundStats* m_pRoundStats;
  TaskObject* m_pPhysicsMan;
  TaskObject* m_pGadgetMan;
  BaseTurnLogic* m_pTurnFlowLogic;
  BaseFlowEnder* m_pTurnFlowEnder;
  TaskObject* m_pZarnPlacer;
  float m_DofFocusPoint;
  float m_DofFocusLength;
  DataSnapshot m_RoundSnapshot;
  bool m_bSnapshotRequested;
  // The loading scene's fade-in was waited for one tick (not logical data).
  bool m_bFadeInAwaited = false;
  // The start snapshot's restore is queued for a restart (not logical data).
  bool m_bRestartRestoreQueued = false;
  // A restore of the start snapshot was refused and reported (not logical
  // data: it only keeps the report to one).
  bool m_bRestoreRefused = false;
  bool m_bTreeLocked;
  bool m_bGraphicsToRelease;
  bool m_bGraphicsReleased;
  bool m_bSpeechBanksLoaded = false;
  bool m_bCameraProxyCreated = false;
  uint32_t m_RandomMark;
  std::vector<BuildStep> m_BuildSteps;
};

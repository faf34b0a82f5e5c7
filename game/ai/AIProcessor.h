// The computer team's turn: a plan held as a stack of commands.
//
// Think commands plan and run on the thinking path (Update, from the AI
// manager's logical update, inside the simulation manager's main update);
// Wait, Move, Pad and Shot commands carry the plan out on the acting path
// (RealtimeUpdate, from the turn logic's tick), one per tick. At any moment
// only one of the two paths advances the plan. StartTurn seeds the plan,
// Abort empties it, RedoPlan empties it and plans again from the current
// situation while the turn is in its InTurn phase.
//
// The commands themselves live in AIProcessorThink.cpp (planning),
// AIProcessorCommands.cpp (moves, pad presses and waits) and
// AIProcessorShot.cpp (shots).
#pragma once

#include <cstdint>

#include "game/ai/AIAStarMan.h"
#include "game/ai/AICommandStack.h"
#include "game/ai/AIRopeMan.h"
#include "game/ai/AISimMode.h"
#include "game/gadgets/BaseGadget.h"
#include "qeb/xbase/QebPtr.h"

class AIEquipPriorityList;
class AINodeMan;
class AIShotMan;
class AISimulationManager;
class AIZarnMan;
class FuseTimeHelper;
struct AIShot;
class Zarn;

class AIProcessor {
 public:
  static constexpr float kTick = 1.0f / 60.0f;
  // Ticks of stillness after which a creature counts as idle: 0.6 s in
  // single precision, truncated.
  static const uint32_t kIdleTicks;
  // The longest wait of a wait command, and the hesitation of a committed
  // fire-like command while more than kHesitateTurnTime of the turn remain.
  static constexpr float kWaitLimit = 15.0f;
  static constexpr float kHesitation = 0.5f;
  static constexpr float kHesitateTurnTime = 5.0f;

  // The gadget's reports to the processor: deployed (it responded) and
  // completed.
  class RealtimeAIWatcher : public GadgetWatcher {
   public:
    explicit RealtimeAIWatcher(AIProcessor* pOwner) : m_pOwner(pOwner) {}
    void OnDeployed() override { m_pOwner->m_GadgetResponded = true; }
    void OnCompleted() override { m_pOwner->m_GadgetCompleted = true; }

   private:
    AIProcessor* m_pOwner;
  };

  AIProcessor();
  ~AIProcessor();
  AIProcessor(const AIProcessor&) = delete;
  AIProcessor& operator=(const AIProcessor&) = delete;

  void StartTurn();
  float Update();
  void RealtimeUpdate();
  void RedoPlan();
  void Abort();
  void OnRoundRestart();
  void TurnEnded(bool bFinal);

  static AISimMode GetSimMode(int32_t iCommand);
  // The creature that plays the turn (null without one).
  static Zarn* CurrentZarn();
  // The way the creature (or the vehicle it sits in) faces: 0 left,
  // 1 right, 2 without a creature.
  static int32_t UnitFacing(Zarn* pZarn);
  // Pushes the moves from the start node to the destination (the first
  // move ends on top).
  void BuildMovePath(int32_t iDestNode);
  // Logs the first shot's choice, its score part by part and whether its
  // path glides, beside the best good shot whose path glides (or, when
  // none does, the best glide node of the search).
  void LogFirstShotChoice(const AIShot& shot) const;
  float GetRemainingMoveTime(const char* pszLabel, float fMaxSecs) const;

  void SetInHotSeat(bool b) { m_InHotSeat = b; }
  void SetInTurn(bool b) { m_InTurn = b; }
  void ClearZarnSelectPending() { m_ZarnSelectPending = false; }

  // Pushes a command; a push past the stack's capacity is refused, and the
  // plan is then aborted and made again after the running command.
  bool PushCommand(int32_t iCommand, const char* pszLabel);
  const AICommandStack& GetStack() const { return m_Stack; }
  int32_t GetCurrentCommand() const { return m_CurrentCommand; }
  int32_t GetPreviousCommand() const { return m_PreviousCommand; }
  bool IsInHotSeat() const { return m_InHotSeat; }
  bool IsInTurn() const { return m_InTurn; }
  bool IsZarnSelectPending() const { return m_ZarnSelectPending; }
  float GetTurnElapsed() const { return m_TurnElapsed; }
  float GetMoveThinkingBudget() const { return m_MoveThinkingBudget; }
  float GetHotSeatDeadline() const { return m_HotSeatDeadline; }
  float GetEquipSwapDelay() const { return m_EquipSwapDelay; }
  float GetHotSeatTimeOut() const { return m_HotSeatTimeOut; }
  void SetFireDeadline(float f) { m_FireDeadline = f; }
  uint32_t GetPlansRedone() const { return m_PlansRedone; }
  // Shots whose fire command sequence was built this processor's life.
  uint32_t GetShotsTaken() const { return m_ShotsTaken; }
  // Paths of one or more moves towards a searched node that were played.
  uint32_t GetMovePathsBuilt() const { return m_MovePathsBuilt; }
  float GetShotTestDeadline() const { return m_ShotTestDeadline; }
  void SetShotTestDeadline(float f) { m_ShotTestDeadline = f; }
  void SetMoveThinkingBudget(float f) { m_MoveThinkingBudget = f; }
  float GetCommandTimer() const { return m_CommandTimer; }
  uint32_t GetStillCount() const { return m_StillCount; }
  bool IsShotCommitted() const { return m_ShotCommitted; }
  bool IsZarnSwitched() const { return m_ZarnSwitched; }
  bool IsGadgetCompleted() const { return m_GadgetCompleted; }
  RealtimeAIWatcher* GetWatcher() { return &m_Watcher; }

  AISimulationManager* GetSimulationManager() const { return m_pSimulationManager.Get(); }
  AIAStarMan& GetAStarMan() { return m_AStarMan; }
  AIRopeMan& GetRopeMan() { return m_RopeMan; }
  AIZarnMan* GetZarnMan() const { return m_pZarnMan; }
  // The shot planner, the equipment priority list and the node planner.
  AIShotMan* GetShotMan() const { return m_pShotMan; }
  AIEquipPriorityList* GetEquipPriorityList() const { return m_pEquipPriorityList; }
  AINodeMan* GetNodeMan() const { return m_pNodeMan; }

 private:
  // Reads the top and moves the simulation mode along with it.
  void SwitchCommand();
  // The current creature is out of play or dying.
  static bool IsCurrentZarnLost();
  void ReleaseInputs();
  // One pass of the command on top, by group (AIProcessorCommands.cpp).
  void RunThinkCommand();
  void RunActingCommand(int32_t iGroup);
  void RedoPlanAfterOverflow();
  // The creature's thinking indicators and the equipment it holds while
  // the plan is tested.
  void ShowThinking(int32_t iGroup);
  // Thinking (AIProcessorThink.cpp).
  bool RunSearch(float fMaxMoveSecs, bool bDeductElapsed);
  void TestEquip(int32_t iEquip);
  void ThinkPickEquip();
  void ThinkAssessSituation();
  void ThinkRetreat(bool bFull);
  void SetSimGadgetUpdates(bool bOn);
  bool IsFirstPass() const { return m_CurrentCommand != m_PreviousCommand; }
  // The turn clock: seconds left on the turn (0 without turn statistics).
  static float TurnClock();
  // Acting (AIProcessorCommands.cpp): pad, wait and move commands.
  void RunPadCommand();
  void RunWaitCommand();
  // Pops once the gadget's flag is set (clearing it when asked) or the
  // wait limit passes; the two traces take the seconds waited.
  void WaitOnGadget(bool& rFlag, bool bClear, const char* pszDone, const char* pszTimedOut);
  void RunMoveCommand();
  void MoveWalk();
  void MoveFly();
  // Holds the helicopter at its hover position (or its gun shot's launch
  // position), or lets it go and resumes its drive at the launch node.
  void MoveHoverMode(bool bStart);
  void PushJumpLike(int32_t iNode, bool bLeft, int32_t iTakeOff, int32_t iSteer, bool bGlide);
  bool Hesitate(bool bNoHesitationApplies);
  void SetInput(int32_t iInput, float fValue);
  void AfterMoveCommand(int32_t iNode);
  void Push(int32_t iCommand) { PushCommand(iCommand, "command"); }
  void PushWithNode(int32_t iCommand, int32_t iNode);
  // Shots (AIProcessorShot.cpp).
  void RunShotCommand();
  void TakeShot();
  void ShotAim();
  void ShotPowerUp();
  AIShot* SelectedShot() const;
  // Setting up the fuse helper for the shot's equipment.
  void ChooseFuse(int32_t iEquip, float fFuseTime);

  AICommandStack m_Stack;
  int32_t m_CurrentCommand = -1;
  int32_t m_PreviousCommand = -1;
  QebPtr<AISimulationManager> m_pSimulationManager;
  AIAStarMan m_AStarMan;
  AIRopeMan m_RopeMan;
  AIZarnMan* m_pZarnMan = nullptr;
  AIEquipPriorityList* m_pEquipPriorityList = nullptr;
  AINodeMan* m_pNodeMan = nullptr;
  AIShotMan* m_pShotMan = nullptr;
  QebPtr<FuseTimeHelper> m_pFuseTimeHelper;
  RealtimeAIWatcher m_Watcher{this};
  float m_TurnElapsed = 0.0f;
  float m_CommandTimer = 0.0f;
  float m_MoveThinkingBudget = 0.0f;
  float m_ShotTestDeadline = 0.0f;
  float m_PickEquipStartClock = -1.0f;
  float m_LastEquipSwapTime = -1.0f;
  int32_t m_CurrentMoveNode = -1;
  bool m_MoveAirborne = false;
  float m_FireDeadline = -1.0f;
  float m_SearchStartTime = 0.0f;
  uint32_t m_StillCount = 0;
  uint32_t m_MoveCount = 0;
  float m_LastAimAngle = 0.0f;
  float m_DigLastDistance = 0.0f;
  float m_DigLastDanger = 0.0f;
  uint8_t m_DigDangerCount = 0;
  uint8_t m_DigAwayCount = 0;
  bool m_InHotSeat = false;
  bool m_InTurn = false;
  bool m_ZarnSelectPending = false;
  bool m_SkipNextSearch = false;
  float m_EquipSwapDelay = 0.0f;
  float m_HotSeatTimeOut = 0.0f;
  float m_HotSeatDeadline = 0.0f;
  bool m_GadgetResponded = false;
  bool m_GadgetCompleted = false;
  bool m_ZarnSwitched = false;
  bool m_ShotCommitted = false;
  bool m_AdjustingAim = false;
  bool m_PressReady = false;
  bool m_NoHesitation = false;
  bool m_StackOverflowed = false;
  uint32_t m_PlansRedone = 0;
  uint32_t m_ShotsTaken = 0;
  uint32_t m_MovePathsBuilt = 0;
};

// The planning commands of a computer team's turn: node searches, the
// equipment to test and its shot tests, the choice of a shot, crate
// searches, creature switches and retreats. They run on the thinking path
// inside the simulation manager's main update and push the commands that
// carry the plan out.
#include "game/ai/AICommands.h"
#include "game/ai/AIDebug.h"
#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AIMan.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIProcessor.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "qeb/xbase/QebAssert.h"

namespace AIProcessorThinkLocal {

// Falls back to 0 without a task manager, so differences between two readings come out as 0 and no
// search time is seen to pass.
float LogicalTime() {
  const TaskMan* p = TaskMan::GetInstance();
  return p != nullptr ? p->GetLogicalTime() : 0.0f;
}

// True when the command must stop working for this tick.
bool TakeWorkUnit() {
  // A missing AI manager also counts as "stop", so the loops that poll this end at once instead of
  // running without a limit.
  AIMan* pAI = AIMan::GetInstance();
  return pAI == nullptr || pAI->TakeWorkUnit();
}

// The tilt of the vehicle the creature sits in (radians), 0 on foot: the
// angle its weapon launches at.
float VehicleAngle(Zarn* pZarn) {
  const BaseVehicle* pVehicle = pZarn != nullptr ? pZarn->GetVehicle() : nullptr;
  return pVehicle != nullptr ? pVehicle->GetTiltAngle() : 0.0f;
}

// Cycle presses that lead the selection from the current unit to the
// wanted one, stepping as the creature-select helper does; 0 when the
// wanted unit cannot be selected.
uint32_t CountCyclePresses(uint32_t uTeam, int32_t iCurrent, int32_t iBest) {
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  // Everything is checked before the first step, because 0 presses must be a harmless answer: the
  // caller then pushes no cycle commands at all.
  if (pTeams == nullptr || !MatchSpec::IsAlive() || iBest < 0 ||
      !pTeams->CanSelectUnit(uTeam, static_cast<uint32_t>(iBest)))
    return 0;
  const uint32_t n = MatchSpec::GetNumZarns(uTeam);
  uint32_t uPresses = 0;
  int32_t u = iCurrent;
  // The bound of n presses ends the walk even if the helper goes round without meeting the wanted
  // unit. If the helper steps 0, 2, 3, going from 0 to 3 costs 2 presses.
  while (u != iBest && uPresses < n) {
    const int32_t iNext = ZarnSelectHelper::NextSelectableUnit(uTeam, u);
    if (iNext == -1) break;
    u = iNext;
    ++uPresses;
  }
  // A walk that broke off or ran out of presses yields 0, not a partial count that would leave the
  // selection on a wrong unit.
  return u == iBest ? uPresses : 0;
}

}  // namespace AIProcessorThinkLocal

// Seconds left in the turn. The value falls as the turn runs, so time spent is an earlier reading
// minus a later one, and "below the deadline" means that time is short.
float AIProcessor::TurnClock() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr ? pStats->GetTurnTime() : 0.0f;
}

// Runs a node search over as many ticks as it needs. False means that the work units ran out: the
// command stays on the stack and continues next tick. True means that the search ended, or was
// aborted on start, and that the command is already popped, so callers may push follow-up commands
// only after true.
bool AIProcessor::RunSearch(float fMaxMoveSecs, bool bDeductElapsed) {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // While the player is in control, a spent movement budget or a clock below the shot deadline
  // cuts the search to no movement. Retreats are exempt, which is why their callers set kRetreat
  // before they call this.
  if (pStats != nullptr && pStats->IsPlayerInControl() && m_pShotMan->GetTurnState() != AIShotMan::kRetreat &&
      (m_MoveThinkingBudget < 1e-9f || m_ShotTestDeadline > TurnClock()))
    fMaxMoveSecs = 0.0f;
  if (IsFirstPass()) {
    m_SearchStartTime = AIProcessorThinkLocal::LogicalTime();
    float x = 0.0f, y = 0.0f;
    int32_t iEnterable = -1, iVehicle = -1;
    if (Zarn* pZarn = AIProcessor::CurrentZarn(); pZarn != nullptr) {
      const CollisionVec2 at = pZarn->GetUnitPosition();
      x = at.x;
      y = at.y;
      iVehicle = pZarn->GetVehicleIndex();
      // A vehicle to enter is looked up only for a creature on foot; one already in a vehicle
      // passes that vehicle instead.
      iEnterable = iVehicle == -1 ? pZarn->GetEnterableVehicleIndex(false) : -1;
    }
    if (m_pNodeMan->StartSearch(x, y, iEnterable, iVehicle,
                                AIProcessorThinkLocal::VehicleAngle(AIProcessor::CurrentZarn()), fMaxMoveSecs)) {
      m_Stack.Pop(1);
      AIDebug::Trace("[Search] Aborted on start! tMaxMoveSec was: %.3fsecs",
                     static_cast<double>(fMaxMoveSecs));
      return true;
    }
  }
  for (;;) {
    if (AIProcessorThinkLocal::TakeWorkUnit()) return false;
    float fLimit = fMaxMoveSecs;
    if (bDeductElapsed) {
      // The limit shrinks with the time since the first pass: with 5 s allowed and 2 s gone, the
      // update gets 3 s. It stops at 0 and never turns negative.
      fLimit = fMaxMoveSecs - (AIProcessorThinkLocal::LogicalTime() - m_SearchStartTime);
      if (fLimit < 0.0f) fLimit = 0.0f;
    }
    if (m_pNodeMan->UpdateSearch(fLimit)) {
      m_Stack.Pop(1);
      AIDebug::Trace("[Search] Search finished after %.3fsecs! tMaxMoveSecs was: %.3fsecs",
                     static_cast<double>(AIProcessorThinkLocal::LogicalTime() - m_SearchStartTime),
                     static_cast<double>(fMaxMoveSecs));
      return true;
    }
  }
}

// Tests one piece of equipment across ticks. The stack holds the equipment id with this command
// above it, and both must stay there until the test is over.
void AIProcessor::TestEquip(int32_t iEquip) {
  bool bOver = false;
  if (IsFirstPass()) bOver = m_pShotMan->StartEquipmentTest(iEquip);
  const float fClock = m_InTurn ? TurnClock() : 0.0f;
  // Worked out anew on each tick. The test is thorough while the clock has not fallen below the
  // deadline, or as long as no good shot exists. Outside the turn the clock counts as 0, so
  // normally only the second condition applies.
  const bool bThorough = fClock >= m_ShotTestDeadline || m_pShotMan->GetNumGoodShots() == 0;
  while (!bOver) {
    if (AIProcessorThinkLocal::TakeWorkUnit()) return;
    bOver = m_pShotMan->UpdateEquipmentTest(iEquip, bThorough);
  }
  // Removes the command and its equipment id together; popping one entry would leave the id to be
  // run as a command.
  m_Stack.Pop(2);
  if (m_pShotMan->GetTurnState() == AIShotMan::kNextShot && m_pShotMan->NoShotsFound()) {
    QebAssertFailed("AIProcessor", __LINE__, "whoops!");
    RedoPlan();
  }
}

// Works as a loop made of commands: it stays on the stack while it pushes one equipment test at a
// time, and runs again when that test has been popped. It pops itself only when testing should
// end.
void AIProcessor::ThinkPickEquip() {
  const float fClock = TurnClock();
  const float fMaxTesting = m_pShotMan->GetMaxShotTestingTimeSeconds();
  if (IsFirstPass()) {
    // -1 marks a testing phase that has not begun. The start clock is kept when the command comes
    // back after a test, so the time limit covers all tests together.
    if (m_PickEquipStartClock == -1.0f) m_PickEquipStartClock = fClock;
    // Keeps enough of the turn to walk the longest path and still fire: a longest move of 4 s
    // gives a deadline of 7.5 s left.
    m_ShotTestDeadline = m_pNodeMan->GetLongestMoveTime() + 3.5f;
    AIDebug::Trace(
        "[kAICommand_Think_PickEquip] MaxShotTestingTimeSeconds: %.3fsecs -- longest move time: %.3fsecs -- "
        "time "
        "left now: %.3fsecs -- DEADLINE: %.3fsecs left.",
        static_cast<double>(fMaxTesting), static_cast<double>(m_pNodeMan->GetLongestMoveTime()),
        static_cast<double>(fClock), static_cast<double>(m_ShotTestDeadline));
  }
  bool bFinish = false;
  if (m_InTurn) {
    // Past the deadline one good shot is enough; with none, testing goes on until the limit below
    // or the end of the list.
    if (m_ShotTestDeadline > fClock && m_pShotMan->GetNumGoodShots() > 0) bFinish = true;
    // The clock falls, so start minus now is the time used: 40 s at the start and 28 s now make 12
    // s, which ends a 10 s allowance.
    if (m_PickEquipStartClock - fClock > fMaxTesting) bFinish = true;
  }
  if (!bFinish && m_pShotMan->HaveEnoughGoodShots()) bFinish = true;
  if (!bFinish) {
    int32_t iEquip = EquipEnum::kEquip_Nothing;
    // The result is inverted: false means that an equipment was picked, true that the list has run
    // out.
    if (!m_pEquipPriorityList->PickNextEquip(iEquip)) {
      PushCommand(iEquip, "EquipID");
      PushCommand(kAICommand_Think_TestEquip, "kAICommand_Think_TestEquip");
      return;
    }
    if (m_TurnElapsed < 0.007f && m_pShotMan->GetNumGoodShots() == 0) {
      // Nothing to try before the turn has acted at all: the list is made
      // once more.
      m_pEquipPriorityList->BuildList();
      // Returns without popping, so the next run starts a new testing phase with the fresh list.
      m_PickEquipStartClock = -1.0f;
      return;
    }
  }
  m_Stack.Pop(1);
  m_PickEquipStartClock = -1.0f;
}

void AIProcessor::ThinkAssessSituation() {
  m_ShotCommitted = m_AdjustingAim = false;
  m_Stack.Pop(1);
  // One switch per plan is enough: once it is made, later assessments only pop themselves.
  if (m_ZarnSwitched) return;
  Zarn* pZarn = AIProcessor::CurrentZarn();
  if (pZarn == nullptr || pZarn->GetTeamIndex() < 0) return;
  const uint32_t uTeam = static_cast<uint32_t>(pZarn->GetTeamIndex());
  if (!MatchSpec::IsAlive() || !MatchSpec::GetTeamIsZarnSelectEnabled(uTeam)) return;
  // Run last: wait, press select, wait, release select, wait.
  Push(kAICommand_Wait_OneSecond);
  // The stack runs the last push first, so each sequence here is written backwards.
  Push(kAICommand_Pad_ReleaseZarnSelectSelect);
  Push(kAICommand_Wait_OneSecond);
  Push(kAICommand_Pad_PressZarnSelectSelect);
  Push(kAICommand_Wait_OneSecond);
  // If this fails, the five commands pushed above remain and still run; only the switch and its
  // waits are left out.
  if (!m_pShotMan->BuildTargets(pZarn)) return;
  m_ZarnSelectPending = true;
  const int32_t iBest = m_pNodeMan->ChooseSwitchMember(pZarn);
  const int32_t iCurrent = pZarn->GetIndexInTeam();
  if (iBest != iCurrent) {
    // Set even when no cycle presses result; it also keeps the creature-select equipment from
    // being tested later.
    m_ZarnSwitched = true;
    const uint32_t uPresses = AIProcessorThinkLocal::CountCyclePresses(uTeam, iCurrent, iBest);
    for (uint32_t i = 0; i < uPresses; ++i) {
      // Each round runs as press, wait, release. These rounds lie above the select press, so the
      // wanted unit is reached before it is confirmed.
      Push(kAICommand_Pad_ReleaseZarnSelectCycle);
      Push(kAICommand_Wait_OneSecond);
      Push(kAICommand_Pad_PressZarnSelectCycle);
    }
    Push(kAICommand_Wait_OneSecond);
  }
  // Runs near the start: the hotseat is cancelled first, then this wait holds back the presses
  // until the selection is ready.
  Push(kAICommand_Wait_ZarnSelectReady);
  Push(kAICommand_Pad_CancelHotseat);
}

void AIProcessor::SetSimGadgetUpdates(bool bOn) {
  if (m_pSimulationManager) m_pSimulationManager->EnableSimGadgets(bOn);
}

// Both forms may take several ticks. Gadget updates are switched off only around this call and are
// back on at the end, whether or not the search has finished.
void AIProcessor::ThinkRetreat(bool bFull) {
  m_pShotMan->SetTurnState(AIShotMan::kRetreat);
  SetSimGadgetUpdates(false);
  if (!bFull) {
    if (RunSearch(GetRemainingMoveTime("Quick Retreat", 2.0f), true)) {
      // Pushed first so that it runs last: the full retreat follows the quick walk, or follows
      // directly when no walk is needed.
      Push(kAICommand_Think_RetreatFull);
      m_pNodeMan->ScoreQuickRetreat();
      if (m_pNodeMan->GetExplosionRiskScore(0) < 0.0f || m_pNodeMan->GetGrenadeTrapRiskScore(0) < 0.0f) {
        Push(kAICommand_Move_RetreatWalk);
        Push(kAICommand_Wait_ZarnIdle);
      }
    }
  } else {
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    float fMax = (pStats != nullptr ? pStats->GetRetreatTime() : 0.0f) - 1.5f;
    // Retreat time less 1.5 s, held between 0 and 8.5: 6 s gives 4.5, 1 s gives 0 and 12 s gives
    // 8.5.
    fMax = fMax < 0.0f ? 0.0f : (fMax > 8.5f ? 8.5f : fMax);
    if (RunSearch(fMax, true)) {
      m_pNodeMan->ScoreFullRetreat();
      Push(kAICommand_Move_RetreatWalk);
      Push(kAICommand_Wait_ZarnIdle);
    }
  }
  SetSimGadgetUpdates(true);
}

// Runs the command on top of the stack. A case either pops itself and may push successors, or
// leaves itself in place to continue next tick.
void AIProcessor::RunThinkCommand() {
  switch (m_CurrentCommand) {
    case kAICommand_Think_Reset: {
      m_Stack.Pop(1);
      m_ShotCommitted = m_AdjustingAim = false;
      if (m_pShotMan->BuildTargets(AIProcessor::CurrentZarn())) {
        m_pShotMan->ResetShots();
        m_pEquipPriorityList->BuildList();
      } else {
        // No enemy left: the AI does nothing more this turn.
        m_Stack.Clear();
      }
      return;
    }
    case kAICommand_Think_Search:
      if (RunSearch(GetRemainingMoveTime("Full Search", -1.0f), true)) m_pNodeMan->ScoreNodes();
      return;
    case kAICommand_Think_NoSearch: {
      m_Stack.Pop(1);
      Zarn* pZarn = AIProcessor::CurrentZarn();
      const CollisionVec2 at = pZarn != nullptr ? pZarn->GetUnitPosition() : CollisionVec2{};
      const int32_t iVehicle = pZarn != nullptr ? pZarn->GetVehicleIndex() : -1;
      const int32_t iEnterable =
          pZarn != nullptr && iVehicle == -1 ? pZarn->GetEnterableVehicleIndex(false) : -1;
      // A move time of 0 and no update loop: the nodes are set up and scored within a single pass,
      // without taking work units.
      m_pNodeMan->StartSearch(at.x, at.y, iEnterable, iVehicle, AIProcessorThinkLocal::VehicleAngle(pZarn), 0.0f);
      m_pNodeMan->ScoreNodes();
      return;
    }
    case kAICommand_Think_PickEquip:
      ThinkPickEquip();
      return;
    case kAICommand_Think_TestSkipGo:
      m_Stack.Pop(1);
      if (m_pShotMan->GetNumGoodShots() == 0) {
        PushCommand(EquipEnum::kEquip_SkipGo, "EquipID");
        Push(kAICommand_Think_TestEquip);
      }
      return;
    case kAICommand_Think_TestZarnSelect: {
      m_Stack.Pop(1);
      const TeamLogic* pTeams = TeamLogic::GetInstance();
      const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
      if (!m_ZarnSwitched && pTeams != nullptr && pStats != nullptr &&
          pTeams->IsEquipAvailable(pStats->GetCurrentTeamIndex(), EquipEnum::kEquip_ZarnSelect)) {
        PushCommand(EquipEnum::kEquip_ZarnSelect, "EquipID");
        Push(kAICommand_Think_TestEquip);
      }
      return;
    }
    case kAICommand_Think_TestEquip:
      // The equipment id lies just below the command; a stack too short to hold one gives Nothing.
      TestEquip(m_Stack.Count() >= 2 ? m_Stack.Peek(-1) : EquipEnum::kEquip_Nothing);
      return;
    case kAICommand_Think_ForbidUtilities:
      m_Stack.Pop(1);
      m_pEquipPriorityList->ClearWeight(EquipEnum::kEquip_JetPack);
      m_pEquipPriorityList->ClearWeight(EquipEnum::kEquip_JetPackDropTank);
      m_pEquipPriorityList->ClearWeight(EquipEnum::kEquip_NinjaRope);
      return;
    case kAICommand_Think_FindBestShot:
    case kAICommand_Think_RedoFindBestShot: {
      const bool bRedo = m_CurrentCommand == kAICommand_Think_RedoFindBestShot;
      m_Stack.Pop(1);
      // Runs in reverse: Start, Reset, search, PickEquip, TestZarnSelect, TestSkipGo, ChooseShot.
      // SkipGo comes after the other tests because it is tried only if they found no good shot.
      Push(kAICommand_Think_ChooseShot);
      Push(kAICommand_Think_TestSkipGo);
      Push(kAICommand_Think_TestZarnSelect);
      Push(kAICommand_Think_PickEquip);
      if (bRedo)
        Push(kAICommand_Think_NoSearch);
      else if (!m_SkipNextSearch)
        Push(kAICommand_Think_Search);
      Push(kAICommand_Think_Reset);
      Push(kAICommand_Think_Start);
      // The skip request serves one plan only; a redo neither uses nor clears it.
      if (!bRedo) m_SkipNextSearch = false;
      return;
    }
    case kAICommand_Think_FindNextShot: {
      // Added before the pushed search runs, since a spent budget would cut that search to no
      // movement.
      m_MoveThinkingBudget += m_pNodeMan->GetMoveThinkingSecsAfterFirstShot();
      m_Stack.Pop(1);
      // Read now, before the pushed Reset clears the shots; only this shot's equipment is tested
      // again.
      const AIShot* pShot = m_pShotMan->GetSelectedShot();
      Push(kAICommand_Think_ChooseShot);
      PushCommand(pShot != nullptr ? pShot->EquipID : EquipEnum::kEquip_Nothing, "EquipID");
      Push(kAICommand_Think_TestEquip);
      Push(kAICommand_Think_Search);
      Push(kAICommand_Think_Reset);
      Push(kAICommand_Think_Start);
      return;
    }
    case kAICommand_Think_CrateSearch:
      if (RunSearch(GetRemainingMoveTime("Crate Search", 15.0f), true)) {
        m_pNodeMan->ScoreCrateWalk();
        Push(kAICommand_Move_CrateWalk);
        Push(kAICommand_Pad_CancelHotseat);
      }
      return;
    case kAICommand_Think_ReachedCrate:
      m_MoveThinkingBudget += m_pNodeMan->GetMoveThinkingSecsAfterCrate();
      m_Stack.Pop(1);
      return;
    case kAICommand_Think_AssessSituation:
      ThinkAssessSituation();
      return;
    case kAICommand_Think_Start:
      m_Stack.Pop(1);
      m_ShotCommitted = m_AdjustingAim = false;
      return;
    case kAICommand_Think_RetreatQuick:
      ThinkRetreat(false);
      return;
    case kAICommand_Think_RetreatFull:
      ThinkRetreat(true);
      return;
    case kAICommand_Think_Dynamite:
      m_pShotMan->SetTurnState(AIShotMan::kRetreat);
      // The 5 s limit is not reduced by elapsed time. Scoring is left to a command of its own, so
      // the result is not needed here.
      RunSearch(5.0f, false);
      return;
    case kAICommand_Think_ScoreDynamiteWalk:
      m_Stack.Pop(1);
      m_pNodeMan->ScoreFullRetreat();
      return;
    case kAICommand_Think_ChooseShot:
      m_pShotMan->ChooseShot(false);
      m_Stack.Pop(1);
      return;
    default:
      // A value of the group without a command: nothing to do, and never a
      // plan that stops on it.
      m_Stack.Pop(1);
      return;
  }
}

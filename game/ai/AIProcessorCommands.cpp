// The commands with which the AI acts on the world, one per turn-logic
// tick: pad commands press and release the channels of the "AI" input
// source, wait commands hold the plan until the creature, its gadget or
// the turn reach a state, and move commands turn a path of movement nodes
// into presses and waits, watch each move, and plan again when a move
// fails. The shot commands are in AIProcessorShot.cpp.
#include <cmath>

#include "game/ai/AICommands.h"
#include "game/ai/AIDebug.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIProcessor.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AIZarnMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnTracker.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/VehicleKinds.h"
#include "qeb/xbase/QebAssert.h"

namespace AIProcessorCommandsLocal {

// Reads as 0 without a task manager. AfterMoveCommand adds a shot's fSlamHitTime to this clock to
// get m_FireDeadline, so that deadline is an absolute logical time and not a duration.
float LogicalTime() {
  const TaskMan* p = TaskMan::GetInstance();
  return p != nullptr ? p->GetLogicalTime() : 0.0f;
}

// Without turn statistics the remaining time reads as 0, which is below kHesitateTurnTime, so
// Hesitate then lets a press through at once.
float TurnTimeRemaining() {
  const BaseTurnStats* p = BaseTurnStats::GetInstance();
  return p != nullptr ? p->GetTurnTimeRemaining() : 0.0f;
}

// Accepts null, so callers can pass the creature's vehicle without testing for one. MoveWalk uses
// it to reject a cruise outside a mobile vehicle, MoveFly to decide whether a drive is resumed.
bool IsMobile(BaseVehicle* pVehicle) {
  return pVehicle != nullptr && pVehicle->GetClass()->IsKindOf(&MobileVehicle::c_class);
}

// Kinds whose walk, jump or glide goes left.
bool IsLeftKind(int32_t iKind) { return AINodeMan::DirectionOfKind(iKind) == 0; }

// The synthetic steering of a flight segment by the node's kind (cruises
// 12 and 13, flights 16 to 23).
int32_t DirectionOfKind(int32_t iKind) {
  // Indexed by kind minus 12: kind 16 gives entry 4, FlyStart, and kind 23 gives entry 11,
  // FlyLand. Kinds 14 and 15 sit inside the range but steer nowhere, so their entries are None and
  // must stay to keep the later ones aligned.
  static const int32_t kByKind[12] = {
      AIZarnMan::kDirection_CruiseLeft, AIZarnMan::kDirection_CruiseRight, AIZarnMan::kDirection_None,
      AIZarnMan::kDirection_None,       AIZarnMan::kDirection_FlyStart,    AIZarnMan::kDirection_FlyUp,
      AIZarnMan::kDirection_FlyUpBack,  AIZarnMan::kDirection_FlyUpOn,     AIZarnMan::kDirection_FlyBack,
      AIZarnMan::kDirection_FlyOn,      AIZarnMan::kDirection_FlyDown,     AIZarnMan::kDirection_FlyLand};
  return iKind >= 12 && iKind <= 23 ? kByKind[iKind - 12] : AIZarnMan::kDirection_None;
}

// The helicopter the creature sits in, or null.
HelicopterVehicle* HelicopterOf(Zarn* pZarn) {
  BaseVehicle* pVehicle = pZarn != nullptr ? pZarn->GetVehicle() : nullptr;
  return pVehicle != nullptr && pVehicle->GetClass()->IsKindOf(&HelicopterVehicle::c_class)
             ? static_cast<HelicopterVehicle*>(pVehicle)
             : nullptr;
}

// A vehicle's airborne test as the glide wait asks it: a mech while its
// glide lasts, any other vehicle while it is off the ground.
bool IsVehicleGliding(BaseVehicle* pVehicle) {
  // A creature without a vehicle does not count as gliding here, which ends the hold in the glide
  // wait.
  if (pVehicle == nullptr) return false;
  if (pVehicle->GetClass()->IsKindOf(&MechVehicle::c_class)) return static_cast<MechVehicle*>(pVehicle)->IsGliding();
  return !pVehicle->IsLanded();
}

}  // namespace AIProcessorCommandsLocal

// The value is dropped when there is no m_pZarnMan, so callers need no test of their own.
void AIProcessor::SetInput(int32_t iInput, float fValue) {
  if (m_pZarnMan != nullptr) m_pZarnMan->SetInputValue(iInput, fValue);
}

// The node goes in first, so the command ends on top with its node right below it at Peek(-1). A
// handler that finishes such a command must pop two entries, or the node number would be run as a
// command.
void AIProcessor::PushWithNode(int32_t iCommand, int32_t iNode) {
  PushCommand(iNode, "NodeID");
  PushCommand(iCommand, "command");
}

// Returns true while the caller has to hold back. The caller then returns without popping, so the
// same command runs again next tick. With a committed shot and 8 s left on the turn the timer
// climbs from 0 to 0.5 s, about 30 ticks, before the answer turns false; with 4 s left it is false
// on the first call.
bool AIProcessor::Hesitate(bool bAim) {
  const bool bHesitate = m_ShotCommitted &&
                         AIProcessorCommandsLocal::TurnTimeRemaining() > kHesitateTurnTime &&
                         !(bAim && m_NoHesitation);
  // m_CommandTimer is shared with the wait commands, so what an earlier command left in it has to
  // be cleared before it is compared with kHesitation.
  if (IsFirstPass()) {
    m_CommandTimer = 0.0f;
    m_PressReady = false;
  }
  if (bHesitate && m_CommandTimer < kHesitation) {
    m_CommandTimer += kTick;
    return true;
  }
  // A timer of exactly 1.0 marks that the hesitation is over. It lies above kHesitation, so later
  // passes of the same command neither wait again nor set m_PressReady again. An aiming caller
  // also uses up m_NoHesitation here, which therefore spares it one hesitation; the pad commands
  // pass false and leave that flag alone.
  if (m_CommandTimer != 1.0f) {
    m_CommandTimer = 1.0f;
    m_PressReady = true;
    if (bAim) m_NoHesitation = false;
  }
  return false;
}

void AIProcessor::RunActingCommand(int32_t iGroup) {
  switch (iGroup) {
    case kAIGroup_Wait:
      RunWaitCommand();
      return;
    case kAIGroup_Pad:
      RunPadCommand();
      return;
    case kAIGroup_Move: {
      // Commands up to Move_Fly, and CheckResult, carry a node below them. For the other move
      // commands the entry below belongs to the rest of the plan and must not be taken for a node.
      const bool bHasNode = m_Stack.Count() >= 2 && (m_CurrentCommand <= kAICommand_Move_Fly ||
                                                     m_CurrentCommand == kAICommand_Move_CheckResult);
      // Read before the command runs, because RunMoveCommand may pop the node, push a new sequence
      // over it or replace the whole plan.
      const int32_t iNode = bHasNode ? m_Stack.Peek(-1) : -1;
      RunMoveCommand();
      AfterMoveCommand(iNode);
      return;
    }
    case kAIGroup_Shot:
      RunShotCommand();
      return;
    default:
      // A command of another group is dropped so that it cannot block the plan from the top of the
      // stack.
      m_Stack.Pop(1);
      return;
  }
}

// ---- pad commands ----

void AIProcessor::RunPadCommand() {
  // Describes a pad command that does no more than set one input channel to one value. Press and
  // release are separate commands, so they fall on different ticks.
  struct Press {
    int32_t iCommand;
    int32_t iInput;
    float fValue;
  };
  // Selecting a creature shares the fire channel and cycling through creatures shares the fuse
  // channel. Left, right, up, jump and backflip have no release entry: the wait commands that
  // follow them call ReleaseInputs, and a sequence that presses one of them needs such a wait
  // after it.
  static const Press kPresses[] = {
      {kAICommand_Pad_PressLeft, AIZarnMan::kInput_MoveLeft, 1.0f},
      {kAICommand_Pad_PressRight, AIZarnMan::kInput_MoveRight, 1.0f},
      {kAICommand_Pad_PressUp, AIZarnMan::kInput_MoveOrAimUp, 1.0f},
      {kAICommand_Pad_PressJumpBtn, AIZarnMan::kInput_JumpForward, 1.0f},
      {kAICommand_Pad_PressBackflipBtn, AIZarnMan::kInput_JumpUp, 1.0f},
      {kAICommand_Pad_PressTargetSelect, AIZarnMan::kInput_TargetSelect, 1.0f},
      {kAICommand_Pad_ReleaseTargetSelect, AIZarnMan::kInput_TargetSelect, 0.0f},
      {kAICommand_Pad_PressZarnSelectSelect, AIZarnMan::kInput_FireWeapon, 1.0f},
      {kAICommand_Pad_ReleaseZarnSelectSelect, AIZarnMan::kInput_FireWeapon, 0.0f},
      {kAICommand_Pad_ReleaseZarnSelectCycle, AIZarnMan::kInput_FuseNext, 0.0f},
      {kAICommand_Pad_PressFuseNext, AIZarnMan::kInput_FuseNext, 1.0f},
      {kAICommand_Pad_ReleaseFuseNext, AIZarnMan::kInput_FuseNext, 0.0f},
      {kAICommand_Pad_PressZarnEnterExitVehicle, AIZarnMan::kInput_ZarnEnterExitVehicle, 1.0f},
      {kAICommand_Pad_ReleaseZarnEnterExitVehicle, AIZarnMan::kInput_ZarnEnterExitVehicle, 0.0f},
  };
  // These four need more than a channel value: a hesitation, the gadget watcher, cleared
  // indicators or a request to the turn. The rest go through the table.
  switch (m_CurrentCommand) {
    case kAICommand_Pad_PressFireBtn:
      if (Hesitate(false)) return;
      // The watcher is attached before the press, so that reports from the gadget this press sets
      // off reach m_GadgetResponded and m_GadgetCompleted, which the later waits test.
      if (GadgetMan* pGadgets = GadgetMan::GetInstance(); pGadgets != nullptr)
        pGadgets->SetGadgetWatcher(&m_Watcher);
      SetInput(AIZarnMan::kInput_FireWeapon, 1.0f);
      m_Stack.Pop(1);
      return;
    case kAICommand_Pad_ReleaseFireBtn:
      if (Hesitate(false)) return;
      SetInput(AIZarnMan::kInput_FireWeapon, 0.0f);
      m_Stack.Pop(1);
      return;
    case kAICommand_Pad_PressZarnSelectCycle:
      SetInput(AIZarnMan::kInput_FuseNext, 1.0f);
      if (Zarn* pZarn = AIProcessor::CurrentZarn(); pZarn != nullptr) pZarn->ClearIndicatorFlags();
      m_Stack.Pop(1);
      return;
    case kAICommand_Pad_CancelHotseat:
      m_Stack.Pop(1);
      // The request is made only while the processor is in the hot seat; at other times the
      // command is just popped.
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr && m_InHotSeat)
        pStats->SetEndOfHotSeatRequested(true);
      return;
    default:
      break;
  }
  // A pad command without an entry sets nothing and is still popped below.
  for (const Press& p : kPresses)
    if (p.iCommand == m_CurrentCommand) SetInput(p.iInput, p.fValue);
  m_Stack.Pop(1);
}

// ---- wait commands ----

void AIProcessor::WaitOnGadget(bool& rFlag, bool bClear, const char* pszDone, const char* pszTimedOut) {
  // The flag is tested before time is added, so a report that came in before this wait began ends
  // it on the first pass with 0 s traced.
  if (rFlag) {
    AIDebug::Trace(pszDone, static_cast<double>(m_CommandTimer));
    if (bClear) rFlag = false;
    m_Stack.Pop(1);
    return;
  }
  m_CommandTimer += kTick;
  // After 15 s, about 900 ticks, the wait gives up and the plan goes on as if the gadget had
  // reported. The flag gets the same treatment as on success, so a wait that clears it leaves it
  // cleared either way.
  if (m_CommandTimer < kWaitLimit) return;
  AIDebug::Trace(pszTimedOut, static_cast<double>(m_CommandTimer));
  if (bClear) rFlag = false;
  m_Stack.Pop(1);
}

void AIProcessor::RunWaitCommand() {
  Zarn* pZarn = AIProcessor::CurrentZarn();
  // Runs before the switch, so each wait measures from its own first pass and not from the time
  // left by the command before it.
  if (IsFirstPass()) m_CommandTimer = 0.0f;
  auto release = [this] { ReleaseInputs(); };
  switch (m_CurrentCommand) {
    case kAICommand_Wait_ZarnIdle:
      if (IsFirstPass()) m_StillCount = m_MoveCount = 0;
      AINodeMan::UpdateStillCount(pZarn, m_StillCount, m_MoveCount, 0.0f);
      // Idle means more than kIdleTicks on the still counter that UpdateStillCount keeps. Without
      // a creature there is nothing to wait for, and the command is popped.
      if (m_StillCount > kIdleTicks || pZarn == nullptr) {
        m_Stack.Pop(1);
        return;
      }
      m_CommandTimer += kTick;
      // A creature that does not come to rest within the limit is treated as idle; the commands
      // below, such as CheckResult, then judge where it is.
      if (m_CommandTimer > kWaitLimit) m_Stack.Pop(1);
      return;
    case kAICommand_Wait_EquipDeployed:
      // The flag stays set until a turn start or a jet pack switched off.
      WaitOnGadget(
          m_GadgetCompleted, false, "[kAICommand_Wait_EquipDeployed] Gadget took %.3f second(s) to complete.",
          "[kAICommand_Wait_GadgetResponded] TIMED OUT waiting on gadget completion after %.3f seconds!");
      return;
    case kAICommand_Wait_DetonationTime: {
      const AIShot* pShot = m_pShotMan->GetSelectedShot();
      if (pShot == nullptr) {
        QebAssertFailed("AIProcessor", __LINE__, "pBestShot != 0");
        m_Stack.Pop(1);
        return;
      }
      // Ends two ticks before the shot's run time: with fRunTime at 3.0 s the command is popped
      // once the timer reaches about 2.97 s.
      if (m_CommandTimer >= pShot->fRunTime - 2.0f / 60.0f)
        m_Stack.Pop(1);
      else
        m_CommandTimer += kTick;
      return;
    }
    case kAICommand_Wait_OneSecond:
      if (m_CommandTimer >= 1.0f)
        m_Stack.Pop(1);
      else
        m_CommandTimer += kTick;
      return;
    // The delay is the tick this command takes up, so it can be popped straight away.
    case kAICommand_Wait_OneUpdate:
      m_Stack.Pop(1);
      return;
    case kAICommand_Wait_GadgetResponded:
      WaitOnGadget(
          m_GadgetResponded, true, "[kAICommand_Wait_GadgetResponded] Gadget took %.3f second(s) to respond.",
          "[kAICommand_Wait_GadgetResponded] TIMED OUT waiting on gadget response after %.3f seconds!");
      return;
    case kAICommand_Wait_AttachGadgetWatcher:
      if (GadgetMan* pGadgets = GadgetMan::GetInstance(); pGadgets != nullptr)
        pGadgets->SetGadgetWatcher(&m_Watcher);
      m_Stack.Pop(1);
      return;
    case kAICommand_Wait_ZarnLeftGround_ReleaseInputs:
      // The inputs are let go once the unit is airborne, so the take-off button does not stay
      // pressed through the flight. Steering for the flight must be pressed after this wait, or it
      // would be released here as well.
      if (pZarn == nullptr || !pZarn->IsUnitOnGround()) {
        release();
        m_Stack.Pop(1);
        return;
      }
      // A take-off that has not happened after one second makes the plan start over, since the
      // steering and landing commands below assume a flight. The landing wait differs: at its
      // limit it lets the plan continue.
      if (m_CommandTimer > 1.0f) {
        AIDebug::Print("Timeout while waiting for zarn/vehicle to get off the ground");
        RedoPlan();
        return;
      }
      m_CommandTimer += kTick;
      return;
    case kAICommand_Wait_ZarnLanded_ReleaseInputs:
      if (pZarn == nullptr || !pZarn->IsUnitJumping() || pZarn->IsUnitOnGround()) {
        release();
        m_Stack.Pop(1);
        return;
      }
      m_CommandTimer += kTick;
      if (m_CommandTimer > kWaitLimit) m_Stack.Pop(1);
      return;
    // Finds the top of the jump: the wait ends when the vertical speed is zero or downward. In a
    // vehicle the vehicle's velocity counts, not the occupant's. Without a creature the velocity
    // stays zero, so it ends at once.
    case kAICommand_Wait_NotMovingUp: {
      CollisionVec2 v{};
      if (pZarn != nullptr) {
        BaseVehicle* pVehicle = pZarn->GetVehicle();
        v = pVehicle != nullptr ? pVehicle->GetWorldVelocity() : pZarn->GetVelocity();
      }
      if (v.y <= 0.0f) {
        release();
        m_Stack.Pop(1);
        return;
      }
      m_CommandTimer += kTick;
      if (m_CommandTimer > kWaitLimit) m_Stack.Pop(1);
      return;
    }
    case kAICommand_Wait_GlideRelease: {
      const int32_t iNode = m_Stack.Count() >= 2 ? m_Stack.Peek(-1) : -1;
      const float t = m_pNodeMan->GetAirControlTime(iNode);
      // An air control time of -1 means that there is no glide to time for this node, so command
      // and node are dropped together.
      if (iNode == -1 || t == -1.0f) {
        m_Stack.Pop(2);
        return;
      }
      constexpr float kPressedBefore = 4.0f / 60.0f;
      // The timer starts at four ticks and not at zero, since the up press, the steering press and
      // the one-update wait have already run on ticks of their own. For a planned time of 1.0 s
      // this command therefore holds for about 56 ticks.
      if (IsFirstPass()) m_CommandTimer = kPressedBefore;
      if (m_CommandTimer < t) {
        BaseVehicle* pVehicle = pZarn != nullptr ? pZarn->GetVehicle() : nullptr;
        // Holding ends in three ways: the planned time is reached, the vehicle stops gliding, or
        // kWaitLimit passes. All of them fall through to the release below without a new plan; the
        // CheckResult pushed with the glide decides later whether the landing was close enough.
        if (AIProcessorCommandsLocal::IsVehicleGliding(pVehicle)) {
          if (m_CommandTimer <= kWaitLimit) {
            m_CommandTimer += kTick;
            return;
          }
        } else {
          AIDebug::Print("[kAICommand_Wait_GlideRelease] Stopped gliding unexpectedly!");
        }
      }
      // The time counted from the first pass is the time the vehicle glided.
      BaseVehicle* pGlider = pZarn != nullptr ? pZarn->GetVehicle() : nullptr;
      const CollisionVec2 at = pGlider != nullptr ? pGlider->GetPosition()
                               : pZarn != nullptr ? pZarn->GetPosition()
                                                  : CollisionVec2{0.0f, 0.0f};
      MatchFlowLog("AIProcessor: computer creature glided %.2f s of the planned %.2f s towards node %d, letting go at "
                   "(%.0f, %.0f)",
                   m_CommandTimer - kPressedBefore, t, iNode, at.x, at.y);
      release();
      m_Stack.Pop(2);
      return;
    }
    case kAICommand_Wait_FacingRight:
    case kAICommand_Wait_FacingLeft: {
      const int32_t iWant = m_CurrentCommand == kAICommand_Wait_FacingRight ? 1 : 0;
      // Facing the right way is not enough: the creature must also be walking or ready for input,
      // so that the take-off which follows finds it able to act. The release stops the turning
      // press from walking it on.
      if (pZarn != nullptr && AIProcessor::UnitFacing(pZarn) == iWant &&
          (pZarn->IsWalking() || pZarn->IsReadyForInput())) {
        release();
        m_Stack.Pop(1);
        return;
      }
      // Unlike the idle and landing waits this one replans at its limit, because a take-off in the
      // wrong direction would miss the planned node.
      if (m_CommandTimer > kWaitLimit) {
        RedoPlan();
        return;
      }
      m_CommandTimer += kTick;
      return;
    }
    // This wait and Wait_InTurn have no time limit. They hold the plan until the flag changes,
    // which ClearZarnSelectPending or SetInTurn can do from outside.
    case kAICommand_Wait_ZarnSelectReady:
      if (!m_ZarnSelectPending) m_Stack.Pop(1);
      return;
    case kAICommand_Wait_InTurn:
      if (m_InTurn) m_Stack.Pop(1);
      return;
    default:
      m_Stack.Pop(1);
      return;
  }
}

// ---- move commands ----

void AIProcessor::AfterMoveCommand(int32_t iNode) {
  if (iNode == -1) return;
  // Set after the command has run, so on the next tick MoveWalk can compare its node with the
  // previous one. Two walks in a row have the same command number and IsFirstPass does not tell
  // them apart; the changed node does.
  m_CurrentMoveNode = iNode;
  const AIShot* pShot = m_pShotMan->GetSelectedShot();
  // The fire deadline matters only for the first shot, on the move to that shot's launch node, and
  // when the shot has a slam time; -1 means it has none.
  if (pShot == nullptr || m_pShotMan->GetTurnState() != AIShotMan::kFirstShot ||
      pShot->uLaunchStartNode != iNode || pShot->fSlamHitTime == -1.0f)
    return;
  // Set once, on the first tick of that move, and kept on later ticks. If the move begins at
  // logical time 100 and fSlamHitTime is 2.5, the deadline stays 102.5 however long the move
  // lasts.
  if (m_FireDeadline == -1.0f) m_FireDeadline = AIProcessorCommandsLocal::LogicalTime() + pShot->fSlamHitTime;
}

// Runs once per tick for a walk or cruise: it holds the direction input, checks the unit against
// the target node, and pops command and node on arrival. Returning without a pop means the move
// continues next tick.
void AIProcessor::MoveWalk() {
  Zarn* pZarn = AIProcessor::CurrentZarn();
  const int32_t n = m_Stack.Count() >= 2 ? m_Stack.Peek(-1) : -1;
  const AINode* pNode = m_pNodeMan->GetNode(n);
  if (pZarn == nullptr || pNode == nullptr) {
    m_Stack.Pop(m_Stack.Count() >= 2 ? 2 : 1);
    RedoPlan();
    return;
  }
  const int32_t p = pNode->m_Parent;
  const bool bLeft = AIProcessorCommandsLocal::IsLeftKind(pNode->m_Kind);
  const float nx = pNode->m_X, ny = pNode->m_Y, r = pNode->m_Radius;
  const bool bCruise =
      m_CurrentCommand == kAICommand_Move_CruiseLeft || m_CurrentCommand == kAICommand_Move_CruiseRight;
  BaseVehicle* pVehicle = pZarn->GetVehicle();
  const CollisionVec2 at = pZarn->GetUnitPosition();
  // A new node resets the counters even when the command number is unchanged; otherwise a path of
  // several short walks would add up to one step limit and count as stuck.
  if (IsFirstPass() || n != m_CurrentMoveNode) {
    m_StillCount = m_MoveCount = 0;
    m_MoveAirborne = false;
  }
  if (bCruise && !AIProcessorCommandsLocal::IsMobile(pVehicle)) {
    AIDebug::Print("AI RedoPlan [Cruise]: unexpectedly ended up not in a mobile vehicle!");
    RedoPlan();
    return;
  }
  // The stack reads command, node, next command, next node from the top down, hence the offsets -2
  // and -3. Only a following move with the same command counts; -1 means the unit has to come to a
  // stop at this node.
  const int32_t iNext = m_Stack.Count() > 3 && m_Stack.Peek(-2) == m_CurrentCommand ? m_Stack.Peek(-3) : -1;
  // Stuck and overshoot tests are left out for a node without a parent and while a gadget has
  // control of the creature.
  if (m_pNodeMan->GetNode(p) != nullptr && !pZarn->IsInGadgetControl()) {
    const uint32_t uLimit = pVehicle != nullptr ? AINodeMan::kCruiseStepLimit : AINodeMan::kWalkStepLimit;
    if (m_MoveCount > uLimit) {
      AIDebug::Trace("AI RedoPlan [Walk]: got stuck (%d updates)", static_cast<int>(m_MoveCount));
      RedoPlan();
      return;
    }
    // Going left, the move has failed once the unit is more than a radius beyond the node. With
    // the node at x 500 and a radius of 20 that is below 480; going right it is above 520.
    if (bLeft && at.x < nx - r) {
      AIDebug::Trace("AI RedoPlan [Walk]: overshot target (at %.0f < node-radius (%.0f-%.0f), %d updates)",
                     static_cast<double>(at.x), static_cast<double>(nx), static_cast<double>(r),
                     static_cast<int>(m_MoveCount));
      RedoPlan();
      return;
    }
    if (!bLeft && at.x > nx + r) {
      AIDebug::Trace("AI RedoPlan [Walk]: overshot target (at %.0f > node+radius (%.0f+%.0f), %d updates)",
                     static_cast<double>(at.x), static_cast<double>(nx), static_cast<double>(r),
                     static_cast<int>(m_MoveCount));
      RedoPlan();
      return;
    }
  }
  const bool bArrived = m_pNodeMan->IsAtNode(n, at.x, at.y, pZarn->GetVehicleIndex(), pNode->m_Kind);
  // On the first airborne tick the counters start again, so the steps walked so far do not count
  // against the fall. m_MoveAirborne then stays set until the next node or command, even after
  // landing, and keeps the direction released.
  if (!pZarn->IsUnitOnGround() && !m_MoveAirborne) {
    m_StillCount = m_MoveCount = 0;
    m_MoveAirborne = true;
  }
  // A cruise does not stop at its node. Otherwise the unit stops in a vehicle, at the last of a
  // run of equal walks, or after it has left the ground; on foot with an equal walk ahead it
  // passes through.
  const bool bStop = !bCruise && (pVehicle != nullptr || iNext == -1 || m_MoveAirborne);
  const int32_t iInput = bLeft ? AIZarnMan::kInput_MoveLeft : AIZarnMan::kInput_MoveRight;
  SetInput(iInput, m_MoveAirborne || (bArrived && bStop) ? 0.0f : 1.0f);
  if (m_pZarnMan != nullptr) m_pZarnMan->PushInput();
  // A cruise waits for the vehicle to settle, a stop needs more than 10 still updates, and a walk
  // that passes through needs only to have arrived.
  const bool bSettled =
      bCruise ? (pVehicle != nullptr && pVehicle->IsSettled()) : (bStop ? m_StillCount > 10 : true);
  if (!bArrived || !bSettled) return;
  m_Stack.Pop(2);
  m_StillCount = m_MoveCount = 0;
  // A walk that passes through keeps its direction pressed and is not placed on the node, so the
  // next walk carries on without a halt.
  if (!bStop) return;
  // Placing the unit on the node is only for small differences. Beyond two radii on either axis
  // the unit is somewhere else, and moving it there would be a visible jump, so the plan is made
  // again.
  if (std::fabs(at.x - nx) > 2.0f * r || std::fabs(at.y - ny) > 2.0f * r) {
    RedoPlan();
    return;
  }
  // The next move starts exactly at the node's position, so small errors do not add up along the
  // path.
  pZarn->SetPositionXY(nx, ny);
}

// Replaces a jump, flip or glide by presses and waits. A left jump by a creature facing right runs
// as: idle, press left, wait for facing left, idle, take-off, wait for leaving the ground,
// steering if given, wait for landing, idle, CheckResult. The caller must have popped its own
// command and node first, or they would run again after this sequence.
void AIProcessor::PushJumpLike(int32_t iNode, bool bLeft, int32_t iTakeOff, int32_t iSteer, bool bGlide) {
  Zarn* pZarn = AIProcessor::CurrentZarn();
  // UnitFacing gives 2 without a creature, which matches neither side, so the turning commands are
  // pushed in that case.
  const bool bFacing = AIProcessor::UnitFacing(pZarn) == (bLeft ? 0 : 1);
  // Pushed last first: they run from the facing correction to the check.
  PushWithNode(kAICommand_Move_CheckResult, iNode);
  Push(kAICommand_Wait_ZarnIdle);
  Push(kAICommand_Wait_ZarnLanded_ReleaseInputs);
  // The glide presses come after NotMovingUp because that wait releases the inputs when it ends.
  // The one-update wait leaves a tick between the presses and the first glide test, which would
  // otherwise see a vehicle that has not begun to glide and let go.
  if (bGlide) {
    PushWithNode(kAICommand_Wait_GlideRelease, iNode);
    Push(kAICommand_Wait_OneUpdate);
    Push(bLeft ? kAICommand_Pad_PressLeft : kAICommand_Pad_PressRight);
    Push(kAICommand_Pad_PressUp);
    Push(kAICommand_Wait_NotMovingUp);
  } else if (iSteer != -1) {
    Push(iSteer);
  }
  Push(kAICommand_Wait_ZarnLeftGround_ReleaseInputs);
  Push(iTakeOff);
  Push(kAICommand_Wait_ZarnIdle);
  if (!bFacing) {
    Push(bLeft ? kAICommand_Wait_FacingLeft : kAICommand_Wait_FacingRight);
    Push(bLeft ? kAICommand_Pad_PressLeft : kAICommand_Pad_PressRight);
  }
  Push(kAICommand_Wait_ZarnIdle);
}

// Plays one flight segment per node. While a segment lasts it only steers; when it is done, the
// unit takes the node's exact position and velocity, so the next segment starts from the planned
// state.
void AIProcessor::MoveFly() {
  Zarn* pZarn = AIProcessor::CurrentZarn();
  const int32_t n = m_Stack.Count() >= 2 ? m_Stack.Peek(-1) : -1;
  const AINode* pNode = m_pNodeMan->GetNode(n);
  if (pZarn == nullptr || pNode == nullptr) {
    m_Stack.Pop(m_Stack.Count() >= 2 ? 2 : 1);
    RedoPlan();
    return;
  }
  if (IsFirstPass()) m_StillCount = m_MoveCount = 0;
  const int32_t iKind = pNode->m_Kind;
  const bool bLanding = iKind == AINodeMan::kKind_FlyLand;
  const bool bOnGround = pZarn->IsUnitAtRest();
  const CollisionVec2 at = pZarn->GetUnitPosition();
  bool bDone = false;
  // Being at rest is allowed only before take-off and at the landing node. At a landing node it
  // completes the segment; on other segments the flight has ended too soon and a new plan is
  // needed.
  if (iKind != AINodeMan::kKind_FlyStart && bOnGround) {
    if (!bLanding) {
      AIDebug::Print("[kAICommand_Move_Fly] Landed unexpectedly during move! Rethinking...");
      RedoPlan();
      return;
    }
    bDone = true;
  } else if (bLanding) {
    bDone = bOnGround;
  } else {
    // A segment in the air is done as soon as the unit is flying and no longer at the parent node.
    // Its distance from its own node is not tested, because it is placed there below.
    bDone = !m_pNodeMan->IsAtNode(pNode->m_Parent, at.x, at.y, pZarn->GetVehicleIndex(), iKind) &&
            pZarn->IsUnitFlying();
  }
  // Tested before completion, so a segment that took more than 400 counted updates is replanned
  // even if it has just finished.
  if (m_MoveCount > 400) {
    AIDebug::Print("[kAICommand_Move_Fly] TIMED OUT while waiting to complete move! Rethinking...");
    RedoPlan();
    return;
  }
  if (bDone) {
    SetInput(AIZarnMan::kInput_MoveRight, 0.0f);
    SetInput(AIZarnMan::kInput_MoveLeft, 0.0f);
    // The next segment is usually another Move_Fly, for which IsFirstPass is false, so the
    // counters have to be cleared here to give it a full time limit.
    m_StillCount = m_MoveCount = 0;
    if (bLanding &&
        (std::fabs(at.x - pNode->m_X) > 2.0f * 30.0f || std::fabs(at.y - pNode->m_Y) > 2.0f * 30.0f)) {
      AIDebug::Print("[kAICommand_Move_Fly] WARNING: landed nowhere near target node! Re-thinking plan.");
      RedoPlan();
      return;
    }
    BaseVehicle* pVehicle = pZarn->GetVehicle();
    if (pVehicle != nullptr) {
      // The vehicle carries its occupant: it is placed, and a driven one
      // resumes its drive for the new segment.
      const bool bResume = AIProcessorCommandsLocal::IsMobile(pVehicle) && !bLanding;
      pVehicle->PlaceAt({pNode->m_X, pNode->m_Y}, {pNode->m_VelocityX, pNode->m_VelocityY},
                        bResume ? iKind : AINodeMan::kKind_None, BaseVehicle::kFacing_None);
    } else {
      pZarn->SetPositionXY(pNode->m_X, pNode->m_Y);
      pZarn->SetWorldVelocity({pNode->m_VelocityX, pNode->m_VelocityY});
    }
    m_Stack.Pop(2);
    // When another flight segment follows, control falls through and steers for it in this same
    // tick, leaving no tick without direction between segments.
    if (m_Stack.IsEmpty() || m_Stack.Peek(0) != kAICommand_Move_Fly) return;
  }
  // After the pop above this is the next segment's node; without a pop it is still the current
  // one.
  const int32_t iTop = m_Stack.Count() >= 2 ? m_Stack.Peek(-1) : n;
  if (m_pZarnMan != nullptr)
    m_pZarnMan->PressDirection(AIProcessorCommandsLocal::DirectionOfKind(m_pNodeMan->GetKind(iTop)));
}

void AIProcessor::MoveHoverMode(bool bStart) {
  // Popped first because this command acts once, even when the creature sits in no helicopter.
  m_Stack.Pop(1);
  HelicopterVehicle* pHeli = AIProcessorCommandsLocal::HelicopterOf(AIProcessor::CurrentZarn());
  if (pHeli == nullptr) return;
  const AIShot* pShot = m_pShotMan->GetSelectedShot();
  // Set only for the first shot and only when it uses the helicopter gun. In other cases hovering
  // holds the current position, and ending it just cancels the hold.
  const AINode* pLaunch =
      m_pShotMan->GetTurnState() == AIShotMan::kFirstShot && pShot != nullptr &&
              pShot->EquipID == EquipEnum::kEquip_HelicopterGun
          ? m_pNodeMan->GetNode(pShot->uLaunchStartNode)
          : nullptr;
  if (bStart) {
    // Hold where it hovers, or, for its gun's shot, the launch position.
    pHeli->StartFlyTo(pLaunch != nullptr ? CollisionVec2{pLaunch->m_X, pLaunch->m_Y} : pHeli->GetPosition());
    return;
  }
  pHeli->CancelFlyTo();
  if (pLaunch == nullptr) return;
  // The hover has stopped the helicopter, so its position, velocity and kind of drive are restored
  // from the launch node; the rest of the path was planned from that state.
  pHeli->PlaceAt({pLaunch->m_X, pLaunch->m_Y}, {pLaunch->m_VelocityX, pLaunch->m_VelocityY}, pLaunch->m_Kind,
                 BaseVehicle::kFacing_None);
  if (m_pZarnMan != nullptr)
    m_pZarnMan->PressDirection(AIProcessorCommandsLocal::DirectionOfKind(pLaunch->m_Kind));
}

void AIProcessor::RunMoveCommand() {
  Zarn* pZarn = AIProcessor::CurrentZarn();
  // Counted before the command runs, so the handlers see this tick included. They reset both
  // counters themselves when a new move begins.
  AINodeMan::UpdateStillCount(pZarn, m_StillCount, m_MoveCount, 0.0f);
  if (const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
      pStats != nullptr && pStats->IsInHotSeatTime())
    QebAssertFailed("AIProcessor", __LINE__, "BaseTurnStats::GetInstance()->IsInHotSeatTime() == false");
  // For commands that carry no node this is just the entry below them, so only the cases that
  // expect a node may use it.
  const int32_t iNode = m_Stack.Count() >= 2 ? m_Stack.Peek(-1) : -1;
  switch (m_CurrentCommand) {
    case kAICommand_Move_WalkLeft:
    case kAICommand_Move_WalkRight:
    case kAICommand_Move_CruiseLeft:
    case kAICommand_Move_CruiseRight:
      MoveWalk();
      return;
    case kAICommand_Move_JumpLeft:
    case kAICommand_Move_JumpLeft_MinTouch:
    case kAICommand_Move_JumpLeft_MaxTouch:
    case kAICommand_Move_JumpRight:
    case kAICommand_Move_JumpRight_MinTouch:
    case kAICommand_Move_JumpRight_MaxTouch: {
      const int32_t c = m_CurrentCommand;
      // Relies on the order of the enum: the three left jumps must stay numbered before the three
      // right ones.
      const bool bLeft = c <= kAICommand_Move_JumpLeft_MaxTouch;
      int32_t iSteer = -1;
      // MinTouch steers against the jump and MaxTouch with it, so a left MinTouch and a right
      // MaxTouch both press right. A plain jump leaves iSteer at -1 and gets no steering.
      if (c == kAICommand_Move_JumpLeft_MinTouch || c == kAICommand_Move_JumpRight_MaxTouch)
        iSteer = kAICommand_Pad_PressRight;
      if (c == kAICommand_Move_JumpLeft_MaxTouch || c == kAICommand_Move_JumpRight_MinTouch)
        iSteer = kAICommand_Pad_PressLeft;
      m_Stack.Pop(2);
      PushJumpLike(iNode, bLeft, kAICommand_Pad_PressJumpBtn, iSteer, false);
      return;
    }
    case kAICommand_Move_GlideFwdLeft:
    case kAICommand_Move_GlideUpLeft:
    case kAICommand_Move_GlideFwdRight:
    case kAICommand_Move_GlideUpRight: {
      const int32_t c = m_CurrentCommand;
      const bool bUp = c == kAICommand_Move_GlideUpLeft || c == kAICommand_Move_GlideUpRight;
      m_Stack.Pop(2);
      if (const AINode* pNode = m_pNodeMan->GetNode(iNode); pNode != nullptr)
        MatchFlowLog("AIProcessor: computer creature takes off on a glide to node %d at (%.0f, %.0f)%s",
                     iNode, pNode->m_X, pNode->m_Y,
                     pZarn != nullptr && pZarn->GetVehicle() != nullptr ? " in its vehicle" : "");
      // The left glides must stay numbered before the right ones for this comparison. An upward
      // glide takes off with the backflip button, a forward one with the jump button.
      PushJumpLike(iNode, c <= kAICommand_Move_GlideUpLeft,
                   bUp ? kAICommand_Pad_PressBackflipBtn : kAICommand_Pad_PressJumpBtn, -1, true);
      return;
    }
    case kAICommand_Move_FlipLeft:
    case kAICommand_Move_FlipRight: {
      const bool bLeft = m_CurrentCommand == kAICommand_Move_FlipLeft;
      const bool bVehicle = pZarn != nullptr && pZarn->GetVehicle() != nullptr;
      m_Stack.Pop(2);
      // On foot a flip goes backwards: the creature faces away; a vehicle
      // faces the way it flips and is steered there in the air.
      const bool bFaceLeft = bVehicle ? bLeft : !bLeft;
      const int32_t iSteer = bVehicle ? (bLeft ? kAICommand_Pad_PressLeft : kAICommand_Pad_PressRight) : -1;
      PushJumpLike(iNode, bFaceLeft, kAICommand_Pad_PressBackflipBtn, iSteer, false);
      return;
    }
    case kAICommand_Move_EnterVehicle:
    case kAICommand_Move_ExitVehicle: {
      const bool bEnter = m_CurrentCommand == kAICommand_Move_EnterVehicle;
      m_Stack.Pop(2);
      const bool bHasVehicle = m_pNodeMan->GetVehicle(iNode) != -1;
      // The node describes the state after the move: entering must lead to a node with a vehicle,
      // leaving to one without. On a mismatch the command is already popped and no button is
      // pressed.
      if (bEnter != bHasVehicle) {
        QebAssertFailed(
            "AIProcessor", __LINE__,
            bEnter ? "EnterVehicle command to invalid node!!" : "ExitVehicle command to invalid node!!");
        return;
      }
      // Runs as press, one second, release and CheckResult; leaving a vehicle adds one update and
      // a wait for idle before the check, so the creature is tested after it has come to rest on
      // foot.
      PushWithNode(kAICommand_Move_CheckResult, iNode);
      if (!bEnter) {
        Push(kAICommand_Wait_ZarnIdle);
        Push(kAICommand_Wait_OneUpdate);
      }
      Push(kAICommand_Pad_ReleaseZarnEnterExitVehicle);
      Push(kAICommand_Wait_OneSecond);
      Push(kAICommand_Pad_PressZarnEnterExitVehicle);
      return;
    }
    case kAICommand_Move_CheckResult: {
      if (pZarn == nullptr) {
        m_Stack.Pop(2);
        return;
      }
      // On foot the check is put off, without a pop, until the creature is ready and no gadget
      // controls it. In a vehicle it is made at once.
      if (pZarn->GetVehicle() == nullptr && (!pZarn->IsReadyForInput() || pZarn->IsInGadgetControl())) return;
      m_Stack.Pop(2);
      const AINode* pNode = m_pNodeMan->GetNode(iNode);
      if (pNode == nullptr) {
        RedoPlan();
        return;
      }
      // Compares the vehicle the creature is in with the one the node expects, so it catches a
      // failed entry or exit and also a vehicle lost during a jump.
      if (pNode->m_VehicleIndex != pZarn->GetVehicleIndex()) {
        AIDebug::Trace(
            "OOPS - tried to enter/exit a vehicle (ID %d --> %d) but failed! (did we lose control?)",
            pZarn->GetVehicleIndex(), pNode->m_VehicleIndex);
        RedoPlan();
        return;
      }
      const CollisionVec2 at = pZarn->GetUnitPosition();
      // Both axes may be off by two radii: with a radius of 20 a unit 40 away still counts as
      // there and is then placed on the node, while one 41 away leads to a new plan.
      const bool bReached = std::fabs(at.x - pNode->m_X) <= 2.0f * pNode->m_Radius &&
                            std::fabs(at.y - pNode->m_Y) <= 2.0f * pNode->m_Radius;
      if (m_pNodeMan->IsGlideNode(iNode))
        MatchFlowLog("AIProcessor: computer creature came down from its glide at (%.0f, %.0f)%s node %d at (%.0f, %.0f)",
                     at.x, at.y, bReached ? ", at" : ", away from", iNode, pNode->m_X, pNode->m_Y);
      if (!bReached) {
        RedoPlan();
        return;
      }
      pZarn->SetPositionXY(pNode->m_X, pNode->m_Y);
      return;
    }
    case kAICommand_Move_Fly:
      MoveFly();
      return;
    case kAICommand_Move_StartHoverMode:
    case kAICommand_Move_StopHoverMode:
      MoveHoverMode(m_CurrentCommand == kAICommand_Move_StartHoverMode);
      return;
    case kAICommand_Move_JetPack:
      if (IsFirstPass()) m_StillCount = m_MoveCount = 0;
      // Ends when the path is used up, or when the creature has been still for more than 10
      // updates and is no longer following it.
      if (m_AStarMan.GetPath().IsEmpty() || m_StillCount > 10) m_Stack.Pop(1);
      return;
    case kAICommand_Move_Rope:
      // The commands are laid out once, on the first pass; after that this command only waits for
      // the rope manager to finish.
      if (IsFirstPass()) m_RopeMan.LayOutCommands();
      if (m_RopeMan.IsDone()) m_Stack.Pop(1);
      return;
    case kAICommand_Move_ShotWalk: {
      m_Stack.Pop(1);
      const AIShot* pShot = SelectedShot();
      if (pShot == nullptr) {
        // After the first shot a missing shot just ends this step, so the rest of the plan still
        // runs. For the first shot there is nothing to carry out, and the plan is made again.
        if (m_pShotMan->GetTurnState() == AIShotMan::kNextShot ||
            m_pShotMan->GetTurnState() == AIShotMan::kFinalShot) {
          AIDebug::Print("[kAICommand_Move_ShotWalk] Skipping because we couldn't find a good second shot.");
          return;
        }
        RedoPlan();
        return;
      }
      // The path goes to the landing node if the shot has one, passing the launch node on the way,
      // and otherwise ends at the launch node.
      const int32_t iDest = pShot->iLandingNode != -1 ? pShot->iLandingNode : pShot->uLaunchStartNode;
      if (iDest < 0 || static_cast<uint32_t>(iDest) >= m_pNodeMan->GetNumNodes()) {
        RedoPlan();
        return;
      }
      if (m_pShotMan->GetTurnState() == AIShotMan::kFirstShot) LogFirstShotChoice(*pShot);
      // Node 0 is the start, so there is no path to walk.
      if (iDest == 0) return;
      BuildMovePath(iDest);
      // Pushed after the path and therefore run before it: the equipment is selected before the
      // first move begins.
      Push(kAICommand_Shot_SelectEquip);
      return;
    }
    case kAICommand_Move_RetreatWalk: {
      m_Stack.Pop(1);
      const int32_t iDest = m_pNodeMan->ChooseDestinationNode();
      if (iDest == 0)
        AIDebug::Print("kAICommand_Move_RetreatWalk NOT MOVING!");
      else
        BuildMovePath(iDest);
      return;
    }
    case kAICommand_Move_CrateWalk: {
      m_Stack.Pop(1);
      const int32_t iDest = m_pNodeMan->ChooseDestinationNode();
      if (iDest == 0) {
        m_SkipNextSearch = true;
        return;
      }
      // Pushed before the path, so it runs once the last move towards the crate is over.
      Push(kAICommand_Think_ReachedCrate);
      BuildMovePath(iDest);
      return;
    }
    case kAICommand_Move_Dig: {
      const AIShot* pShot = SelectedShot();
      if (pShot == nullptr || pZarn == nullptr) {
        m_Stack.Pop(1);
        return;
      }
      const ZarnTracker* pTracker = ZarnMan::GetInstance() != nullptr ? ZarnMan::GetInstance()->GetTracker() : nullptr;
      const CollisionVec2 at = pTracker != nullptr && pZarn->GetZarnIndex() >= 0
                                   ? pTracker->GetZarnPosition(static_cast<uint32_t>(pZarn->GetZarnIndex()))
                                   : pZarn->GetPosition();
      const float dx = at.x - pShot->fTargetPos[0], dy = at.y - pShot->fTargetPos[1];
      const float d = std::sqrt(dx * dx + dy * dy);
      bool bStop = false;
      // A last distance of 0 means that there is no earlier tick to compare with. The counter
      // grows only while each tick is farther from the target than the one before and falls back
      // to 0 otherwise; the seventh such tick in a row stops the dig.
      if (m_DigLastDistance > 0.0f)
        m_DigAwayCount = d > m_DigLastDistance ? static_cast<uint8_t>(m_DigAwayCount + 1) : 0;
      if (m_DigAwayCount > 6) bStop = true;
      m_DigLastDistance = d;
      const AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
      const float fDanger = pMap != nullptr ? static_cast<float>(pMap->GetScoreAt(at.x, at.y, 9)) : 0.0f;
      // Counts ticks whose previous danger was above 50; unlike the distance counter it is not
      // reset when the danger falls.
      if (m_DigLastDanger > 50.0f) ++m_DigDangerCount;
      // Stops when the creature has been through danger and is coming out of it: after at least
      // three counted ticks, a drop from 80 to 55 is 25 and ends the dig, a drop to 65 does not.
      // The comparison needs the old value, so m_DigLastDanger is updated only afterwards.
      if (m_DigDangerCount > 2 && m_DigLastDanger - fDanger > 20.0f) bStop = true;
      m_DigLastDanger = fDanger;
      if (bStop) {
        // Fire pressed and released stops the torch.
        m_Stack.Pop(1);
        Push(kAICommand_Pad_ReleaseFireBtn);
        Push(kAICommand_Pad_PressFireBtn);
      }
      return;
    }
    case kAICommand_Move_SelectParachute:
    case kAICommand_Move_SelectJetpack: {
      m_Stack.Pop(1);
      const int32_t iEquip = m_CurrentCommand == kAICommand_Move_SelectParachute ? EquipEnum::kEquip_Parachute
                                                                                 : EquipEnum::kEquip_JetPack;
      if (const TeamLogic* pTeams = TeamLogic::GetInstance(); pTeams != nullptr && pZarn != nullptr)
        (void)pTeams->IsEquipAvailable(static_cast<uint32_t>(pZarn->GetTeamIndex()), iEquip);
      if (pZarn != nullptr) pZarn->RequestCurrentEquip(iEquip, false);
      return;
    }
    case kAICommand_Move_DeactivateJetPack:
      m_Stack.Pop(1);
      if (pZarn == nullptr || !pZarn->IsJetPackActive()) return;
      // Cleared before the wait is pushed, because Wait_EquipDeployed leaves the flag set; an old
      // report would otherwise end the wait at once.
      m_GadgetCompleted = false;
      Push(kAICommand_Wait_EquipDeployed);
      Push(kAICommand_Wait_OneUpdate);
      // A boosting jet pack first gets a fire press and release with an update between them. They
      // are pushed last and so run before the wait for completion.
      if (pZarn->IsJetpackBoosting()) {
        Push(kAICommand_Pad_ReleaseFireBtn);
        Push(kAICommand_Wait_OneUpdate);
        Push(kAICommand_Pad_PressFireBtn);
      }
      return;
    default:
      m_Stack.Pop(1);
      return;
  }
}

// Only writes to the log and changes nothing in the plan. It describes the chosen shot, and when
// that shot's path has no glide it adds the best alternative with one for comparison.
void AIProcessor::LogFirstShotChoice(const AIShot& shot) const {
  const AINodeMan& nodes = *m_pNodeMan;
  // A log line holds 255 characters: the node terms go on a line of their
  // own.
  char szTerms[200];
  const auto describe = [&](const char* pszWhat, const AIShot& s) {
    // Decides what the %d after the kind means: the glide node if the path has one, otherwise the
    // vehicle index at the launch node.
    const int32_t iGlide = nodes.FindGlideOnPath(s.uLaunchStartNode);
    const AIShotScore& p = s.Score;
    MatchFlowLog(
        "AIProcessor: %s %s shot from node %d (kind %d%s%d) scores %.1f: damage %.1f (kills %.1f, from a vehicle "
        "%.1f), weapon %.1f, blasted %.1f, node %.1f",
        pszWhat, EquipEnum::GetEquipName(s.EquipID), s.uLaunchStartNode, nodes.GetKind(s.uLaunchStartNode),
        iGlide != -1 ? ", over the glide to node " : ", vehicle ",
        iGlide != -1 ? iGlide : nodes.GetVehicle(s.uLaunchStartNode), static_cast<double>(s.fScore),
        static_cast<double>(p.TotalDamageScore), static_cast<double>(p.ZarnDiedScore),
        static_cast<double>(p.UsedCloseVehicleBonus), static_cast<double>(p.TotalWeaponScore),
        static_cast<double>(p.TotalBlastedScore), static_cast<double>(p.TotalNodeScore));
    AINodeMan::FormatScoreDetails(s.NodeScoreDetails, szTerms, sizeof(szTerms));
    if (szTerms[0] != '\0') MatchFlowLog("AIProcessor:   its node terms: %s", szTerms);
  };
  describe("the chosen", shot);
  if (nodes.FindGlideOnPath(shot.uLaunchStartNode) != -1) return;
  const AIShot* pBest = nullptr;
  for (uint32_t i = 0; i < m_pShotMan->GetNumGoodShots(); ++i) {
    const AIShot& g = m_pShotMan->GetGoodShots()[i];
    // Entries without equipment are skipped, as are shots whose path has no glide. Among equal
    // scores the first one stays.
    if (g.EquipID == EquipEnum::kEquip_Nothing || nodes.FindGlideOnPath(g.uLaunchStartNode) == -1) continue;
    if (pBest == nullptr || g.fScore > pBest->fScore) pBest = &g;
  }
  if (pBest != nullptr) {
    describe("the best good", *pBest);
    return;
  }
  // No good shot glides: the best the search's own scoring gives a glide.
  int32_t iBest = -1;
  // This compares the nodes' own total scores, not shot scores, so the figure logged here is not
  // on the same footing as the shot scores above.
  for (uint32_t i = 0; i < nodes.GetNumNodes(); ++i) {
    const AINode* p = nodes.GetNode(static_cast<int32_t>(i));
    if (nodes.IsGlideNode(static_cast<int32_t>(i)) &&
        (iBest == -1 || p->m_TotalScore > nodes.GetNode(iBest)->m_TotalScore))
      iBest = static_cast<int32_t>(i);
  }
  if (iBest == -1) {
    MatchFlowLog("AIProcessor: none of %u good shots glides, and the search made no glide node",
                 m_pShotMan->GetNumGoodShots());
    return;
  }
  const AINode& g = *nodes.GetNode(iBest);
  AINodeMan::FormatScoreDetails(g.m_Details.m_Slots, szTerms, sizeof(szTerms));
  MatchFlowLog(
      "AIProcessor: none of %u good shots glides; of %u glide nodes the best is node %d at (%.0f, %.0f), kind %d, "
      "vehicle %d, scoring %.1f",
      m_pShotMan->GetNumGoodShots(), nodes.CountGlideNodes(), iBest, g.m_X, g.m_Y, g.m_Kind, g.m_VehicleIndex,
      static_cast<double>(g.m_TotalScore));
  if (szTerms[0] != '\0') MatchFlowLog("AIProcessor:   its node terms: %s", szTerms);
}

// Follows the parents from the destination back to the start. A node stands for the move that
// reached it from its parent, so pushing in this order leaves the first move on top. What is
// pushed before a node's move runs after it, and what is pushed later runs before it.
void AIProcessor::BuildMovePath(int32_t iDestNode) {
  if (Zarn* pZarn = AIProcessor::CurrentZarn(); pZarn != nullptr) pZarn->ClearIndicatorFlags();
  const AIShot* pShot = m_pShotMan->GetSelectedShot();
  const bool bHeliShot = pShot != nullptr && pShot->EquipID == EquipEnum::kEquip_HelicopterGun;
  Zarn* pZarn = AIProcessor::CurrentZarn();
  const bool bOnFoot = pZarn == nullptr || pZarn->GetVehicle() == nullptr;
  static const int32_t kMoveOfKind[16] = {
      kAICommand_Move_WalkLeft,           kAICommand_Move_WalkRight,
      kAICommand_Move_JumpLeft,           kAICommand_Move_JumpRight,
      kAICommand_Move_JumpLeft_MinTouch,  kAICommand_Move_JumpLeft_MaxTouch,
      kAICommand_Move_JumpRight_MinTouch, kAICommand_Move_JumpRight_MaxTouch,
      kAICommand_Move_FlipLeft,           kAICommand_Move_FlipRight,
      kAICommand_Move_EnterVehicle,       kAICommand_Move_ExitVehicle,
      kAICommand_Move_CruiseLeft,         kAICommand_Move_CruiseRight,
      kAICommand_Move_GlideFwdLeft,       kAICommand_Move_GlideFwdRight};
  // Bounds the walk, so that parent links forming a loop could not keep it going forever.
  uint32_t uGuard = 0;
  for (int32_t n = iDestNode; n != -1 && uGuard < AINodeMan::kMaxNodes;
       n = m_pNodeMan->GetParent(n), ++uGuard) {
    const AINode* pNode = m_pNodeMan->GetNode(n);
    if (pNode == nullptr) break;
    // Pushed before the launch node's own move, so it runs on arrival there: hover, about three
    // seconds of waiting, select the equipment, press and release fire, wait for completion, then
    // resume the drive. Moves from the launch node to the landing node are already lower on the
    // stack and follow afterwards.
    if (bHeliShot && n == pShot->uLaunchStartNode) {
      Push(kAICommand_Move_StopHoverMode);
      Push(kAICommand_Wait_EquipDeployed);
      Push(kAICommand_Pad_ReleaseFireBtn);
      Push(kAICommand_Pad_PressFireBtn);
      Push(kAICommand_Shot_SelectEquip);
      Push(kAICommand_Wait_OneSecond);
      Push(kAICommand_Wait_OneUpdate);
      Push(kAICommand_Wait_OneSecond);
      Push(kAICommand_Wait_OneUpdate);
      Push(kAICommand_Wait_OneSecond);
      Push(kAICommand_Move_StartHoverMode);
    }
    const int32_t iKind = pNode->m_Kind;
    // Kinds 0 to 15 map straight to a move command, kinds 16 to 23 are flight segments, and a kind
    // outside both ranges adds no move.
    if (iKind >= 0 && iKind < 16) {
      int32_t iCommand = kMoveOfKind[iKind];
      // A flip with air control time is really an upward glide: kind 8 with 0.8 s becomes
      // GlideUpLeft, while with 0 s it stays FlipLeft. Kind 9 works the same way to the right.
      if (iKind == 8 && pNode->m_AirControlTime > 1e-9f) iCommand = kAICommand_Move_GlideUpLeft;
      if (iKind == 9 && pNode->m_AirControlTime > 1e-9f) iCommand = kAICommand_Move_GlideUpRight;
      PushWithNode(iCommand, n);
    } else if (iKind >= 16 && iKind <= 23) {
      // On foot the flight is by jet pack. Pushed ahead of the landing segment, this runs after it
      // and switches the pack off on the ground.
      if (iKind == 23 && bOnFoot) Push(kAICommand_Move_DeactivateJetPack);
      PushWithNode(kAICommand_Move_Fly, n);
      // Pushed after the first flight segment and so run before it: select the jet pack, press
      // fire, release fire, then fly.
      if (iKind == 16 && bOnFoot) {
        Push(kAICommand_Pad_ReleaseFireBtn);
        Push(kAICommand_Pad_PressFireBtn);
        Push(kAICommand_Move_SelectJetpack);
      }
    }
    // Ends on top of this node's move, so the parachute is selected just before the move that
    // needs it.
    if (pNode->m_ParachuteOpened != 0) Push(kAICommand_Move_SelectParachute);
  }
  m_StillCount = m_MoveCount = 0;
  // A destination of 0 is the start itself and does not count as a path played.
  if (iDestNode > 0 && m_pNodeMan->GetNode(iDestNode) != nullptr) {
    ++m_MovePathsBuilt;
    MatchFlowLog("AIProcessor: computer creature moves to node %d of %u (%u moves)", iDestNode,
                 m_pNodeMan->GetNumNodes(), uGuard);
    if (m_pNodeMan->GetNumSentryRefusals() != 0)
      MatchFlowLog("AIProcessor: the search kept off %u places a sentry gun would fire at",
                   m_pNodeMan->GetNumSentryRefusals());
  }
}

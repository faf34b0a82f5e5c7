/*
 * Plays an AI turn as a stack of commands, where the top one runs next. StartTurn fills the stack,
 * Update runs the thinking commands, and RealtimeUpdate runs the acting ones and watches the
 * deadlines. Both updates go through SwitchCommand, which starts and ends simulation modes as the
 * kind of command changes. A plan that fails or overflows the stack is dropped by Abort and built
 * anew by RedoPlan according to the shot manager's turn state. Both updates give up the plan as
 * soon as the turn's creature is lost.
 */
#include "game/ai/AIProcessor.h"

#include "game/ai/AICommands.h"
#include "game/ai/AIDebug.h"
#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AIMan.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AIZarnMan.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnState.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/HelicopterVehicle.h"
#include "qeb/xbase/QebAssert.h"

namespace AIProcessorLocal {

constexpr float kDefaultEquipSwapDelay = 0.5f;
constexpr float kDefaultHotSeatTimeOut = 2.0f;

// A game option the processor cannot do without: its value, or a default
// that is named in the log.
float ReadOption(const char* pszKey, float fDefault) {
  float f = fDefault;
  if (GameOptions::GetFloat(pszKey, f) != S_OK) {
    // Set again so that the result does not depend on what a failed read left in the variable.
    f = fDefault;
    MatchFlowLog("AIProcessor: game option \"%s\" is missing; using %.2f s", pszKey,
                 static_cast<double>(fDefault));
  }
  return f;
}

float LogicalTime() {
  const TaskMan* p = TaskMan::GetInstance();
  return p != nullptr ? p->GetLogicalTime() : 0.0f;
}

}  // namespace AIProcessorLocal

// 0.6 seconds in ticks of a sixtieth of a second, about 36; the cast cuts off a fraction instead
// of rounding.
const uint32_t AIProcessor::kIdleTicks = static_cast<uint32_t>(0.6f / (1.0f / 60.0f));

AIProcessor::AIProcessor() {
  m_pSimulationManager = new AISimulationManager;
  m_pSimulationManager->Initialize();
  m_pZarnMan = new AIZarnMan;
  m_pZarnMan->Initialize();
  // The shot planner takes its job count from the simulations, so it comes
  // after them.
  m_pEquipPriorityList = new AIEquipPriorityList;
  m_pNodeMan = new AINodeMan;
  m_pShotMan = new AIShotMan;
  m_pShotMan->SetNodeMan(m_pNodeMan);
  m_EquipSwapDelay =
      AIProcessorLocal::ReadOption("AIEquipSwapDelay", AIProcessorLocal::kDefaultEquipSwapDelay);
  m_HotSeatTimeOut =
      AIProcessorLocal::ReadOption("AIHotSeatTimeOut", AIProcessorLocal::kDefaultHotSeatTimeOut);
  // The processor's own fuse helper chooses fuses away from the game's
  // input: it counts as simulation 0.
  m_pFuseTimeHelper = new FuseTimeHelper;
  m_pFuseTimeHelper->SetSimulationID(0);
}

AIProcessor::~AIProcessor() {
  // No gadget keeps reporting to a processor that is gone.
  if (GadgetMan* pGadgets = GadgetMan::GetInstance(); pGadgets != nullptr)
    for (int32_t k = 0; k < GadgetMan::kGadget_Max; ++k)
      if (BaseGadget* pGadget = pGadgets->GetGadget(k);
          pGadget != nullptr && pGadget->GetWatcher() == &m_Watcher)
        pGadget->SetWatcher(nullptr);
  m_pFuseTimeHelper = nullptr;
  // The shot manager goes before the node manager it was handed, the reverse of the order in which
  // they were made.
  delete m_pShotMan;
  m_pShotMan = nullptr;
  delete m_pNodeMan;
  m_pNodeMan = nullptr;
  delete m_pEquipPriorityList;
  m_pEquipPriorityList = nullptr;
  delete m_pZarnMan;
  m_pZarnMan = nullptr;
  // The simulations were made first and leave last; they are told of their removal here instead of
  // being deleted like the managers above.
  if (m_pSimulationManager) m_pSimulationManager->OnRemoved();
}

// Only thinking commands have a mode. For the rest kInvalid makes SwitchCommand end the running
// mode without starting another.
AISimMode AIProcessor::GetSimMode(int32_t iCommand) {
  if (AICommandGroupOf(iCommand) != kAIGroup_Think) return AISimMode::kInvalid;
  switch (iCommand) {
    case kAICommand_Think_Search:
    case kAICommand_Think_NoSearch:
    case kAICommand_Think_CrateSearch:
    case kAICommand_Think_ReachedCrate:
    case kAICommand_Think_AssessSituation:
    case kAICommand_Think_RetreatQuick:
    case kAICommand_Think_RetreatFull:
    case kAICommand_Think_Dynamite:
    case kAICommand_Think_ScoreDynamiteWalk:
      return AISimMode::kTraversal;
    case kAICommand_Think_TestSkipGo:
    case kAICommand_Think_TestZarnSelect:
    case kAICommand_Think_TestEquip:
    case kAICommand_Think_ChooseShot:
      return AISimMode::kShot;
    default:
      return AISimMode::kLegacy;
  }
}

// Seconds left for moving, kept between 0 and 15 with 1.5 seconds of the turn held back. In a 45
// second turn, 20 seconds in leaves 23.5, cut to 15, and 35 seconds in leaves 8.5. A limit of 5
// would lower either to 5, while -1 means the caller sets no limit. Without a live match the
// answer is 0.
float AIProcessor::GetRemainingMoveTime(const char*, float fMaxSecs) const {
  const float fTurn = MatchSpec::IsAlive() ? static_cast<float>(MatchSpec::GetTurnTimeSecs()) : 0.0f;
  float f = fTurn - m_TurnElapsed - 1.5f;
  if (f < 0.0f) f = 0.0f;
  if (f > 15.0f) f = 15.0f;
  if (fMaxSecs != -1.0f && fMaxSecs < f) f = fMaxSecs;
  return f;
}

bool AIProcessor::PushCommand(int32_t iCommand, const char* pszLabel) {
  if (m_Stack.Push(iCommand, pszLabel)) return true;
  // The overflow is only noted here, because the caller may be a command still at work on the
  // stack. RedoPlanAfterOverflow acts on it once that command has returned.
  m_StackOverflowed = true;
  return false;
}

void AIProcessor::RedoPlanAfterOverflow() {
  if (!m_StackOverflowed) return;
  // Lowered before the new plan is pushed, so that an overflow during RedoPlan is noted afresh and
  // not wiped out.
  m_StackOverflowed = false;
  AIDebug::Print("AIProcessor: the plan overflowed its command stack");
  RedoPlan();
}

Zarn* AIProcessor::CurrentZarn() {
  // The turn's creature: the turn statistics name it from the hot seat on,
  // before the creature manager makes it current.
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr) return nullptr;
  if (const BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) {
    const uint32_t uIndex = pStats->GetCurrentZarnIndex();
    // The unsigned comparison also turns away a negative index, which would wrap to a huge value;
    // the creature manager's current creature is then used.
    if (uIndex < static_cast<uint32_t>(pZarns->GetNumZarns()))
      return pZarns->GetZarnEntity(static_cast<int32_t>(uIndex));
  }
  return pZarns->GetCurrentZarnEntity(-1);
}

// Answers 0 for left and 1 for right on foot, the vehicle's own facing value when in one, and 2
// when there is no creature.
int32_t AIProcessor::UnitFacing(Zarn* pZarn) {
  if (pZarn == nullptr) return 2;
  if (BaseVehicle* pVehicle = pZarn->GetVehicle(); pVehicle != nullptr) return pVehicle->GetFacingDir();
  // The creature keeps its facing as -1 (left) or 1 (right).
  return pZarn->GetFacing() > 0 ? 1 : 0;
}

bool AIProcessor::IsCurrentZarnLost() {
  // A turn whose creature is not chosen (yet) has no creature to lose.
  Zarn* pZarn = CurrentZarn();
  if (pZarn == nullptr) return false;
  const int32_t iState = pZarn->GetState();
  // The two dying states count as lost even while the creature is not yet reported out of play.
  return pZarn->IsOutOfPlay() || iState == ZarnState_LandDieing || iState == ZarnState_LandDieingTeleport;
}

void AIProcessor::ReleaseInputs() {
  if (m_pZarnMan == nullptr) return;
  m_pZarnMan->ReleaseAllInputs();
  m_pZarnMan->PushInput();
}

// Compares the command now on top with the last one run, which the updates record after running
// it. Going from a crate search to choosing a shot ends the traversal mode and starts the shot
// mode; going from one traversal command to another keeps the mode running. Abort leaves
// m_PreviousCommand as it is, so the next plan's first command is still compared with the one that
// ran before.
void AIProcessor::SwitchCommand() {
  m_CurrentCommand = m_Stack.IsEmpty() ? -1 : m_Stack.Peek(0);
  if (m_CurrentCommand == m_PreviousCommand) return;
  const AISimMode oldMode = m_PreviousCommand < 0 ? AISimMode::kInvalid : GetSimMode(m_PreviousCommand);
  const AISimMode newMode = m_CurrentCommand < 0 ? AISimMode::kInvalid : GetSimMode(m_CurrentCommand);
  if (oldMode == newMode || !m_pSimulationManager) return;
  if (oldMode != AISimMode::kInvalid) m_pSimulationManager->EndSimMode(false);
  if (newMode != AISimMode::kInvalid) m_pSimulationManager->SetSimMode(newMode);
}

float AIProcessor::Update() {
  if (m_Stack.IsEmpty()) return kTick;
  if (IsCurrentZarnLost()) {
    Abort();
    return kTick;
  }
  AIMan* pAI = AIMan::GetInstance();
  // Runs thinking commands one after another until the AI manager's work unit check says stop or
  // the stack is empty. The top is read again on each pass, since the command just run may have
  // pushed or popped others.
  for (;;) {
    SwitchCommand();
    const int32_t iGroup = AICommandGroupOf(m_CurrentCommand);
    if (iGroup == kAIGroup_Think) {
      m_pSimulationManager->BeginMainUpdate();
      RunThinkCommand();
      m_pSimulationManager->EndMainUpdate();
    } else if (iGroup == kAIGroup_Debug) {
      // The shot-analysis view is not part of this game: the command ends.
      m_Stack.Pop(1);
    } else {
      // An acting command waits for RealtimeUpdate. This return also skips the budget step below,
      // so such an update costs no move thinking time.
      return kTick;
    }
    m_PreviousCommand = m_CurrentCommand;
    RedoPlanAfterOverflow();
    if ((pAI != nullptr && pAI->TakeWorkUnit()) || m_Stack.IsEmpty()) break;
  }
  // One tick is taken per update, however many commands the loop ran, and the budget stops at
  // zero.
  m_MoveThinkingBudget = m_MoveThinkingBudget - kTick < 0.0f ? 0.0f : m_MoveThinkingBudget - kTick;
  return kTick;
}

void AIProcessor::RealtimeUpdate() {
  // Counted before the checks below, so the turn clock that GetRemainingMoveTime reads advances
  // even when no command is left.
  m_TurnElapsed += kTick;
  if (m_Stack.IsEmpty()) return;
  if (IsCurrentZarnLost()) {
    Abort();
    return;
  }
  const float fNow = AIProcessorLocal::LogicalTime();
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance();
      pStats != nullptr && pStats->IsInHotSeatTime() && fNow > m_HotSeatDeadline)
    pStats->SetEndOfHotSeatRequested(true);
  // A deadline of -1 means none is set. The test passes one tick early, and the deadline is
  // cleared first so that it acts once. Commands above the fire button press are then dropped to
  // make it the next to run; if the plan holds no such press, the whole stack drains and a new
  // plan is made.
  if (m_FireDeadline != -1.0f && fNow >= m_FireDeadline - kTick) {
    m_FireDeadline = -1.0f;
    while (!m_Stack.IsEmpty() && m_Stack.Peek(0) != kAICommand_Pad_PressFireBtn) m_Stack.Pop(1);
    if (m_Stack.IsEmpty())
      RedoPlan();
    else
      ReleaseInputs();
  }
  // Comes after the deadline handling, which may have changed the top of the stack.
  SwitchCommand();
  const int32_t iGroup = AICommandGroupOf(m_CurrentCommand);
  ShowThinking(iGroup);
  // Thinking commands belong to Update; ShowThinking has already run for them, so the indicators
  // keep up while the AI thinks.
  if (iGroup == kAIGroup_Think || iGroup > kAIGroup_Shot || iGroup == kAIGroup_None) return;
  RunActingCommand(iGroup);
  m_PreviousCommand = m_CurrentCommand;
  RedoPlanAfterOverflow();
}

void AIProcessor::OnRoundRestart() {
  // Comes first so that no command planned before the restart goes on in the restored round.
  Abort();
  // Times of the round before the restart would compare with the restored
  // clock as if they lay ahead of it.
  m_LastEquipSwapTime = -1.0f;
  m_PickEquipStartClock = -1.0f;
  m_LastAimAngle = 0.0f;
  if (m_pNodeMan != nullptr) m_pNodeMan->ClearSelectionHistory();
  if (m_pShotMan != nullptr) {
    m_pShotMan->ForgetLastChosenShot();
    m_pShotMan->ForgetCraftingTokens();
  }
  if (m_pSimulationManager) m_pSimulationManager->OnRoundRestart();
}

void AIProcessor::StartTurn() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (Zarn* pZarn = CurrentZarn(); pZarn != nullptr && pStats != nullptr) {
    if (static_cast<uint32_t>(pZarn->GetZarnIndex()) != pStats->GetCurrentZarnIndex())
      QebAssertFailed("AIProcessor", __LINE__,
                      "UH-OH! Current zarn'sindex does not match turn stats zarn index!");
    if (static_cast<uint32_t>(pZarn->GetTeamIndex()) != pStats->GetCurrentTeamIndex())
      QebAssertFailed("AIProcessor", __LINE__,
                      "UH-OH! Current zarn's team index does not match turn stats team index!");
  }
  AIDebug::Print("AI takes turn!");
  m_DigLastDistance = m_DigLastDanger = 0.0f;
  m_DigDangerCount = m_DigAwayCount = 0;
  m_NoHesitation = m_GadgetResponded = m_GadgetCompleted = m_ZarnSwitched = false;
  m_SkipNextSearch = m_PressReady = false;
  m_TurnElapsed = 0.0f;
  m_CurrentMoveNode = -1;
  m_MoveAirborne = false;
  if (Zarn* pZarn = CurrentZarn(); pZarn != nullptr) pZarn->SetIndicatorFlag(13, true);
  // RedoPlan picks its replacement plan by this state, so it has to be set before anything can
  // abandon the turn's first plan.
  m_pShotMan->SetTurnState(AIShotMan::kFirstShot);
  if (m_pZarnMan != nullptr) m_pZarnMan->ReleaseAllInputs();
  m_pShotMan->ResetShots();
  m_ShotTestDeadline = m_pShotMan->GetTimeOutSecsLeft();
  m_MoveThinkingBudget = m_pNodeMan->GetMoveThinkingSecs();
  if (!m_Stack.IsEmpty())
    QebAssertFailed("AIProcessor", __LINE__, "AIProcessor::StartTurn() - Stack not empty!");
  // Pushed in reverse, since the last one in runs first: reset, assess the situation, search for
  // crates, find the best shot, cancel the hot seat, take the shot. A new step must be placed with
  // that order in mind.
  PushCommand(kAICommand_Shot_TakeShot, "kAICommand_Shot_TakeShot");
  PushCommand(kAICommand_Pad_CancelHotseat, "kAICommand_Pad_CancelHotseat");
  PushCommand(kAICommand_Think_FindBestShot, "kAICommand_Think_FindBestShot");
  PushCommand(kAICommand_Think_CrateSearch, "kAICommand_Think_CrateSearch");
  PushCommand(kAICommand_Think_AssessSituation, "kAICommand_Think_AssessSituation");
  PushCommand(kAICommand_Think_Reset, "kAICommand_Think_Reset");
  if (Zarn* pZarn = CurrentZarn(); pZarn != nullptr) m_pShotMan->PerformCrafting(pZarn->GetTeamIndex());
  // With a time-out of 2 seconds and a turn started at 100, RealtimeUpdate asks for the end of the
  // hot seat at its first run after 102, provided that commands remain and the hot seat is still
  // on.
  m_HotSeatDeadline = AIProcessorLocal::LogicalTime() + m_HotSeatTimeOut;
}

void AIProcessor::Abort() {
  m_Stack.Clear();
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // A round restart can abort during any team's turn, so inputs and indicators are touched only
  // when the current team is an AI team.
  if (pStats != nullptr && MatchSpec::IsAlive() && MatchSpec::IsAITeam(pStats->GetCurrentTeamIndex())) {
    ReleaseInputs();
    if (Zarn* pZarn = CurrentZarn(); pZarn != nullptr) pZarn->ClearIndicatorFlags();
  }
  m_pShotMan->ResetShots();
  // StartTurn does not clear these two or the fire deadline, so it relies on an abort before it. A
  // committed shot left over would make ShowThinking wipe the indicators, and an old deadline
  // would cut commands from the next plan.
  m_ShotCommitted = m_AdjustingAim = false;
  m_FireDeadline = -1.0f;
  m_CurrentMoveNode = -1;
  m_MoveAirborne = false;
  m_AStarMan.ClearPath();
  m_RopeMan.Reset();
}

void AIProcessor::TurnEnded(bool) {
  AIDebug::Print("AI turn ended");
  if (!m_ZarnSwitched) m_pNodeMan->AgeSelectionHistory();
  Abort();
}

void AIProcessor::RedoPlan() {
  ++m_PlansRedone;
  AIDebug::Print(m_InTurn
                     ? "AI ABORTED PLAN!!! - Formulating another plan..."
                     : "[AIProcessor::RedoPlan] Oops, AI lost control (hurt itself?) so can't move any more. "
                       "This is expected.");
  // The old commands must go before the new ones are pushed, or they would stay below them and run
  // afterwards. Outside the AI's turn the abort is all that happens.
  Abort();
  if (!m_InTurn) return;
  m_ShotTestDeadline = 0.0f;
  switch (m_pShotMan->GetTurnState()) {
    case AIShotMan::kFirstShot:
      PushCommand(kAICommand_Shot_TakeShot, "kAICommand_Shot_TakeShot");
      // The remaining time is exactly 0 once the turn has 1.5 seconds or less left, because the
      // helper clamps it; in a 45 second turn that is from 43.5 seconds on.
      PushCommand(GetRemainingMoveTime("RedoPlan", -1.0f) == 0.0f ? kAICommand_Think_RedoFindBestShot
                                                                  : kAICommand_Think_FindBestShot,
                  "FindBestShot");
      // Pushed last, so the creature comes to rest before a shot is looked for.
      PushCommand(kAICommand_Wait_ZarnIdle, "kAICommand_Wait_ZarnIdle");
      break;
    case AIShotMan::kNextShot:
    case AIShotMan::kFinalShot:
      PushCommand(kAICommand_Shot_TakeShot, "kAICommand_Shot_TakeShot");
      PushCommand(kAICommand_Think_FindNextShot, "kAICommand_Think_FindNextShot");
      PushCommand(kAICommand_Wait_ZarnIdle, "kAICommand_Wait_ZarnIdle");
      break;
    case AIShotMan::kRetreat:
      // A retreat has no shot left to take and is planned without waiting for the creature to be
      // idle.
      PushCommand(kAICommand_Think_RetreatQuick, "kAICommand_Think_RetreatQuick");
      break;
    default:
      break;
  }
  if (Zarn* pZarn = CurrentZarn(); pZarn != nullptr) {
    pZarn->SetIndicatorFlag(13, true);
    // Pushed on top of the new plan, so the jet pack is switched off before the wait or the
    // retreat begins.
    if (pZarn->IsJetPackActive())
      PushCommand(kAICommand_Move_DeactivateJetPack, "kAICommand_Move_DeactivateJetPack");
    // A helicopter lets go of the position it was steered to hold.
    if (BaseVehicle* pVehicle = pZarn->GetVehicle();
        pVehicle != nullptr && pVehicle->GetClass()->IsKindOf(&HelicopterVehicle::c_class))
      static_cast<HelicopterVehicle*>(pVehicle)->CancelFlyTo();
  }
  // A token the abandoned plan spent is given back.
  m_pShotMan->ResetCrafting();
}

void AIProcessor::ShowThinking(int32_t iGroup) {
  Zarn* pZarn = CurrentZarn();
  if (pZarn == nullptr) return;
  // Once a shot is committed the indicators are cleared on each call, except while the dynamite
  // command runs, which still shows its own.
  if (m_ShotCommitted && m_CurrentCommand != kAICommand_Think_Dynamite) {
    pZarn->ClearIndicatorFlags();
    return;
  }
  if (iGroup != kAIGroup_Think) return;
  const uint32_t uReactions = m_pSimulationManager ? m_pSimulationManager->TakeReactions() : 0u;
  // Bit i sets indicator i, so a value of 0x2001 sets 0 and 13. Nothing is lowered here: an
  // indicator stays set until the flags are cleared as a whole.
  for (int32_t i = 0; i < 15; ++i)
    if ((uReactions >> i) & 1u) pZarn->SetIndicatorFlag(i, true);
  if (m_CurrentCommand == kAICommand_Think_RetreatFull || m_CurrentCommand == kAICommand_Think_Dynamite)
    pZarn->SetIndicatorFlag(14, true);
  if (m_CurrentCommand == kAICommand_Think_Start) pZarn->SetIndicatorFlag(13, true);
  // The equipment under test is the entry just below the command on the stack, which is why two
  // entries are needed.
  if (m_CurrentCommand != kAICommand_Think_TestEquip || m_Stack.Count() < 2) return;
  // The creature holds the equipment under test, swapping no more often
  // than the swap delay allows.
  const int32_t iEquip = m_Stack.Peek(-1);
  if (!pZarn->IsReadyForInput() || pZarn->IsInVehicle() || pZarn->IsUsingStaticGun()) return;
  if (!EquipEnum::IsValidEquip(iEquip) || (!EquipEnum::IsWeapon(iEquip) && !EquipEnum::IsUtility(iEquip)))
    return;
  // For these gadgets the creature keeps what it holds while they are tested.
  switch (static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip))) {
    case GadgetMan::kGadget_SkipGo:
    case GadgetMan::kGadget_ZarnSelect:
    case GadgetMan::kGadget_BombDrop:
    case GadgetMan::kGadget_LaserStrike:
    case GadgetMan::kGadget_Girder:
    case GadgetMan::kGadget_Teleport:
    case GadgetMan::kGadget_Homing:
      return;
    default:
      break;
  }
  if (pZarn->GetCurrentEquip() == iEquip) return;
  const float fNow = AIProcessorLocal::LogicalTime();
  // With no swap on record the first goes ahead at once. Later ones need both the delay to have
  // passed and the equipment to be among the good shots: with a delay of 0.5 and a swap at 10.0,
  // 10.4 is too early and 10.6 is allowed.
  if (m_LastEquipSwapTime == -1.0f ||
      (fNow - m_LastEquipSwapTime > m_EquipSwapDelay && m_pShotMan->IsEquipInGoodShots(iEquip))) {
    pZarn->RequestCurrentEquip(iEquip, false);
    m_LastEquipSwapTime = fNow;
  }
}

// The commands of the turn plan, as far as this build has planners: the
// think commands have no node or shot planner to run, so each ends at once;
// the acting commands end at once too, except the hot-seat cancel, which
// asks the turn to leave its hot seat, and the shot, which (no shot being
// chosen) passes the turn after a second of the turn, as the skip-go
// gadget does.
//
// The shot planner is ready for the think and shot commands: the equipment
// test command runs AIShotMan::StartEquipmentTest and then
// UpdateEquipmentTest until it reports every job finished (equipment from
// AIEquipPriorityList::PickNextEquip after BuildList, targets from
// AIShotMan::BuildTargets, nodes from AINodeMan::BuildStartNode), the
// choose-shot command runs AIShotMan::ChooseShot, and the shot commands
// take AIShotMan::GetSelectedShot (GetLastChosenShot when it is empty) and
// call ApplyShotErrors before they aim and fire.
#include "game/ai/AICommands.h"
#include "game/ai/AIProcessor.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/NetTrace.h"

namespace AIProcessorCommandsLocal {

// Commands whose operand (a node index or an equipment id) sits below them.
bool HasOperand(int32_t iCommand) {
  switch (iCommand) {
    case kAICommand_Think_TestEquip:
    case kAICommand_Move_WalkLeft:
    case kAICommand_Move_WalkRight:
    case kAICommand_Move_CruiseLeft:
    case kAICommand_Move_CruiseRight:
    case kAICommand_Move_Fly:
    case kAICommand_Move_CheckResult:
    case kAICommand_Wait_GlideRelease: return true;
    default: return false;
  }
}

}  // namespace AIProcessorCommandsLocal

void AIProcessor::RunThinkCommand() { m_Stack.Pop(AIProcessorCommandsLocal::HasOperand(m_CurrentCommand) ? 2 : 1); }

void AIProcessor::RunActingCommand(int32_t) {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  switch (m_CurrentCommand) {
    case kAICommand_Pad_CancelHotseat:
      if (pStats != nullptr && pStats->IsInHotSeatTime()) pStats->SetEndOfHotSeatRequested(true);
      m_Stack.Pop(1);
      return;
    case kAICommand_Shot_TakeShot: {
      if (!m_InTurn || pStats == nullptr || pStats->GetTurnFrames() < kLeastThinkTicks) return;
      BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance();
      if (pEnder != nullptr && pEnder->IsSignalled(BaseFlowEnder::kEnd_None)) {
        TraceMarker("SignalTurnEnd(AIProcessor-->SkipGo)", 0, 0);
        pEnder->Signal(BaseFlowEnder::kEnd_Ended);
        ++m_TurnsPassed;
        MatchFlowLog("AIMan: team %u passes", pStats->GetCurrentTeamIndex());
      }
      m_Stack.Pop(1);
      return;
    }
    default:
      m_Stack.Pop(AIProcessorCommandsLocal::HasOperand(m_CurrentCommand) ? 2 : 1);
      return;
  }
}

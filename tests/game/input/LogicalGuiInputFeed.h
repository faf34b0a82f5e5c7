// Input into the logical input tree for tests that run without the GUI's
// pump: a user's input event enters the node chain where the pump's focus
// enters it while every node is enabled and open to the user (the Vehicle
// item) and climbs the chain as the GUI hands it on; the update event goes
// to every node as one routed tick sends it.
//
// Tests that run the game's tick (the match harness) feed input at the
// pump's own place in the tick, after the tree's update: InstallPumpFeed
// puts a pump step in front of the program's, and Send then holds the events
// for that step. Without it Send delivers at once.
#pragma once

#include <cstdint>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiCore.h"
#include "game/input/LogicalGuiInput.h"
#include "game/tasktree/TaskMan.h"

namespace logicalinputtest {

// Whether a handler consumed it; false when the tree has no items.
inline bool SendInput(int32_t iKind, int32_t iChannel, float fValue, int32_t iUser = 0) {
  Gui::BaseItem item = LogicalGuiInput::GetNodeItem(LogicalGuiInput::kNode_Vehicle);
  if (item.IsEmpty()) return false;
  const int32_t iState = fValue > 0.0f ? 1 : (fValue < 0.0f ? -1 : 0);
  Gui::InputEventImpl event(iKind, item.Get(), iUser, iChannel, iState, fValue);
  return item.Get()->HandleEvent(&event);
}

// The per-tick update event (-1) or the removal event (-2) straight to
// every node, in the routing's order.
inline void SendToEveryNode(int32_t iKind) {
  static constexpr LogicalGuiInput::Node kOrder[] = {
      LogicalGuiInput::kNode_Game,    LogicalGuiInput::kNode_Turn,     LogicalGuiInput::kNode_Payload,
      LogicalGuiInput::kNode_Zarn,    LogicalGuiInput::kNode_Vehicle,  LogicalGuiInput::kNode_CrateMan,
      LogicalGuiInput::kNode_Gadget,  LogicalGuiInput::kNode_CameraMan};
  Gui::BaseEventImpl event(iKind);
  for (const LogicalGuiInput::Node eNode : kOrder) LogicalGuiInput::Dispatch(eNode, &event);
}

// Either of the two at once: an event kind below 0 goes to every node.
inline void SendNow(int32_t iKind, int32_t iChannel, float fValue, int32_t iUser) {
  if (iKind < 0)
    SendToEveryNode(iKind);
  else
    SendInput(iKind, iChannel, fValue, iUser);
}

struct PendingInput {
  int32_t iKind, iChannel;
  float fValue;
  int32_t iUser;
};
inline std::vector<PendingInput>& Pending() {
  static std::vector<PendingInput> s_Pending;
  return s_Pending;
}

// The tick's GUI pump, then the fed input, in the order fed.
inline bool PumpFeedStep(float, float) {
  Gui::Pump();
  std::vector<PendingInput> events;
  events.swap(Pending());
  for (const PendingInput& e : events) SendNow(e.iKind, e.iChannel, e.fValue, e.iUser);
  return false;
}

inline void InstallPumpFeed() {
  Pending().clear();
  TaskMan::SetTickHook(TaskMan::kStep_InGameGuiPump, &PumpFeedStep);
}

inline void UninstallPumpFeed() {
  if (TaskMan::GetTickHook(TaskMan::kStep_InGameGuiPump) == &PumpFeedStep)
    TaskMan::SetTickHook(TaskMan::kStep_InGameGuiPump, nullptr);
  Pending().clear();
}

// At the next tick's pump while the pump feed is installed, else at once.
inline void Send(int32_t iKind, int32_t iChannel, float fValue, int32_t iUser = 0) {
  if (TaskMan::GetTickHook(TaskMan::kStep_InGameGuiPump) == &PumpFeedStep)
    Pending().push_back({iKind, iChannel, fValue, iUser});
  else
    SendNow(iKind, iChannel, fValue, iUser);
}

}  // namespace logicalinputtest

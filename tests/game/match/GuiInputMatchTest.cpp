// The in-game GUI's input in a match run as the program runs it: the GUI
// core started by the game's boot step, the match logic making one user per
// team with the default bindings, and each tick's user manager step feeding
// the users' channel values to the GUI before the tick's GUI pump.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "RecordedDevice.h"
#include "game/app/GameGuiBoot.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/UserMan.h"
#include "tests/game/match/MatchFlowHarness.h"

namespace {

using namespace matchflow_test;

struct SeenEvent {
  int32_t iType;
  int32_t iUser;
  int32_t iChannel;
  float fValue;
};

std::vector<SeenEvent> g_GuiInputMatchSeen;

bool GuiInputMatchRecord(Gui::BaseItemImpl*, Gui::BaseEventImpl* pEvent) {
  if (pEvent->IsKindOf(Gui::InputEventImpl::g_TypeId)) {
    const auto* pInput = static_cast<const Gui::InputEventImpl*>(pEvent);
    g_GuiInputMatchSeen.push_back(
        {pEvent->GetType(), pInput->GetUser(), pInput->GetChannel(), pInput->GetValue()});
  }
  return false;
}

// The fire key ("Space", bound to "ZarnFireWeapon" by every user's default
// bindings) goes from the keyboard device through the input service, the
// raw input translator and the user manager's tick into the GUI user of the
// team's user: its channel value reads 1.0 in the half the pump read, and
// the item holding that user's focus gets press 14 on the channel; the
// release gives 15, then click 17. Held ticks in between give nothing.
TEST(GuiInputMatchTest, TheFireKeyReachesTheTeamsGuiUserAndItsFocusedItem) {
  // The input set-up of the boot, then the GUI's boot step.
  UserMan::RegisterActions();
  const int32_t iFire = InputSystem::FindChannel("ZarnFireWeapon");
  ASSERT_GE(iFire, 0);
  ASSERT_LT(iFire, Gui::kCoreInput_Limit);
  // The users that the match logic makes for its teams take GUI users of a
  // core that is running, as in the program, where the boot starts it long
  // before a match.
  UserMan::Clear();
  ReleaseGameGuiResources();
  ASSERT_EQ(GameGuiBoot(), S_OK);
  // The user manager's pointer channels report values and its held
  // channels stay held, also when the core starts after the input set-up
  // (the program's boot order).
  for (const char* pszChannel : {"PointerPosGuiX", "PointerPosNormalisedY", "PointerDeltaX", "TargetWorldY"})
    EXPECT_TRUE(Gui::IsAnalogChannel(InputSystem::FindChannel(pszChannel))) << pszChannel;
  for (const char* pszChannel : {"FastForward", "SheepLock", "MouseDrag"})
    EXPECT_TRUE(Gui::IsHoldChannel(InputSystem::FindChannel(pszChannel))) << pszChannel;
  EXPECT_FALSE(Gui::IsAnalogChannel(iFire));
  EXPECT_FALSE(Gui::IsHoldChannel(iFire));
  RecordedInputRoad road;

  Gui::GridItem panel(new Gui::GridItemImpl(nullptr));
  panel.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_FocusChildren, 0);
  Gui::BaseItem button(new Gui::BaseItemImpl(nullptr));
  button.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable, 0);
  button.SetHandler(&GuiInputMatchRecord);
  panel.AddChild(button);
  g_GuiInputMatchSeen.clear();

  constexpr uint32_t kSpace = 57;
  SpecOptions o;
  o.uTurnTimeSecs = 30;
  BuildMatchSpec(o);
  int32_t iUser = -1;
  uint32_t uPressTick = 0;
  size_t uSeenBeforePress = 0;
  Gui::UserInputState pressed;
  bool bPressedRead = false;
  std::vector<SeenEvent> heldEvents;
  bool bPanelShown = false;
  {
    FlowHarness harness;
    RunMatch(harness, 400, false, [&](uint32_t uTick) {
      // The panel goes over the round's logical input tree, once the round
      // has built it: the last child of the main root takes the focus.
      if (!bPanelShown && LogicalGuiInput::GetNodeItem(LogicalGuiInput::kNode_Game).IsValid()) {
        Gui::GetMainRoot().AddChild(panel.AsBaseItem());
        bPanelShown = true;
      }
      if (iUser < 0) {
        // The first tick after the match logic gave team 0 its user.
        iUser = UserMan::GetTeamGuiUser(0);
        if (iUser < 0 || uTick < 30) {
          iUser = -1;
          return;
        }
        EXPECT_TRUE(Gui::IsUserEnabled(iUser));
        EXPECT_FALSE(Gui::IsInputLocked(iUser));
        uPressTick = uTick;
        uSeenBeforePress = g_GuiInputMatchSeen.size();
        RecordedDevice::Key(kSpace, true);
        return;
      }
      if (uTick == uPressTick + 1) {
        // The pump flipped the banks after reading: the pressed value is in
        // the other half now.
        bPressedRead = Gui::GetUserInputState(iUser, pressed);
        heldEvents.assign(g_GuiInputMatchSeen.begin() + static_cast<std::ptrdiff_t>(uSeenBeforePress),
                          g_GuiInputMatchSeen.end());
      }
      if (uTick == uPressTick + 20) RecordedDevice::Key(kSpace, false);
    });
  }
  ASSERT_GE(iUser, 0) << "no GUI user for team 0";
  ASSERT_TRUE(bPressedRead);
  const int32_t iRead = pressed.m_ValueBank ^ 1;
  EXPECT_EQ(pressed.m_Value[iRead][iFire], 1.0f);
  EXPECT_EQ(pressed.m_State[pressed.m_StateBank ^ 1][iFire], 1);

  // The key is bound to other channels too; the fire channel's press came
  // in the tick of the key, to the team's user.
  std::vector<SeenEvent> heldFire;
  for (const SeenEvent& e : heldEvents)
    if (e.iChannel == iFire) heldFire.push_back(e);
  ASSERT_EQ(heldFire.size(), 1u);
  EXPECT_EQ(heldFire[0].iType, Gui::kEvent_InputPressPositive);
  EXPECT_EQ(heldFire[0].iUser, iUser);
  EXPECT_EQ(heldFire[0].fValue, 1.0f);

  // Everything on the fire channel from the press on, for any user: the
  // held ticks gave nothing more.
  std::vector<SeenEvent> fire;
  for (size_t i = uSeenBeforePress; i < g_GuiInputMatchSeen.size(); ++i)
    if (g_GuiInputMatchSeen[i].iChannel == iFire) fire.push_back(g_GuiInputMatchSeen[i]);
  ASSERT_EQ(fire.size(), 3u);
  const int32_t aiTypes[3] = {Gui::kEvent_InputPressPositive, Gui::kEvent_InputRelease,
                              Gui::kEvent_InputClickPositive};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fire[i].iType, aiTypes[i]) << i;
    EXPECT_EQ(fire[i].iUser, iUser) << i;
  }

  button = Gui::BaseItem();
  panel = Gui::GridItem();
  ReleaseGameGuiResources();
  EXPECT_FALSE(Gui::IsInited());
  UserMan::Clear();
}

}  // namespace

#include "game/app/GameGuiBoot.h"

#include <gtest/gtest.h>

#include "game/app/GameTickSteps.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiNavigation.h"
#include "game/input/InputSystem.h"
#include "game/tasktree/TaskMan.h"

namespace {

int32_t g_GameGuiBootTestPresses = 0;

bool GameGuiBootTestHandler(Gui::BaseItemImpl*, Gui::BaseEventImpl* pEvent) {
  if (pEvent->GetType() == Gui::kEvent_InputPressPositive) ++g_GameGuiBootTestPresses;
  return false;
}

TEST(GameGuiBootTest, TheBootStartsTheCoreAndTheTickPumpsIt) {
  // Start from a GUI that no earlier test left running.
  ReleaseGameGuiResources();
  InputSystem::ClearChannels();
  InputSystem::AddChannel("NavigateUp");
  const int32_t iSelect = InputSystem::AddChannel("Select");
  ASSERT_EQ(GameGuiBoot(), S_OK);
  ASSERT_TRUE(Gui::IsInited());
  EXPECT_EQ(GameGuiBoot(), S_OK);  // once only
  EXPECT_EQ(Gui::GetSelectChannel(), iSelect);
  EXPECT_EQ(Gui::GetNavigateTabLeftChannel(), -1);

  GameTickSteps::Install(nullptr);
  const TaskMan::TickHook pfnPump = TaskMan::GetTickHook(TaskMan::kStep_InGameGuiPump);
  ASSERT_NE(pfnPump, nullptr);
  Gui::GridItem panel(new Gui::GridItemImpl(nullptr));
  panel.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_FocusChildren, 0);
  Gui::BaseItem button(new Gui::BaseItemImpl(nullptr));
  button.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable, 0);
  button.SetHandler(&GameGuiBootTestHandler);
  panel.AddChild(button);
  Gui::GetMainRoot().AddChild(panel.AsBaseItem());
  Gui::EnableUser(0, true);
  pfnPump(0.0f, 0.0f);
  Gui::SetInputValue(0, iSelect, 1.0f);
  pfnPump(0.0f, 0.0f);
  EXPECT_EQ(g_GameGuiBootTestPresses, 1);
  GameTickSteps::Uninstall();

  // The game's GUI resources take the core down before the foundation.
  ReleaseGameGuiResources();
  EXPECT_FALSE(Gui::IsInited());
  EXPECT_FALSE(Gui::IsFoundationInited());
  InputSystem::Shutdown();
  InputSystem::ClearChannels();
}

}  // namespace

// The front end's GUI step as the game flow runs it, for tests of the
// program's own GUI data over a started application: the language file,
// the GUI's foundation, the GUI boot step (core, item factories) and the
// front end's GUI data. Call with ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <gtest/gtest.h>

#include "game/app/GameApp.h"
#include "game/app/GameGuiBoot.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/FeCamera.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiFoundation.h"

inline void BootProgramGui() {
  ReleaseGameGuiResources();
  GuiTextLib::Init();
  ASSERT_TRUE(GuiTextLib::SetLanguage(0, GameApp::GetLanguageFile(0, GameApp::kRegion_Europe).c_str()));
  Gui::FoundationInit();
  ASSERT_EQ(GameGuiBoot(), S_OK);
  ASSERT_TRUE(FeLoadGuiData("bootData:/FrontEnd.gui"));
}

#include <gtest/gtest.h>

#include "game/app/GameApp.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "shell/QtShell_Game.h"
#include "tests/qeb/qebhelp/AppTestSupport.h"

TEST(QtShellGameTest, AGameApplicationThatCannotStartFailsTheGamePart) {
  apptest::RegisterClassesOnce();
  QebAssertCapture asserts;
  QtShell_Game game;
  // No render manager: the engine would run half started.
  EXPECT_FALSE(game.Initialise(0, nullptr, 0));
  EXPECT_FALSE(game.IsInitialised());
  EXPECT_EQ(game.GetGameApp(), nullptr);
  EXPECT_EQ(GameApp::GetInstance(), nullptr);
  EXPECT_TRUE(game.Frame());  // nothing to run
  game.Shutdown();
}

TEST(QtShellGameTest, RunModesMapToTheWorldSystemsModes) {
  EXPECT_EQ(QtShell_Game::WorldSystemRunMode(0), 2);
  EXPECT_EQ(QtShell_Game::WorldSystemRunMode(1), 3);
  EXPECT_EQ(QtShell_Game::WorldSystemRunMode(3), 3);
  QebAssertCapture asserts;
  EXPECT_EQ(QtShell_Game::WorldSystemRunMode(9), 3);
  EXPECT_GE(asserts.Count(), 1u);  // reported (the critical log line may report too)
}

/*
 * Runs the shell's start-up and shutdown in-process and checks how the environment variables
 * decide the Qt platform.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "shell/ShellFirstRun.h"
#include "sys/base/SysLocale.h"

namespace {

TEST(ShellFirstRun, StartsAndStopsCleanlyWithoutADisplay) {
  // All three are cleared, since a value inherited from the caller's session would change the
  // choice.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  EXPECT_STREQ(shell::ChooseQtPlatform(), "offscreen");

  std::ostringstream log;
  char name[] = "zarns";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(shell::RunProgram(1, argv, log), 0);
  const std::string text = log.str();
  EXPECT_NE(text.find("started on Qt platform \"offscreen\""), std::string::npos) << text;
  EXPECT_NE(text.find("numeric locale C"), std::string::npos) << text;
  EXPECT_NE(text.find("clean shutdown"), std::string::npos) << text;
  EXPECT_TRUE(sys::IsNumericCLocale());
}

TEST(ShellFirstRun, KeepsThePlatformTheEnvironmentNames) {
  setenv("QT_QPA_PLATFORM", "minimal", 1);
  EXPECT_STREQ(shell::ChooseQtPlatform(), "minimal");
  unsetenv("QT_QPA_PLATFORM");
  setenv("DISPLAY", ":99", 1);
  // With a display and no platform named the answer is a null pointer, not a name, hence EXPECT_EQ
  // instead of EXPECT_STREQ.
  EXPECT_EQ(shell::ChooseQtPlatform(), nullptr);
  unsetenv("DISPLAY");
}

}  // namespace

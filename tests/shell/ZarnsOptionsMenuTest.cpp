// The options from the main menu, as a person reaches them: Enter on the
// main menu's "Options" opens the options menu, and Down then Enter on its
// "Controls" opens the controls. A key script of the front end's ticks gives
// the keys; the run ends at its time limit.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// Enter at the start screen; at the main menu (after its preload, well
// before tick 4000) Down reaches "Options" and Enter opens it. The options
// menu's focus starts on "Audio": Down reaches "Controls" and Enter opens
// it. Arrow keys are tapped, as a person taps them.
constexpr const char* kOptionsWalkKeys =
    "# tick key state\n"
    "900 28 down\n910 28 up\n"
    "4000 208 down\n4003 208 up\n4100 28 down\n4110 28 up\n"
    "4400 208 down\n4403 208 up\n4500 28 down\n4510 28 up\n";

TEST(ZarnsOptionsMenuTest, FromTheMainMenuTheOptionsMenuLeadsToTheControls) {
  ScratchData data("options_menu_headless");
  shelltest::PrepareNormalStart(data, kOptionsWalkKeys);
  const int iSeconds = static_cast<int>(150.0 * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + std::to_string(iSeconds) +
                                " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds * shelltest::LoadFactor(), [](const std::string& strOutput) {
    return strOutput.find("Flow scene 'Controls' entered") != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  size_t uAt = 0;
  for (const char* pszStep :
       {"UICB_Scene_Home: entered", "Key script: key 28 down at tick 4100", "Flow scene 'Options' entered",
        "Key script: key 28 down at tick 4500", "Flow scene 'Controls' entered"}) {
    const size_t uStep = run.strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << run.strOutput;
    uAt = uStep + 1;
  }
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
}

}  // namespace

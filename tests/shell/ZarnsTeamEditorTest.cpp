// The team editor as `zarns` runs it, with nobody at the keyboard and no
// window: the normal start (Enter at the start screen loads the primary
// user's two saved teams), then at the main menu Down twice to "Team
// Editor" and Enter. The editor's focus starts on its saved teams: Enter
// loads the first into the editor, Right reaches Use and Enter makes that
// team the one played with (saved), Down reaches Back and Enter leads back
// to the main menu.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// Down (208) and Enter (28) taps; the menu shows at about tick 1650, its
// keys come at 4000.
constexpr const char* kTeamEditorKeys =
    "# tick key state\n"
    "900 28 down\n910 28 up\n"
    "4000 208 down\n4003 208 up\n4100 208 down\n4103 208 up\n4200 28 down\n4210 28 up\n"
    "4600 28 down\n4610 28 up\n4700 205 down\n4703 205 up\n4800 28 down\n4810 28 up\n"
    "5000 208 down\n5003 208 up\n5100 28 down\n5110 28 up\n";

TEST(ZarnsTeamEditorTest, FromTheMainMenuTheEditorUsesTheTeamAndLeadsBack) {
  ScratchData data("team_editor");
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  shelltest::PrepareLocalMatchStart(data, iSeconds, kTeamEditorKeys);
  const std::string strUsed = "\" is the team in use";
  const std::string strBack = "Flow scene 'Front End' entered again";
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds, [&](const std::string& strOutput) {
    const size_t uUsed = strOutput.find(strUsed);
    return uUsed != std::string::npos && strOutput.find(strBack, uUsed) != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  size_t uAt = run.strOutput.find("SaveGameMan: 2 saved teams of peep 0 loaded");
  ASSERT_NE(uAt, std::string::npos) << run.strOutput;
  for (const std::string& strStep :
       {std::string("UICB_Scene_Home: entered"), std::string("Flow scene 'Team Editor' entered"),
        std::string("List 'LST_SavedTeams' commits element 0 (13015, 1) to field 82, answered 1"),
        std::string("nds_user_team: \""), strUsed, std::string("is saved"), strBack}) {
    const size_t uStep = run.strOutput.find(strStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << strStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find("Problem "), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
}

}  // namespace

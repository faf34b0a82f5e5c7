// The program as `zarns` runs it, headless, on the target practice mission:
// the island's world with a level script of its own (data/Missions/
// TargetPractice.json, built into UIData/worlds/TargetPractice.wld) that
// places two target markers, one on the hut's roof and one on the east
// shore, and waits for the roof's to be gone. The opening team is played by
// a person (its computer character taken out of the world's match set-up),
// whose key-scripted first turn fires a bazooka down at the creature's feet
// on the roof: the blast destroys the target beside it, the event system
// hears of it once (the script's wait completes and the commentary says
// so), and the shore's target stands.
#include <gtest/gtest.h>

#include <string>

#include "tests/shell/KeyScriptedTurn.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// The copy plays the target practice from its world file, its opening
// team ("Tapezarn"'s) a person's.
bool PlayTheTargetPractice(const ScratchData& data) {
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  std::string strWorld = data.Read("UIData/worlds/TargetPractice.wld");
  const auto replace = shelltest::ReplaceFirst;
  // The world file keeps its match set-up as text inside a JSON string.
  const bool bChanged = replace(strOptions, "AutoBakeWorld = false;", "AutoBakeWorld = true;") &&
                        replace(strOptions, "AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"TargetPractice\";") &&
                        replace(strWorld, "Value = \\\"Tapezarn\\\";", "Value = \\\"\\\";");
  data.Write("Scripts/GameOptions.txt", strOptions);
  data.Write("UIData/worlds/TargetPractice.wld", strWorld);
  return bChanged;
}

}  // namespace

TEST(ZarnsTargetPracticeTest, APersonsBazookaDestroysTheTargetTheLevelPlacedAndTheLevelScriptHearsOfItOnce) {
  ScratchData data("target_practice");
  ASSERT_TRUE(PlayTheTargetPractice(data)) << "the game options or the world file are not as expected";
  // F1 takes the bazooka, Down aims it at the creature's feet, Space fires.
  constexpr unsigned kKeyF1 = 0x3B, kKeyDown = 0xD0, kKeySpace = 0x39;
  data.Write("keys.txt", "# tick key state\n" + shelltest::KeyScriptedPress(kKeyF1, 950, 956) +
                             shelltest::KeyScriptedPress(kKeyDown, 1000, 1070) +
                             shelltest::KeyScriptedPress(kKeySpace, 1100, 1120));
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  const std::string strHeard = "[Targets] event 3 \"Display Commentary Message\" completed";
  const RunResult run = data.RunUntil({"/NORENDER", "/FIXEDSTEP", "/KEYSCRIPT:" + (data.Data() / "keys.txt").string()},
                                      {}, 900.0, [&](const std::string& strOutput) {
                                        return strOutput.find(strHeard) != std::string::npos ||
                                               strOutput.find("TurnLogic: turn 3, ") != std::string::npos;
                                      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  // In their order: both targets placed, the person's shot, the roof's
  // target destroyed, then the script's wait for it done and its message.
  size_t uAt = 0;
  for (const char* pszLine :
       {"Spawn Target: spawned under id GAME_TARGET 1", "Spawn Target: spawned under id GAME_TARGET 2",
        "BaseGadget: creature 4 (team 1) uses Bazooka",
        "TargetPayload: target GAME_TARGET 1 is destroyed and leaves the event system",
        "[Targets] event 2 \"Is Valid Entity\" completed", "The target on the hut is down!", strHeard.c_str()}) {
    const size_t uFound = strLog.find(pszLine, uAt);
    ASSERT_NE(uFound, std::string::npos) << "not logged in its place: " << pszLine << "\n" << strLog;
    uAt = uFound + 1;
  }
  // Once, and only the target the blast reached.
  EXPECT_EQ(shelltest::CountIn(strLog, "TargetPayload: target GAME_TARGET 1 is destroyed"), 1u);
  EXPECT_EQ(shelltest::CountIn(strLog, "TargetPayload: target GAME_TARGET 2 is destroyed"), 0u);
  EXPECT_EQ(strLog.find("ES_Avatars"), std::string::npos) << "a level-script function reported a fault";
  // The computer's team had not played: the shot was the person's.
  EXPECT_EQ(strLog.find("(team 0) uses"), std::string::npos) << strLog;
}

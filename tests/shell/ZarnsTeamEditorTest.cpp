// The team editor as `zarns` runs it, with nobody at the keyboard and no
// window: the normal start (Enter at the start screen loads the primary
// user's two saved teams), then at the main menu Down twice to "Team
// Editor" and Enter. The editor's focus starts on the new team's name:
// Enter starts the entry, Z, E and D are typed and Enter makes the team
// "zed" (saved, and the team edited); Right twice (the saved teams, then
// Use) reaches Use, whose Enter makes it the team played with (saved
// again), Down reaches Back and Enter leads back to the main menu. The next
// run of the program loads the three teams from its save file, and a run
// after it opens the editor again, whose list shows "zed" with the star.
// A second run goes on from Use to the rename entry and renames "zed": the
// save file keeps the team under its new name only. A third names two of
// the new team's creatures and saves the team under its own name before
// using it: the save file holds both names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// Down (208) and Enter (28) taps, written with a quiet machine's frames:
// the menu's from 4000 on, the editor's from 4700 on; each scene's keys
// are handed out once it is shown (shelltest::WaitingForEachScene).
constexpr shelltest::SceneKeys kEditorKeys = {4210, "Team Editor"};
constexpr const char* kTeamEditorKeys =
    "4000 208 down\n4003 208 up\n4100 208 down\n4103 208 up\n4200 28 down\n4210 28 up\n"
    "4700 28 down\n4710 28 up\n"
    "4800 44 down\n4805 44 up\n4850 18 down\n4855 18 up\n4900 32 down\n4905 32 up\n"
    "5000 28 down\n5010 28 up\n"
    "5100 205 down\n5103 205 up\n5200 205 down\n5203 205 up\n5300 28 down\n5310 28 up\n"
    "5400 208 down\n5403 208 up\n5500 28 down\n5510 28 up\n";

// The next start of the program (Enter at the start screen) loads three
// saved teams from the save file.
void ExpectTheNextStartLoadsThreeTeams(const ScratchData& data, double dSeconds) {
  data.Write("keys.txt", "# tick key state\n" ZARNS_START_SCREEN_KEYS);
  const RunResult again = data.RunUntil({}, {}, dSeconds, [](const std::string& strOutput) {
    return strOutput.find("UICB_Scene_Home: entered") != std::string::npos;
  });
  ASSERT_FALSE(again.bHung) << again.HowFar() << "\n" << again.strOutput;
  EXPECT_NE(again.strOutput.find("SaveGameMan: 3 saved teams of peep 1 loaded"), std::string::npos)
      << again.strOutput;
}

// A second run of the program opens the editor again by keys (the normal
// start, then Down twice and Enter at the main menu): its saved-team list
// shows the three teams in the save's order, "zed" last and marked with the
// star text as the team in use.
void ExpectASecondRunListsTheTeamInUseWithTheStar(const ScratchData& data, double dSeconds) {
  std::string strKeys = kTeamEditorKeys;
  strKeys.resize(strKeys.find("4700 28 down"));
  data.Write("keys.txt", shelltest::WaitingForEachScene(strKeys, {shelltest::kMainMenuKeys}));
  // The run ends once the third row has shown something.
  const std::string strStarred = "nds_user_team: saved team 3 shows \"* zed\"";
  const RunResult again = data.RunUntil({}, {}, dSeconds, [&](const std::string& strOutput) {
    const size_t uRow = strOutput.find("nds_user_team: saved team 3 shows \"");
    return uRow != std::string::npos && strOutput.find('\n', uRow) != std::string::npos;
  });
  ASSERT_FALSE(again.bHung) << again.HowFar() << "\n" << again.strOutput;
  shelltest::ExpectInOrder(again.strOutput, {"SaveGameMan: 3 saved teams of peep 1 loaded",
                                             "Flow scene 'Team Editor' entered", strStarred});
  // The two older teams keep their places and carry no star.
  for (const char* pszRow : {"nds_user_team: saved team 1 shows \"", "nds_user_team: saved team 2 shows \""}) {
    const size_t uRow = again.strOutput.find(pszRow);
    ASSERT_NE(uRow, std::string::npos) << pszRow << "\n" << again.strOutput;
    EXPECT_NE(again.strOutput.compare(uRow + std::char_traits<char>::length(pszRow), 2, "* "), 0)
        << again.strOutput.substr(uRow, 80);
  }
  EXPECT_EQ(again.strOutput.find("nds_user_team: saved team 4 shows"), std::string::npos) << again.strOutput;
  EXPECT_EQ(again.strOutput.find("AddressSanitizer"), std::string::npos) << again.strOutput;
}

// The editor's run, on fixed steps, with the keys given: it ends once the
// log shows the line given and, after it, the main menu entered again.
constexpr const char* kBackAtTheMenu = "Flow scene 'Front End' entered again";
// The keys are written with a quiet machine's frames (kTeamEditorKeys).
// The limits are a quiet machine's: the wait stretches them by the load.
constexpr double kRunSeconds = 360.0;
RunResult RunUntilBackAfter(ScratchData& data, const std::string& strKeys, const std::string& strLine) {
  shelltest::PrepareLocalMatchStart(
      data, shelltest::WaitingForEachScene(strKeys, {shelltest::kMainMenuKeys, kEditorKeys}).c_str());
  return data.RunUntil({}, {}, kRunSeconds, [&](const std::string& strOutput) {
    const size_t uLine = strOutput.find(strLine);
    return uLine != std::string::npos && strOutput.find(kBackAtTheMenu, uLine) != std::string::npos;
  });
}

TEST(ZarnsTeamEditorTest, FromTheMainMenuANewTeamIsMadeUsedAndKeptInTheSaveFile) {
  ScratchData data("team_editor");
  const std::string strBack = kBackAtTheMenu;
  const RunResult run = RunUntilBackAfter(data, kTeamEditorKeys, "\" is the team in use");
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  size_t uAt = run.strOutput.find("SaveGameMan: 2 saved teams of peep 1 loaded");
  ASSERT_NE(uAt, std::string::npos) << run.strOutput;
  for (const std::string& strStep :
       {std::string("UICB_Scene_Home: entered"), std::string("Flow scene 'Team Editor' entered"),
        std::string("nds_user_team: team \"zed\" made, 3 saved teams"), std::string("is saved"),
        std::string("nds_user_team: \"zed\" is the team in use"), std::string("is saved"), strBack}) {
    const size_t uStep = run.strOutput.find(strStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << strStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  // The save file holds the team: the next start loads three, and the
  // editor lists it there with the star of the team in use.
  ExpectTheNextStartLoadsThreeTeams(data, kRunSeconds);
  ExpectASecondRunListsTheTeamInUseWithTheStar(data, kRunSeconds);
  EXPECT_EQ(run.strOutput.find("Problem "), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
}

// The same way to "zed" made and used; then Down (Back), Right (the rename
// entry at the bottom right), Enter starts it, Backspace three times takes
// "zed" out, K, I and T are typed and Enter renames the team; Left (Back)
// and Enter lead back to the main menu.
constexpr const char* kRenameKeys =
    "5400 208 down\n5403 208 up\n5450 205 down\n5453 205 up\n5500 28 down\n5510 28 up\n"
    "5600 14 down\n5603 14 up\n5620 14 down\n5623 14 up\n5640 14 down\n5643 14 up\n"
    "5700 37 down\n5705 37 up\n5750 23 down\n5755 23 up\n5800 20 down\n5805 20 up\n"
    "5900 28 down\n5910 28 up\n"
    "6000 203 down\n6003 203 up\n6100 28 down\n6110 28 up\n";

// The team names the save file under the run's user folder holds.
std::vector<std::string> SavedTeamNames(const std::filesystem::path& user) {
  std::vector<std::string> names;
  const QebPtr<QebScript::Datum> file = shelltest::SavedMainData(user);
  std::vector<const QebScript::Datum*> found;
  shelltest::CollectNamed(file.Get(), "TeamName", found);
  for (const QebScript::Datum* pName : found)
    if (pName->GetValueText() != nullptr) names.emplace_back(pName->GetValueText());
  return names;
}

// The player's three saved teams: the two of the save file and "zed", made
// and used in the editor and then renamed "kit" there. The save file holds
// the team under its new name only, and the next start loads the three.
TEST(ZarnsTeamEditorTest, ATeamRenamedInTheEditorIsSavedUnderItsNewNameOnly) {
  ScratchData data("team_editor_rename");
  // The keys up to Use's Enter, then the rename's.
  std::string strKeys = kTeamEditorKeys;
  strKeys.resize(strKeys.find("5400 208 down"));
  const std::string strRenamed = "nds_user_team: team \"zed\" renamed \"kit\"";
  const RunResult run = RunUntilBackAfter(data, strKeys + kRenameKeys, strRenamed);
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  shelltest::ExpectInOrder(run.strOutput,
                           {"SaveGameMan: 2 saved teams of peep 1 loaded", "Flow scene 'Team Editor' entered",
                            "nds_user_team: team \"zed\" made, 3 saved teams", "nds_user_team: \"zed\" is the team in use",
                            "Key script: key 14 down " + shelltest::AtSceneFrame(run.strOutput, kEditorKeys, 5640),
                            "Key script: key 20 down " + shelltest::AtSceneFrame(run.strOutput, kEditorKeys, 5800), strRenamed,
                            "is saved", kBackAtTheMenu});
  const std::vector<std::string> names = SavedTeamNames(data.User());
  ASSERT_EQ(names.size(), 3u) << run.strOutput;
  EXPECT_EQ(std::count(names.begin(), names.end(), "kit"), 1) << names[0] << ", " << names[1] << ", " << names[2];
  EXPECT_EQ(std::count(names.begin(), names.end(), "zed"), 0) << names[0] << ", " << names[1] << ", " << names[2];
  ExpectTheNextStartLoadsThreeTeams(data, kRunSeconds);
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
}


// The same way to "zed" made; then Down reaches the team's name and Right
// the creature row beside it, where Enter starts the entry, Backspace takes
// the generated name out, B, O and B are typed and Enter names the
// creature; Down reaches the next creature, named "Ann" in the same way;
// Left goes back to the team's name, whose Enter twice saves the team under
// its own name; Up, Right and Right reach Use, whose Enter makes it the team
// played with, and Down and Enter lead back to the main menu.
// Sixteen taps of Backspace, one every 20 ticks from the tick given: a
// name entry emptied.
void AddBackspaces(std::string& strKeys, uint32_t uTick) {
  for (int i = 0; i < 16; ++i, uTick += 20) shelltest::AddKeyPresses(strKeys, uTick, {14});
}

std::string CreatureKeys() {
  std::string strKeys = kTeamEditorKeys;
  strKeys.resize(strKeys.find("5100 205 down"));
  shelltest::AddKeyPresses(strKeys, 5100, {208, 205, 28});
  AddBackspaces(strKeys, 5200);
  shelltest::AddKeyPresses(strKeys, 5600, {48, 24, 48, 28, 208, 28});
  AddBackspaces(strKeys, 5800);
  shelltest::AddKeyPresses(strKeys, 6200, {30, 49, 49, 28, 203, 28});
  AddBackspaces(strKeys, 6400);
  shelltest::AddKeyPresses(strKeys, 6800, {44, 18, 32, 28, 200, 205, 205, 28, 208, 28});
  return strKeys;
}

// The saved team of that name in the save file's tree (its "TeamName"
// child holds the name); null when there is none.
const QebScript::Datum* SavedTeam(const QebScript::Datum* pNode, const char* pszName) {
  if (pNode == nullptr) return nullptr;
  const QebScript::Datum* pName = pNode->FindChild("TeamName");
  if (pName != nullptr && pName->GetValueText() != nullptr && std::string(pName->GetValueText()) == pszName &&
      pNode->FindChild("ZarnList") != nullptr)
    return pNode;
  for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
    if (const QebScript::Datum* pTeam = SavedTeam(pNode->GetChild(i), pszName)) return pTeam;
  return nullptr;
}

TEST(ZarnsTeamEditorTest, TwoCreaturesNamedInTheEditorAreSavedWithTheTeamInUse) {
  ScratchData data("team_editor_creatures");
  const std::string strUsed = "nds_user_team: \"zed\" is the team in use";
  const RunResult run = RunUntilBackAfter(data, CreatureKeys(), strUsed);
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  shelltest::ExpectInOrder(run.strOutput,
                           {"Flow scene 'Team Editor' entered", "nds_user_team: team \"zed\" made, 3 saved teams",
                            "nds_user_team: creature 3 of \"zed\" named \"bob\"",
                            "nds_user_team: creature 4 of \"zed\" named \"ann\"",
                            "nds_user_team: team \"zed\" saved in place", "is saved", strUsed, "is saved", kBackAtTheMenu});
  // The save file holds the team with both names, and as the team in use.
  const QebPtr<QebScript::Datum> file = shelltest::SavedMainData(data.User());
  ASSERT_TRUE(file) << run.strOutput;
  const QebScript::Datum* pTeam = SavedTeam(file.Get(), "zed");
  ASSERT_NE(pTeam, nullptr) << run.strOutput;
  std::vector<const QebScript::Datum*> creatures;
  shelltest::CollectNamed(pTeam->FindChild("ZarnList"), "Name", creatures);
  ASSERT_GE(creatures.size(), 4u);
  EXPECT_STREQ(creatures[2]->GetValueText(), "bob");
  EXPECT_STREQ(creatures[3]->GetValueText(), "ann");
  EXPECT_EQ(shelltest::SavedSetting(data.User(), "LastActiveTeam"), "zed");
  EXPECT_EQ(run.strOutput.find("Problem "), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
}

// In an 800 x 600 window on the test's own X server: the normal start's
// Enter, then at the main menu Down twice and Enter open the editor over
// the save's two teams (none of them in use, so none starred, and the first
// one loaded: its name in the team's two name entries, its creatures' names
// in their rows): its headings and buttons in the player's language, the
// saved teams and the resources a team can use, on a backdrop that hides
// the main menu. The picture of the editor, well after its fade, is the golden
// tests/shell/golden/TeamEditor.png; a key pressed after it ends the run.
constexpr const char* kWindowKeys = ZARNS_START_SCREEN_KEYS
    "ui 3160 208 down\nui 3163 208 up\nui 3260 208 down\nui 3263 208 up\nui 3360 28 down\nui 3370 28 up\n"
    "ui 11760 208 down\nui 11763 208 up\n";
constexpr const char* kEditorFrame = "12000";
// The scenes' fades move with the frames drawn: the main menu's fade-out
// and the editor's fade-in are drawn through before the picture.
constexpr uint32_t kEditorDrawnFrames = 240;

TEST(ZarnsTeamEditorTest, InAWindowTheEditorShowsItsHeadingsSavedTeamsResourcesAndButtons) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("team_editor_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, kWindowKeys);
  // The pointer rests in the top left corner, over no entry.
  bool bPlaced = false;
  const RunResult run = shelltest::RunNormalStartInAWindow(
      data, server, kEditorFrame, "Flow scene 'Team Editor' entered", 2, 2, bPlaced, [](const std::string& strOutput) {
        return strOutput.find("Key script: key 208 up at tick 12603") != std::string::npos;
      },
      kEditorDrawnFrames);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_TRUE(bPlaced) << run.strOutput;
  shelltest::ExpectInOrder(run.strOutput,
                           {"SaveGameMan: 2 saved teams of peep 1 loaded", "Flow scene 'Team Editor' entered"});
  goldentest::ExpectGoldenPicture(data.Root() / "user" / "zarns" / "Screenshots" / "Frame012000.png",
                                  "TeamEditor.png", "in_a_window", 8, 0.005);
}

}  // namespace

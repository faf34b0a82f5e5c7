// The team, loadout and scheme accessors: saved teams by name, the names
// the template and the name generator reserve, loadouts of a sibling
// record, the last deathmatch set-up and the last theme.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/input/ZarnNameGenerator.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {

using QebScript::Datum;

// Each test reads and writes the save of this one gamer. The id 0x404 in the theme test stands for
// a gamer that was never added.
constexpr uint64_t kTeamsGamer = 0x7EA;

// Each test starts with a gamer added on top of the program's template and either works on that
// data or puts its own small tree in place with SetMain. Edits go through SaveGameHelper; results
// are read back through its getters, the live tree or the written text.
class SaveGameHelperTeamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kTeamsGamer);
    // The reserved-name test depends on this list: "Boggy" comes from here.
    ZarnNameGenerator::Install("Boggy,Kipper", 0);
  }
  void TearDown() override {
    // Checked before the shutdown, so an accessor that returned early with the save lock still
    // held fails the test that called it, refused and failing calls included.
    EXPECT_EQ(SaveGame::GetLockDepth(), 0);
    ZarnNameGenerator::Shutdown();
    SaveGame::Shutdown();
    SaveGame::SetTemplate(nullptr);
  }
  // The 0 goes with "SiblingCode = 0" in the trees the loadout tests pass to SetMain; the two must
  // be changed together.
  static Sibling Sib() { return Sibling(QebPlatform::Gamer::CreateLocal(kTeamsGamer), 0); }
  // The whole main data as text. Comparing it before and after a call shows a change anywhere in
  // the save, not just in the field under test. The std::string takes its own copy before the
  // returned temporary goes away.
  static std::string Text() { return SaveData::WriteMainData(kTeamsGamer).c_str(); }
  // Gives each creature its own entered name, "Zarn0", "Zarn1" and so on, so a test can tell the
  // slots apart, while the no-UGC name is the same "Zarn" in each. The editable flag is left at
  // its default.
  static UserTeam Team(const char* pszName) {
    UserTeam team;
    team.SetNames(pszName, "", "Safe Team");
    for (uint32_t i = 0; i < UserTeam::kMaxZarns; ++i) {
      team.SetZarnName(i, ("Zarn" + std::to_string(i)).c_str());
      team.SetZarnNoUGCName(i, "Zarn");
    }
    team.SetSpeechBank("Speech.Saved");
    return team;
  }
  // The team names of the saved list, in order.
  static std::vector<std::string> Names() {
    uint32_t uCount = 0;
    const std::unique_ptr<UserTeam[]> teams = SaveGameHelper::LoadUserTeams(kTeamsGamer, uCount);
    std::vector<std::string> names;
    // The names are copied out because the team array is freed when this function returns.
    for (uint32_t i = 0; i < uCount; ++i) names.emplace_back(teams[i].GetTeamName().c_str());
    return names;
  }
  // ASSERT_TRUE needs a function that returns void. When it fails it leaves only this helper, and
  // the calling test runs on.
  static void SetMain(const std::string& strMain) { ASSERT_TRUE(savetest::AddGamerWith(kTeamsGamer, strMain)); }
};

// A creature name the online name check replaced is saved as the name it
// shows, the generated one: the entered name is not in the file.
TEST_F(SaveGameHelperTeamsTest, ACreatureNameTheNameCheckReplacedIsSavedAsItsVerifiedName) {
  SetMain("UserTeamList = { }");
  UserTeam team = Team("Checked");
  // Only slot 1 gets a verified name, so slot 0 shows that a creature without one is still saved
  // under its entered name.
  team.SetVerifiedZarnName(1, "Kipper");
  SaveGameHelper::SaveUserTeam(Sib(), &team);
  uint32_t uCount = 0;
  const std::unique_ptr<UserTeam[]> teams = SaveGameHelper::LoadUserTeams(kTeamsGamer, uCount);
  ASSERT_EQ(uCount, 1u);
  EXPECT_STREQ(teams[0].GetZarnName(1).c_str(), "Kipper");
  EXPECT_STREQ(teams[0].GetZarnName(0).c_str(), "Zarn0");
  // "Zarn1" can match only the entered name: the node names and the shared no-UGC name are "Zarn"
  // without a digit. The search also covers the case where both names were written side by side.
  EXPECT_EQ(Text().find("Zarn1"), std::string::npos) << Text();
}

TEST_F(SaveGameHelperTeamsTest, TeamsAreKeptOneEntryANameAndRenamedInPlace) {
  SetMain("UserTeamList = { }");
  UserTeam mine = Team("Mine");
  SaveGameHelper::SaveUserTeam(Sib(), &mine);
  // Saving the same team again must find its entry by name and rewrite it, not append a second
  // one.
  SaveGameHelper::SaveUserTeam(Sib(), &mine);
  EXPECT_EQ(Names(), std::vector<std::string>{"Mine"});
  UserTeam other = Team("Other");
  SaveGameHelper::SaveUserTeam(Sib(), &other);
  // A pending rename takes the place of the entry of the current name.
  mine.SetPendingName("Renamed");
  SaveGameHelper::SaveUserTeam(Sib(), &mine);
  // "Renamed" stands before "Other", so the entry kept its position; removing and appending it
  // would give the reverse order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Renamed", "Other"}));

  // Everything saved reads back.
  uint32_t uCount = 0;
  // Index 1 is "Other", which was saved just as Team built it, so the values checked below are the
  // ones set there.
  std::unique_ptr<UserTeam[]> teams = SaveGameHelper::LoadUserTeams(kTeamsGamer, uCount);
  ASSERT_EQ(uCount, 2u);
  EXPECT_STREQ(teams[1].GetNoUGCTeamName().c_str(), "Safe Team");
  EXPECT_STREQ(teams[1].GetSpeechBank().c_str(), "Speech.Saved");
  EXPECT_STREQ(teams[1].GetZarnName(7).c_str(), "Zarn7");
  EXPECT_TRUE(teams[1].IsEditable());

  // Deleting a name held twice removes both entries.
  SetMain("UserTeamList = { UserTeam = { TeamName = \"Twice\"; } UserTeam = { TeamName = \"Kept\"; } "
          "UserTeam = { TeamName = \"Twice\"; } }");
  SaveGameHelper::DeleteUserTeam(Sib(), "Twice");
  SaveGameHelper::DeleteUserTeam(Sib(), "kept");  // names compare byte for byte
  EXPECT_EQ(Names(), std::vector<std::string>{"Kept"});

  // Nothing for a sibling without a gamer, nor a null team.
  const std::string strBefore = Text();
  SaveGameHelper::SaveUserTeam(Sibling(), &other);
  SaveGameHelper::DeleteUserTeam(Sibling(), "Kept");
  // The getter gives null for a sibling without a gamer, so a caller must test the result before
  // using it.
  EXPECT_EQ(SaveGameHelper::GetUserTeams(Sibling(), uCount), nullptr);
  QebAssertCapture capture;
  SaveGameHelper::SaveUserTeam(Sib(), nullptr);
  EXPECT_TRUE(capture.HasExpression("pTeamData"));
  EXPECT_EQ(Text(), strBefore);
}

// A name the file could not carry never reaches the tree.
TEST_F(SaveGameHelperTeamsTest, NamesTheFileCannotCarryAreRefused) {
  // The last active team and the loadout already exist here, so an unchanged text means the name
  // was refused and not that there was nowhere to write it.
  SetMain("UserTeamList = { } LastActiveTeam = \"\"; SiblingList = { Sibling = { SiblingCode = 0; "
          "LoadoutList = { Loadout = { Name = \"Mine\"; } } } }");
  const std::string strBefore = Text();
  struct Case {
    const char* pszWhat;
    std::function<void()> call;
  };
  // Each case breaks one name: a quote in the team name, a pending name of 24 characters, a
  // percent sign in one creature's name, a leading blank, and a loadout name of 19 characters.
  const Case kCases[] = {
      {"team", [] {
         UserTeam t = Team("Quote\"Team");
         SaveGameHelper::SaveUserTeam(Sib(), &t);
       }},
      {"pending", [] {
         UserTeam t = Team("Fine");
         // The current name is valid and only the pending one is not, so the check must look at
         // the name that is about to be written.
         t.SetPendingName("Far too long a team name");
         SaveGameHelper::SaveUserTeam(Sib(), &t);
       }},
      {"creature", [] {
         UserTeam t = Team("Fine");
         // One bad creature name refuses the whole team: the text stays the same, so not even an
         // entry "Fine" without that creature appears.
         t.SetZarnName(3, "Per%sCent");
         SaveGameHelper::SaveUserTeam(Sib(), &t);
       }},
      {"last active", [] { SaveGameHelper::SetLastActiveTeam(Sib(), " Blank"); }},
      {"loadout", [] {
         // The name is checked inside the tree handed in, so a loadout built without
         // SetLoadoutName is held to the same rule.
         QebPtr<Datum> loadout = savetest::ParseTree("Loadout = { Name = \"A name far too long\"; }");
         SaveGameHelper::SetLoadout(Sib(), 0, loadout.Get());
       }},
  };
  for (const Case& c : kCases) {
    // A new capture for each case, so a record left by an earlier case cannot satisfy the check.
    QebAssertCapture capture;
    c.call();
    EXPECT_TRUE(capture.HasExpression("IsValidName")) << c.pszWhat;
    EXPECT_EQ(Text(), strBefore) << c.pszWhat;
  }
  QebPtr<Datum> loadout;
  SaveGameHelper::GetLoadout(loadout, Sib(), 0);
  ASSERT_TRUE(loadout);
  QebAssertCapture capture;
  SaveGameHelper::SetLoadoutName(loadout.Get(), "");
  // An empty name is refused too, and the loadout keeps the name it had.
  EXPECT_STREQ(SaveGameHelper::GetLoadoutName(loadout.Get()).c_str(), "Mine");
}

// A saved team whose creature list is short reads empty names for the
// missing creatures, without a read past the list; the editable flag is
// true unless saved.
TEST_F(SaveGameHelperTeamsTest, AShortCreatureListReadsEmptyNames) {
  // The first team has two creatures and no "Editable"; the second has no creature list at all.
  // The grenade flag stands beside the team list, not inside a team: it belongs to the gamer, and
  // loading copies it into the teams.
  SetMain("UserTeamList = { UserTeam = { TeamName = \"Short\"; ZarnList = { Zarn = { Name = \"One\"; } "
          "Zarn = { Name = \"Two\"; } } } UserTeam = { TeamName = \"Locked\"; Editable = false; } } "
          "UsesRewardGrenade = true;");
  uint32_t uCount = 0;
  std::unique_ptr<UserTeam[]> teams;
  {
    QebAssertCapture capture;
    teams = SaveGameHelper::LoadUserTeams(kTeamsGamer, uCount);
    // A short or missing creature list is normal data, so loading it must not raise an assert.
    EXPECT_EQ(capture.Count(), 0u);
  }
  ASSERT_EQ(uCount, 2u);
  EXPECT_STREQ(teams[0].GetZarnName(1).c_str(), "Two");
  for (uint32_t k = 2; k < UserTeam::kMaxZarns; ++k) EXPECT_TRUE(teams[0].GetZarnName(k).IsEmpty()) << k;
  EXPECT_TRUE(teams[0].IsEditable());
  EXPECT_FALSE(teams[1].IsEditable());
  EXPECT_TRUE(teams[1].UsesRewardGrenade());
  EXPECT_FALSE(teams[1].UsesRewardBazooka());
  EXPECT_TRUE(SaveGameHelper::GetUsesRewardGrenade(kTeamsGamer));
  EXPECT_EQ(SaveGameHelper::SetUsesRewardGrenade(kTeamsGamer, false), S_OK);
  EXPECT_FALSE(SaveGameHelper::GetUsesRewardGrenade(kTeamsGamer));
  // Not created when missing.
  QebAssertCapture quiet;
  // The setter rewrites an existing key only. "UsesRewardBazooka" is not in this tree, so the
  // write fails and the getter goes on reading false.
  EXPECT_EQ(SaveGameHelper::SetUsesRewardBazooka(kTeamsGamer, true), E_FAIL);
  EXPECT_FALSE(SaveGameHelper::GetUsesRewardBazooka(kTeamsGamer));
}

// Runs without SetMain, because both the reserved names and the starting teams checked at the end
// come from the template.
TEST_F(SaveGameHelperTeamsTest, ReservedNamesAreTheTemplatesAndTheRandomOnesByteForByte) {
  struct Case {
    const char* pszName;
    bool bTeam;
    bool bZarn;
  };
  // Team and creature names are reserved separately: "The Invaders" is taken only as a team,
  // "Gorb" only as a creature. "Boggy", from the generator's list, is taken as both. A different
  // case, as in "boggy", is free, and an empty name counts as not reserved.
  const Case kCases[] = {
      {"The Invaders", true, false}, {"the invaders", false, false}, {"Mud Larks", true, false},
      {"Boggy", true, true},         {"boggy", false, false},        {"Gorb", false, true},
      {"Marsh", false, true},        {"Mine", false, false},         {"", false, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(SaveGameHelper::IsReservedTeamName(c.pszName), c.bTeam) << c.pszName;
    EXPECT_EQ(SaveGameHelper::IsReservedZarnName(c.pszName), c.bZarn) << c.pszName;
  }
  // The template's teams are what a new gamer starts with.
  EXPECT_EQ(Names(), (std::vector<std::string>{"The Invaders", "Mud Larks"}));
}

TEST_F(SaveGameHelperTeamsTest, LoadoutsResizeAndTheirCreatureSlotsGrowOnDemand) {
  SetMain("SiblingList = { Sibling = { SiblingCode = 0; CurrentLoadout = 0; LoadoutList = { "
          "Loadout = { Name = \"First\"; } Loadout = { Name = \"Second\"; } } } }");
  SaveGameHelper::SetNumLoadouts(Sib(), 4);
  ASSERT_EQ(SaveGameHelper::GetNumLoadouts(Sib()), 4u);
  // Growing from 2 to 4 appends entries 2 and 3. They are bare nodes with the placeholder text
  // "asdf" and no children, so code reading a new loadout must cope with a missing name and
  // creature list.
  for (uint32_t i = 2; i < 4; ++i) {
    QebPtr<Datum> loadout;
    SaveGameHelper::GetLoadout(loadout, Sib(), i);
    ASSERT_TRUE(loadout);
    EXPECT_STREQ(loadout->GetNameText(), "Loadout");
    EXPECT_STREQ(loadout->GetValueText(), "asdf");
    EXPECT_EQ(loadout->GetChildCount(), 0u);
  }
  // Shrinking drops entries from the end: "First" at index 0 is the one that stays.
  SaveGameHelper::SetNumLoadouts(Sib(), 1);
  ASSERT_EQ(SaveGameHelper::GetNumLoadouts(Sib()), 1u);
  QebPtr<Datum> loadout;
  SaveGameHelper::GetLoadout(loadout, Sib(), 0);
  ASSERT_TRUE(loadout);
  EXPECT_STREQ(SaveGameHelper::GetLoadoutName(loadout.Get()).c_str(), "First");

  // Slot 5 of a loadout without creatures: six slots, the sixth set.
  SaveGameHelper::SetLoadoutZarnRef(loadout.Get(), 5, 42);
  const Datum* pZarns = loadout->FindChild("ZarnList");
  ASSERT_NE(pZarns, nullptr);
  ASSERT_EQ(pZarns->GetChildCount(), 6u);
  EXPECT_STREQ(pZarns->GetChild(5u)->GetValueText(), "42");
  EXPECT_EQ(SaveGameHelper::GetLoadoutZarnRef(loadout.Get(), 5), 42u);
  SaveGameHelper::SetLoadoutName(loadout.Get(), "Renamed");
  // The edited loadout is handed back with SetLoadout and then fetched into a second pointer, so
  // the checks below read what the save holds.
  SaveGameHelper::SetLoadout(Sib(), 0, loadout.Get());
  QebPtr<Datum> stored;
  SaveGameHelper::GetLoadout(stored, Sib(), 0);
  EXPECT_STREQ(SaveGameHelper::GetLoadoutName(stored.Get()).c_str(), "Renamed");
  EXPECT_EQ(SaveGameHelper::GetLoadoutZarnRef(stored.Get(), 5), 42u);
  {
    // A slot past the list, or far past any team, is reported and changes nothing.
    QebAssertCapture capture;
    // With six entries the last slot is 5, so 6 is the first one past the end. Reading does not
    // grow the list; it reports and gives 0.
    EXPECT_EQ(SaveGameHelper::GetLoadoutZarnRef(stored.Get(), 6), 0u);
    // The setter grows the list on demand, so it needs an upper limit: without one this index
    // would ask for billions of entries.
    SaveGameHelper::SetLoadoutZarnRef(stored.Get(), 4000000000u, 1);
    EXPECT_EQ(stored->FindChild("ZarnList")->GetChildCount(), 6u);
    EXPECT_TRUE(capture.HasExpression("LoadRef"));
    const QebPtr<Datum> bare = savetest::ParseTree("Loadout = { }");
    EXPECT_EQ(SaveGameHelper::GetLoadoutZarnRef(bare.Get(), 0), 0u);
    EXPECT_TRUE(capture.HasExpression("ZarnList"));
  }

  // The index is stored as given and not compared with the number of loadouts: one is left at this
  // point, and 3 still reads back.
  SaveGameHelper::SetCurrentLoadout(Sib(), 3);
  EXPECT_EQ(SaveGameHelper::GetCurrentLoadout(Sib()), 3u);
  EXPECT_TRUE(SaveGameHelper::GetClassUnlockOrder(Sib()).IsEmpty());
  // The sibling's tree has no entry for this order, so the getter gave an empty string above and
  // the setter makes the entry.
  SaveGameHelper::SetClassUnlockOrder(Sib(), "Scout,Heavy");
  EXPECT_STREQ(SaveGameHelper::GetClassUnlockOrder(Sib()).c_str(), "Scout,Heavy");
}

TEST_F(SaveGameHelperTeamsTest, TheDeathMatchSetUpReadsOnlyWhenEveryEntryFits) {
  struct Case {
    const char* pszNode;
    bool bRead;
  };
  // The values must fit in 8 bits. A "TeleportIn" of 300 is over 255 and fails the whole read; it
  // is not cut to 300 - 256 = 44. A missing entry, a node without children and a missing node fail
  // as well.
  const Case kCases[] = {
      {"LastDeathMatchScheme = { Name = \"Quick\"; RoundTime = 10; TurnTime = 45; RoundsToWin = 2; TeleportIn = 1; }",
       true},
      {"LastDeathMatchScheme = { Name = \"Quick\"; RoundTime = 10; TurnTime = 45; RoundsToWin = 2; TeleportIn = 300; }",
       false},
      {"LastDeathMatchScheme = { Name = \"Quick\"; RoundTime = 10; TurnTime = 45; RoundsToWin = 2; }", false},
      {"LastDeathMatchScheme = \"\";", false},
      {"", false},
  };
  for (const Case& c : kCases) {
    SetMain(c.pszNode);
    SaveGameHelper::DeathMatchSetup setup;
    QebAssertCapture quiet;
    // Any result of 0 or above counts as success for an HRESULT.
    EXPECT_EQ(SaveGameHelper::GetLastDeathMatchSetup(kTeamsGamer, setup) >= 0, c.bRead) << c.pszNode;
    if (c.bRead) {
      EXPECT_EQ(setup.uTurnTime, 45u);
    }
  }
  // Written in order, each value its low 8 bits.
  SetMain("");
  SaveGameHelper::DeathMatchSetup setup;
  setup.Name = "Mine";
  // 0x105 is 261. Its low 8 bits are 0x05, so the save holds "RoundTime=5". The setter cuts a
  // large value, while the getter refuses one.
  setup.uRoundTime = 0x105;
  setup.uTurnTime = 30;
  setup.uRoundsToWin = 3;
  setup.uTeleportIn = 1;
  SaveGameHelper::SetLastDeathMatchSetup(kTeamsGamer, setup);
  // Looked up after the write, since the empty main data had no such node before; the setter made
  // it.
  const Datum* pNode = SaveGame::GetUserDatum(kTeamsGamer, "LastDeathMatchScheme");
  ASSERT_NE(pNode, nullptr);
  // Joins the children in tree order, so one comparison covers names, values and order, and an
  // extra child would show as well.
  std::string strOrder;
  for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
    strOrder += std::string(pNode->GetChild(i)->GetNameText()) + "=" + pNode->GetChild(i)->GetValueText() + " ";
  EXPECT_EQ(strOrder, "Name=Mine RoundTime=5 TurnTime=30 RoundsToWin=3 TeleportIn=1 ");
  SaveGameHelper::DeathMatchSetup back;
  ASSERT_EQ(SaveGameHelper::GetLastDeathMatchSetup(kTeamsGamer, back), S_OK);
  EXPECT_STREQ(back.Name.c_str(), "Mine");
}

TEST_F(SaveGameHelperTeamsTest, TheLastThemeDefaultsToChina) {
  SetMain("");
  XString theme;
  // The key is missing here, and the getter supplies the default without failing.
  EXPECT_STREQ(SaveGameHelper::GetLastPlayedTheme(theme, kTeamsGamer).c_str(), "china");
  // Unlike the reward flags, this key is made when it is missing.
  EXPECT_EQ(SaveGameHelper::SetLastPlayedTheme(kTeamsGamer, "farm"), S_OK);
  EXPECT_STREQ(SaveGameHelper::GetLastPlayedTheme(theme, kTeamsGamer).c_str(), "farm");
  EXPECT_STREQ(SaveGame::GetUserDatum(kTeamsGamer, "LastPlayedTheme")->GetValueText(), "farm");
  QebAssertCapture capture;
  // A gamer without main data still reads the default theme, but the write fails and the assert is
  // recorded.
  EXPECT_STREQ(SaveGameHelper::GetLastPlayedTheme(theme, 0x404).c_str(), "china");
  EXPECT_EQ(SaveGameHelper::SetLastPlayedTheme(0x404, "farm"), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("pSaveData != NULL"));
}

// The saved-team manager over the save accessors: what a player's save
// holds after the teams are loaded, edited and saved.
TEST_F(SaveGameHelperTeamsTest, TheTeamManagerLoadsFromAndSavesIntoTheGamersSave) {
  // Two teams share the name "Alpha" with different creatures, to show which one is loaded. The
  // third has an overlong name, format characters in a creature name and nine creatures, one more
  // than is loaded. The reward flags differ, so swapping them would be noticed.
  SetMain("UserTeamList = { UserTeam = { TeamName = \"Alpha\"; ZarnList = { Zarn = { Name = \"Boggy\"; } } } "
          "UserTeam = { TeamName = \"Alpha\"; ZarnList = { Zarn = { Name = \"Twin\"; } } } "
          "UserTeam = { TeamName = \"A name of far more than sixteen letters\"; ZarnList = { "
          "Zarn = { Name = \"%s%n\"; } Zarn = { Name = \"1\"; } Zarn = { Name = \"2\"; } Zarn = { Name = \"3\"; } "
          "Zarn = { Name = \"4\"; } Zarn = { Name = \"5\"; } Zarn = { Name = \"6\"; } Zarn = { Name = \"7\"; } "
          "Zarn = { Name = \"Ninth\"; } } } } "
          "LastActiveTeam = \"Alpha\"; UsesRewardBazooka = true; UsesRewardGrenade = false;");
  QebAssertCapture asserts;
  UserMan::Clear();
  // Load(0) and Save(0, ...) name the player by index, so index 0 must be tied to the sibling
  // before the manager is used.
  UserMan::SetPeep(0, true, Sib());
  // The manager reaches the save through this installed access, so it must be set before Load.
  UserTeamMan::SetSaveAccess(SaveGameHelper::GetUserTeamSaveAccess());
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  pTeams->Clear();
  pTeams->Load(0);
  // The first of the two Alphas only; the long name and its creatures are
  // loaded as entered (shown as text, never as a format), the ninth
  // creature is not.
  ASSERT_EQ(pTeams->GetTeamCount(), 2u);
  EXPECT_STREQ(pTeams->GetTeam(0)->GetZarnName(0).c_str(), "Boggy");
  // "LastActiveTeam" names "Alpha", which is what marks this team as in use after loading.
  EXPECT_TRUE(pTeams->GetTeam(0)->IsInUse());
  EXPECT_TRUE(pTeams->GetTeam(0)->UsesRewardBazooka());
  EXPECT_STREQ(pTeams->GetTeam(1)->GetTeamName().c_str(), "A name of far more than sixteen letters");
  EXPECT_STREQ(pTeams->GetTeam(1)->GetZarnName(0).c_str(), "%s%n");
  EXPECT_STREQ(pTeams->GetTeam(1)->GetZarnName(7).c_str(), "7");
  // Loading is more lenient than saving: a team whose name would not pass the check is still shown
  // to the player.
  EXPECT_FALSE(UserTeamMan::IsValidTeamName(pTeams->GetTeam(1)->GetTeamName().c_str()));

  // A rename: the block of the new name takes the old one's place, and
  // the last active team follows.
  UserTeam edited = pTeams->GetTeamCopy(0);
  edited.SetPendingName("Omega");
  edited.SetZarnName(1, "Kipper");
  // The edits are made on a copy and reach the manager only with SetTeam; Save then writes them to
  // the gamer's save.
  pTeams->SetTeam(0, edited);
  pTeams->Save(0, false);
  const std::vector<std::string> names = Names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], "Omega");
  // The save held two "Alpha" blocks. After the rename neither is left, so the old name cannot
  // come back on the next load.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Alpha"), 0);
  EXPECT_STREQ(SaveGameHelper::GetLastActiveTeam(Sib()).c_str(), "Omega");
  uint32_t uCount = 0;
  const std::unique_ptr<UserTeam[]> saved = SaveGameHelper::LoadUserTeams(kTeamsGamer, uCount);
  ASSERT_GE(uCount, 1u);
  EXPECT_STREQ(saved[0].GetZarnName(1).c_str(), "Kipper");
  EXPECT_TRUE(SaveGameHelper::GetUsesRewardBazooka(kTeamsGamer));
  // The team whose names the file cannot carry is refused, its block kept
  // as it was.
  EXPECT_TRUE(asserts.HasExpression("UserDataCache::IsValidName(pszName)"));
  EXPECT_EQ(std::count(names.begin(), names.end(), "A name of far more than sixteen letters"), 1);

  // Deleting the in-use team removes its block and passes the mark on.
  pTeams->DeleteTeam(0, "Omega");
  const std::vector<std::string> after = Names();
  EXPECT_EQ(std::count(after.begin(), after.end(), "Omega"), 0);
  // Deleting one team must leave the block with the unsaveable name alone, although the manager
  // cannot write that block itself.
  EXPECT_EQ(std::count(after.begin(), after.end(), "A name of far more than sixteen letters"), 1);
  pTeams->Clear();
  // The manager and the user table outlive the test, so the access and the player entry are taken
  // out again before the save system shuts down.
  UserTeamMan::SetSaveAccess(UserTeamMan::SaveAccess{});
  UserMan::Clear();
}

}  // namespace

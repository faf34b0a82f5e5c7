// Saved teams: the team value, the name rule and the manager's list, with
// the save data recorded through the manager's access hooks.
#include "game/input/UserTeamMan.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/input/UserMan.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// The save data as the hooks see it: per gamer, the team blocks by name in
// order, the last active team and the reward flags.
struct FakeSave {
  std::vector<UserTeam> blocks;
  std::string lastActive;
  std::vector<std::string> log;
  bool bGrenade = false, bBazooka = false;
  int iSavesNow = 0;
  int iEdited = -1;
  std::vector<std::string> editedTeams;  // the teams handed to the editor, in order
};
FakeSave g_Save;

UserTeamMan::SaveAccess FakeAccess() {
  UserTeamMan::SaveAccess a;
  a.pfnReadTeams = [](const Sibling& s, std::vector<UserTeam>& teams, XString& last) {
    if (s.GetGamerCode() == 0) return false;
    teams = g_Save.blocks;
    last = XString(g_Save.lastActive.c_str());
    return true;
  };
  a.pfnWriteTeam = [](const Sibling&, const UserTeam& team) {
    const XString name = team.HasPendingName() ? team.GetPendingName() : team.GetTeamName();
    g_Save.log.push_back("write " + std::string(name.c_str()));
    UserTeam block = team;
    block.SetNames(name, "", team.GetNoUGCTeamName());
    for (UserTeam& b : g_Save.blocks)
      if (b.GetTeamName() == team.GetTeamName()) {
        b = block;
        return;
      }
    g_Save.blocks.push_back(block);
  };
  a.pfnDeleteTeam = [](const Sibling&, const char* pszName) {
    g_Save.log.push_back("delete " + std::string(pszName));
    for (size_t i = 0; i < g_Save.blocks.size(); ++i)
      if (g_Save.blocks[i].GetTeamName() == pszName) {
        g_Save.blocks.erase(g_Save.blocks.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  };
  a.pfnWriteLastActiveTeam = [](const Sibling&, const char* pszName) { g_Save.lastActive = pszName; };
  a.pfnWriteRewardFlags = [](const Sibling&, bool bGrenade, bool bBazooka) {
    g_Save.bGrenade = bGrenade;
    g_Save.bBazooka = bBazooka;
  };
  a.pfnReportTeamEdited = [](const Sibling&, uint32_t uIndex) { g_Save.iEdited = static_cast<int>(uIndex); };
  a.pfnSaveNow = [] { ++g_Save.iSavesNow; };
  a.pfnSetEditedTeam = [](const UserTeam& team) { g_Save.editedTeams.emplace_back(team.GetTeamName().c_str()); };
  return a;
}

UserTeam Named(const char* pszName, PeepIndex uOwner = 0) {
  UserTeam team(uOwner);
  team.SetTeamName(pszName);
  return team;
}

std::vector<std::string> Names(const UserTeamMan& man) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < man.GetTeamCount(); ++i)
    names.emplace_back(const_cast<UserTeamMan&>(man).GetTeam(static_cast<int32_t>(i))->GetTeamName().c_str());
  return names;
}

class UserTeamManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Save = FakeSave{};
    UserMan::Clear();
    UserMan::SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(0x51), 0));
    UserMan::SetPeep(1, true, Sibling(QebPlatform::Gamer::CreateLocal(0x52), 0));
    UserTeamMan::SetSaveAccess(FakeAccess());
    m_pMan = UserTeamMan::GetInstance();
    m_pMan->Clear();
  }
  void TearDown() override {
    m_pMan->Clear();
    UserTeamMan::SetSaveAccess(UserTeamMan::SaveAccess{});
    UserMan::Clear();
  }
  UserTeamMan* m_pMan = nullptr;
};

TEST(UserTeamTest, TheNameRule) {
  struct Case {
    const char* pszName;
    bool bValid;
  };
  const std::string sixteenTwoByte = [] {
    std::string s;
    for (int i = 0; i < 16; ++i) s += "\xC3\xA9";  // é
    return s;
  }();
  const std::string seventeenTwoByte = sixteenTwoByte + "\xC3\xA9";
  const Case cases[] = {
      {"", false},
      {"ABCDEFGHIJKLMNOP", true},
      {"ABCDEFGHIJKLMNOPQ", false},
      {sixteenTwoByte.c_str(), true},
      {seventeenTwoByte.c_str(), false},
      {" Lead", false},
      {"Trail ", false},
      {"\tLead", false},
      {"Trail\t", false},
      {"In side", true},
      {"100%", false},
      {"Say \"hi\"", false},
      // Broken UTF-8: a cut character, a lone continuation byte, an
      // overlong form, a surrogate and a code above U+10FFFF.
      {"Team\xC3", false},
      {"\x80Team", false},
      {"\xC0\xAF", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xF0\x9F\x90\xB8 Frog", true},
      {nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UserTeamMan::IsValidTeamName(c.pszName), c.bValid) << (c.pszName ? c.pszName : "(null)");
}

TEST(UserTeamTest, RenamingKeepsThePreviousNameAndVerifiedNamesShowFirst) {
  UserTeam team;
  EXPECT_EQ(team.GetOwner(), 0u);
  EXPECT_TRUE(team.IsEditable());
  EXPECT_FALSE(team.IsChanged());
  team.SetTeamName("First");
  EXPECT_STREQ(team.GetPreviousTeamName().c_str(), "First");  // an empty team: previous = new
  EXPECT_TRUE(team.IsChanged());
  team.SetTeamName("Second");
  EXPECT_STREQ(team.GetPreviousTeamName().c_str(), "First");
  EXPECT_STREQ(team.GetTeamName().c_str(), "Second");
  team.SetVerifiedTeamName("Checked");
  team.SetZarnName(3, "Boggy");
  team.SetVerifiedZarnName(3, "Kipper");
  EXPECT_STREQ(team.GetTeamName().c_str(), "Checked");
  EXPECT_STREQ(team.GetZarnName(3).c_str(), "Kipper");
  team.ClearVerifiedNames();
  EXPECT_STREQ(team.GetTeamName().c_str(), "Second");
  EXPECT_STREQ(team.GetZarnName(3).c_str(), "Boggy");
  // Past the eighth creature nothing is stored.
  team.SetZarnName(8, "Nine");
  EXPECT_TRUE(team.GetZarnName(8).IsEmpty());
}

TEST(UserTeamTest, ACopyStartsUnchangedButAnAssignmentKeepsTheFlag) {
  UserTeam team(4);
  team.SetSpeechBank("Speech.Saved");
  ASSERT_TRUE(team.IsChanged());
  const UserTeam copy(team);
  EXPECT_FALSE(copy.IsChanged());
  EXPECT_EQ(copy.GetOwner(), 4u);
  EXPECT_STREQ(copy.GetSpeechBank().c_str(), "Speech.Saved");
  UserTeam assigned;
  assigned = team;
  EXPECT_TRUE(assigned.IsChanged());
  // The marks: the resource and reward setters mark, the verified and
  // NoUGC setters do not.
  UserTeam quiet;
  quiet.SetVerifiedTeamName("V");
  quiet.SetNoUGCTeamName("N");
  quiet.SetZarnNoUGCName(0, "Z");
  quiet.SetVerifiedZarnName(0, "V");
  EXPECT_FALSE(quiet.IsChanged());
  quiet.SetUsesRewardGrenade(true);
  EXPECT_TRUE(quiet.IsChanged());
}

TEST_F(UserTeamManTest, TheListLookupsAndTheLimitOfTwentyPerOwner) {
  QebAssertCapture asserts;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(m_pMan->AddTeam(Named(("Team" + std::to_string(i)).c_str())));
  EXPECT_FALSE(m_pMan->CanAddTeam(0));
  EXPECT_TRUE(m_pMan->CanAddTeam(1));
  // AddTeam itself still appends a team of a new name, and refuses only
  // the same entered name of the same owner.
  EXPECT_TRUE(m_pMan->AddTeam(Named("Extra")));
  EXPECT_FALSE(m_pMan->AddTeam(Named("Team3")));
  EXPECT_TRUE(m_pMan->AddTeam(Named("Team3", 1)));
  EXPECT_EQ(m_pMan->GetTeamCount(), 22u);
  EXPECT_EQ(m_pMan->FindTeamByName(1, "Team3"), 21);
  EXPECT_EQ(m_pMan->FindTeamByName(0, "team3"), -1);  // exact, case-sensitive
  EXPECT_TRUE(m_pMan->HasTeam(0, "Extra"));
  EXPECT_EQ(m_pMan->FindTeam(0, "Nope"), nullptr);
  EXPECT_EQ(m_pMan->CollectTeams(1).size(), 1u);
  EXPECT_EQ(m_pMan->GetTeam(22), nullptr);
  EXPECT_EQ(asserts.Count(), 0u);
  const UserTeam fallback = m_pMan->GetTeamCopy(22);
  EXPECT_TRUE(asserts.HasExpression("0 && \"FAILED TO FIND THE USER TEAM\""));
  EXPECT_TRUE(fallback.GetTeamName().IsEmpty());
  m_pMan->SetTeam(22, Named("Ignored"));
  EXPECT_EQ(m_pMan->GetTeamCount(), 22u);
  m_pMan->RemoveTeamsOfOwner(0);
  EXPECT_EQ(Names(*m_pMan), (std::vector<std::string>{"Team3"}));
  EXPECT_TRUE(g_Save.log.empty());  // the save data keeps them
}

TEST_F(UserTeamManTest, InUseAndRewardsFollowTheOwner) {
  for (const char* p : {"A", "B", "C"}) m_pMan->AddTeam(Named(p));
  m_pMan->AddTeam(Named("B", 1));
  EXPECT_EQ(m_pMan->FindTeamForPeep(0), nullptr);
  m_pMan->SetTeamInUse(0, "B");
  m_pMan->SetTeamInUse(1, "B");
  ASSERT_NE(m_pMan->FindTeamForPeep(0), nullptr);
  EXPECT_EQ(m_pMan->FindTeamForPeep(0), m_pMan->GetTeam(1));
  m_pMan->SetTeamInUse(0, "C");
  EXPECT_EQ(m_pMan->FindTeamForPeep(0), m_pMan->GetTeam(2));
  EXPECT_FALSE(m_pMan->GetTeam(1)->IsInUse());
  EXPECT_TRUE(m_pMan->GetTeam(3)->IsInUse());  // another owner's team stays
  for (uint32_t i = 0; i < 4; ++i) m_pMan->GetTeam(static_cast<int32_t>(i))->ClearChanged();
  m_pMan->SetUsesRewardBazooka(0, true);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(m_pMan->GetTeam(i)->UsesRewardBazooka());
    EXPECT_TRUE(m_pMan->GetTeam(i)->IsChanged());
  }
  EXPECT_FALSE(m_pMan->GetTeam(3)->UsesRewardBazooka());
}

TEST_F(UserTeamManTest, DeletingMovesTheLastTeamIntoTheGapAndPassesTheInUseMark) {
  for (const char* p : {"A", "B", "C", "D"}) m_pMan->AddTeam(Named(p));
  m_pMan->DeleteTeam(0, "B");
  EXPECT_EQ(Names(*m_pMan), (std::vector<std::string>{"A", "D", "C"}));
  EXPECT_EQ(g_Save.log, (std::vector<std::string>{"delete B"}));
  // The in-use team deleted: the first listed becomes the owner's.
  m_pMan->SetTeamInUse(0, "C");
  m_pMan->DeleteTeam(0, "C");
  ASSERT_NE(m_pMan->FindTeamForPeep(0), nullptr);
  EXPECT_STREQ(m_pMan->FindTeamForPeep(0)->GetTeamName().c_str(), "A");
  // When the first listed is another owner's, the owner has none in use.
  m_pMan->Clear();
  m_pMan->AddTeam(Named("Other", 1));
  m_pMan->AddTeam(Named("Mine", 0));
  m_pMan->SetTeamInUse(0, "Mine");
  m_pMan->DeleteTeam(0, "Mine");
  EXPECT_EQ(m_pMan->FindTeamForPeep(0), nullptr);
  EXPECT_FALSE(m_pMan->GetTeam(0)->IsInUse());
  // A name that matches nothing changes nothing.
  g_Save.log.clear();
  m_pMan->DeleteTeam(0, "Nobody");
  EXPECT_TRUE(g_Save.log.empty());
  // The name may be the deleted team's own text.
  m_pMan->AddTeam(Named("Self", 1));
  m_pMan->DeleteTeam(1, m_pMan->GetTeam(1)->GetTeamName().c_str());
  EXPECT_EQ(g_Save.log, (std::vector<std::string>{"delete Self"}));
}

TEST_F(UserTeamManTest, LoadKeepsTheFirstOfAShownNameAndMarksTheLastActiveTeam) {
  UserTeam a = Named("Alpha");
  a.SetZarnName(0, "Boggy");
  UserTeam twin = Named("Alpha");
  twin.SetZarnName(0, "Other");
  UserTeam b = Named("Bravo");
  UserTeam verified = Named("Entered");
  verified.SetVerifiedTeamName("Bravo");  // shows as Bravo: dropped too
  g_Save.blocks = {a, twin, b, verified};
  g_Save.lastActive = "Bravo";
  m_pMan->Load(1);
  EXPECT_EQ(Names(*m_pMan), (std::vector<std::string>{"Alpha", "Bravo"}));
  EXPECT_STREQ(m_pMan->GetTeam(0)->GetZarnName(0).c_str(), "Boggy");
  EXPECT_EQ(m_pMan->GetTeam(0)->GetOwner(), 1u);
  EXPECT_FALSE(m_pMan->GetTeam(0)->IsChanged());
  ASSERT_NE(m_pMan->FindTeamForPeep(1), nullptr);
  EXPECT_STREQ(m_pMan->FindTeamForPeep(1)->GetTeamName().c_str(), "Bravo");
  // A second owner's save holding a name already listed (of any owner)
  // loads without it.
  m_pMan->Load(0);
  EXPECT_EQ(m_pMan->GetTeamCount(), 2u);
  // A peep without save data loads nothing.
  m_pMan->Load(7);
  EXPECT_EQ(m_pMan->GetTeamCount(), 2u);
}

// The editor opens on the team the save has in use, and on the first team
// the load lists when none is in use (a last active team the save no longer
// holds included); a load that lists nothing leaves the editor's team.
TEST_F(UserTeamManTest, LoadHandsTheEditorTheTeamInUseOrElseTheFirstTeamItListed) {
  struct Case {
    std::vector<const char*> blocks;
    const char* pszLastActive;
    std::vector<std::string> edited;
  } const kCases[] = {
      {{"Alpha", "Bravo"}, "Bravo", {"Bravo"}},
      {{"Alpha", "Bravo"}, "", {"Alpha"}},
      {{"Alpha", "Bravo"}, "Gone", {"Alpha"}},
      {{}, "", {}},
  };
  for (const Case& c : kCases) {
    m_pMan->Clear();
    g_Save = FakeSave{};
    for (const char* pszName : c.blocks) g_Save.blocks.push_back(Named(pszName));
    g_Save.lastActive = c.pszLastActive;
    m_pMan->Load(0);
    EXPECT_EQ(g_Save.editedTeams, c.edited) << c.pszLastActive;
  }
  // A second owner whose teams are all listed already hands nothing over;
  // one with a team of its own hands that team over.
  g_Save.editedTeams.clear();
  m_pMan->Load(1);
  EXPECT_TRUE(g_Save.editedTeams.empty());
  m_pMan->Clear();
  g_Save.blocks = {Named("Alpha")};
  m_pMan->Load(0);
  g_Save.blocks = {Named("Alpha"), Named("Charlie")};
  g_Save.editedTeams.clear();
  m_pMan->Load(1);
  EXPECT_EQ(g_Save.editedTeams, (std::vector<std::string>{"Charlie"}));
}

TEST_F(UserTeamManTest, SaveWritesTheOwnersTeamsAndAPendingRenameReplacesTheOldBlock) {
  g_Save.blocks = {Named("Alpha"), Named("Bravo")};
  g_Save.lastActive = "Alpha";
  m_pMan->Load(0);
  m_pMan->AddTeam(Named("Elsewhere", 1));
  UserTeam edited = m_pMan->GetTeamCopy(0);
  edited.SetPendingName("Zulu");
  edited.SetZarnName(2, "Pickle");
  m_pMan->SetTeam(0, edited);
  m_pMan->SetUsesRewardGrenade(0, true);
  m_pMan->Save(0, true);
  // Bravo's block is written too; Zulu replaces Alpha's block in place.
  EXPECT_EQ(g_Save.log, (std::vector<std::string>{"write Zulu", "write Bravo"}));
  std::vector<std::string> blocks;
  for (const UserTeam& t : g_Save.blocks) blocks.emplace_back(t.GetTeamName().c_str());
  EXPECT_EQ(blocks, (std::vector<std::string>{"Zulu", "Bravo"}));
  EXPECT_STREQ(g_Save.blocks[0].GetZarnName(2).c_str(), "Pickle");
  EXPECT_EQ(g_Save.lastActive, "Zulu");
  EXPECT_TRUE(g_Save.bGrenade);
  EXPECT_FALSE(g_Save.bBazooka);
  EXPECT_EQ(g_Save.iEdited, 1);  // the last edited index
  EXPECT_EQ(g_Save.iSavesNow, 1);
  const UserTeam* pRenamed = m_pMan->GetTeam(0);
  EXPECT_STREQ(pRenamed->GetTeamName().c_str(), "Zulu");
  EXPECT_STREQ(pRenamed->GetPreviousTeamName().c_str(), "Alpha");
  EXPECT_FALSE(pRenamed->HasPendingName());
  for (uint32_t i = 0; i < m_pMan->GetTeamCount(); ++i)
    EXPECT_FALSE(m_pMan->GetTeam(static_cast<int32_t>(i))->IsChanged());
  // Without save-now: written, but no tally and no save started.
  g_Save.iEdited = -1;
  m_pMan->GetTeam(1)->SetFanFare("Fanfare.Horn");
  m_pMan->Save(0, false);
  EXPECT_EQ(g_Save.iEdited, -1);
  EXPECT_EQ(g_Save.iSavesNow, 1);
}

// A rename to a name another listed team already shows is dropped: the
// team keeps its name and block, and no second block of that name is
// written (the next load would drop one of the two teams).
TEST_F(UserTeamManTest, ARenameToTheNameOfAnotherTeamIsDroppedAndBothTeamsKeepTheirBlocks) {
  g_Save.blocks = {Named("Alpha"), Named("Bravo")};
  m_pMan->Load(0);
  UserTeam edited = m_pMan->GetTeamCopy(0);
  edited.SetPendingName("Bravo");
  m_pMan->SetTeam(0, edited);
  m_pMan->Save(0, false);
  std::vector<std::string> blocks;
  for (const UserTeam& t : g_Save.blocks) blocks.emplace_back(t.GetTeamName().c_str());
  EXPECT_EQ(blocks, (std::vector<std::string>{"Alpha", "Bravo"}));
  EXPECT_STREQ(m_pMan->GetTeam(0)->GetTeamName().c_str(), "Alpha");
  EXPECT_FALSE(m_pMan->GetTeam(0)->HasPendingName());
  // Its own name again is no clash.
  edited = m_pMan->GetTeamCopy(1);
  edited.SetPendingName("Bravo");
  m_pMan->SetTeam(1, edited);
  m_pMan->Save(0, false);
  EXPECT_STREQ(m_pMan->GetTeam(1)->GetTeamName().c_str(), "Bravo");
  EXPECT_EQ(g_Save.blocks.size(), 2u);
}

TEST_F(UserTeamManTest, AnInUseTeamWithoutAValidSiblingWritesNoRewardFlags) {
  QebAssertCapture asserts;
  UserMan::SetPeep(2, true, Sibling());
  m_pMan->AddTeam(Named("Lone", 2));
  m_pMan->SetTeamInUse(2, "Lone");
  m_pMan->SetUsesRewardBazooka(2, true);
  m_pMan->Save(2, false);
  EXPECT_TRUE(asserts.HasExpression("userSibling.IsValid()"));
  EXPECT_FALSE(g_Save.bBazooka);
  EXPECT_TRUE(g_Save.log.empty());  // no gamer: no block is written
}

TEST_F(UserTeamManTest, OneManagerAtATime) {
  QebAssertCapture asserts;
  {
    // A second manager is reported; the first stays the instance.
    UserTeamMan* pSecond = new UserTeamMan;
    EXPECT_TRUE(asserts.HasExpression("m_pInstance == 0 && \"Instance already exists!\""));
    pSecond->AddRef();
    pSecond->Release();
  }
  EXPECT_EQ(UserTeamMan::GetInstance(), m_pMan);
}

}  // namespace

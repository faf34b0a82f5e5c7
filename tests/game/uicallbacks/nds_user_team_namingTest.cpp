// The team editor's naming, saving and team choice over a few saved teams:
// the name rule answered with each primer's invalid-name event, creating at
// most 20 teams by every path (the limit event alone at the limit), saving
// under the edit team's own name in place and under a new one as a second
// team, renaming, the saved-team list's star and change marks, deleting,
// reverting, creature names and using a team while the save manager works.
#include "game/uicallbacks/nds_user_team.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/ui/cVI2_2DButton.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "game/input/ZarnNameGenerator.h"
#include "game/saves/SaveGameMan.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "tests/game/uicallbacks/TeamFieldsTestSupport.h"

namespace {

using namespace NDSInterface_user_team;
using teamfieldstest::RunList;
using teamfieldstest::Team;

class NdsUserTeamNamingTest : public teamfieldstest::TeamFieldsTest {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    TeamFieldsTest::SetUp();
    ZarnNameGenerator::Install("Gen1,Gen2,Gen3,Gen4,Gen5,Gen6,Gen7,Gen8,Gen9,Gen10,Gen11,Gen12", 1);
    GuiTestTexts::Set("Gui.Common.Star", "(*)");
    ResetPendingUse();
    cVI2_2DSystem::GetInstance();
    m_pScene = std::make_unique<cVI2_2DScene>();
    m_pScene->Initialise(0);
    m_pEntry = static_cast<cVI2_2DTextEntry*>(Item(VI2UI_TYPE_TEXT_ENTRY));
    m_pButton = static_cast<cVI2_2DButton*>(Item(VI2UI_TYPE_BUTTON));
  }
  void TearDown() override {
    ResetPendingUse();
    m_pScene.reset();
    cVI2_2DSystem::DestroyInstance();
    GuiTestTexts::Clear();
    ZarnNameGenerator::Shutdown();
    SaveGameMan::GetInstance()->Clear();
    TeamFieldsTest::TearDown();
    QebScript::Datum::ShutdownSystem();
  }
  // An item of the scene with the five user events.
  cVI2_2DP* Item(uint16_t uType, cVI2_2DP* pParent = nullptr) {
    cVI2_2DP* pItem =
        m_pScene->CreateItem(uType, XID(uType, m_uNext++).ToU32(), pParent ? pParent->GetID().ToU32() : 0u);
    EXPECT_NE(pItem, nullptr);
    for (int32_t n = 1; n <= 5; ++n) pItem->GetOrCreateEventSystem()->GetOrCreateEvent(kItemEventUser1 - 1 + n);
    return pItem;
  }
  // The user events (1 to 5) started since the last call, in order.
  static std::vector<int> Started(cVI2_2DP* pItem) {
    std::vector<int> started;
    for (int32_t n = 1; n <= 5; ++n) {
      cVI2_2DEvent* pEvent = pItem->GetOrCreateEventSystem()->GetOrCreateEvent(kItemEventUser1 - 1 + n);
      if (pEvent->IsActive()) started.push_back(n);
      pEvent->SetActive(false);
    }
    return started;
  }
  // A user action on the primer with the item holding the text.
  int Act(int (*pfn)(cNDS_Query*), cVI2_2DP* pItem, const char* pszText, XID context = XID()) {
    if (pItem == m_pEntry) m_pEntry->SetText(pszText, true);
    if (pItem == m_pButton) m_pButton->SetTitle(pszText, true);
    cNDS_Query query;
    query.m_pItem = pItem;
    query.m_ContextID = context;
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    return pfn(&query);
  }
  static std::string EntryText(uint16_t uIndex) {
    cNDS_Query query;
    query.m_ContextID = XID(kUserTeamType, uIndex);
    EXPECT_EQ(NDSPRIMER_SavedTeamEntry(&query), 1);
    return query.m_DisplayText.c_str();
  }
  static std::vector<std::string> SavedNames() {
    std::vector<std::string> names;
    for (const UserTeam& block : teamfieldstest::g_TeamSave.blocks) names.emplace_back(block.GetTeamName().c_str());
    return names;
  }
  static void FinishSaving() {
    for (int i = 0; i < 1000 && !SaveGameMan::GetInstance()->IsIdle(); ++i)
      SaveGameMan::GetInstance()->LogicalUpdate(1.0f / 60.0f);
  }

  std::unique_ptr<cVI2_2DScene> m_pScene;
  uint16_t m_uNext = 2;
  cVI2_2DTextEntry* m_pEntry = nullptr;
  cVI2_2DButton* m_pButton = nullptr;
};

// Each naming primer refuses a bad name with its own invalid-name event
// and stores nothing: 17 characters, a blank at either end, '%', '"' and
// nothing at all (broken UTF-8 never reaches them: the entry keeps whole
// characters, and the name rule refuses it).
TEST_F(NdsUserTeamNamingTest, BadNamesAreRefusedWithTheInvalidNameEvent) {
  Teams().AddTeam(Team("Reds", true));
  Cache().SetEditTeam(*Teams().GetTeam(0));
  struct Primer {
    int (*pfn)(cNDS_Query*);
    bool bButton;
    int iInvalid;
  };
  const Primer primers[] = {{&NDSPRIMER_NewTeamName, false, 2},         {&NDSPRIMER_CreateTeamButton, true, 1},
                            {&NDSPRIMER_EditTeamNameEntry, false, 2},   {&NDSPRIMER_EditTeamNameEntryLock, false, 2},
                            {&NDSPRIMER_RenameEditTeamEntry, false, 2}};
  for (const char* pszName : {"Abcdefghijklmnopq", " Lead", "Trail ", "Fifty%", "Say\"", ""}) {
    for (const Primer& p : primers) {
      cVI2_2DP* pItem = p.bButton ? static_cast<cVI2_2DP*>(m_pButton) : m_pEntry;
      EXPECT_EQ(Act(p.pfn, pItem, pszName), 1);
      EXPECT_EQ(Started(pItem), std::vector<int>{p.iInvalid}) << "\"" << pszName << "\"";
    }
  }
  EXPECT_EQ(Teams().GetTeamCount(), 1u);
  EXPECT_FALSE(Cache().m_EditTeam.HasPendingName());
  // Sixteen characters, two-byte ones included, are a name.
  EXPECT_EQ(Act(&NDSPRIMER_NewTeamName, m_pEntry, "\xC3\xA9" "bcdefghijklmnop"), 1);
  EXPECT_EQ(Started(m_pEntry), std::vector<int>{1});
  EXPECT_EQ(Teams().GetTeamCount(), 2u);
}

// A new team from the name entry: the edit team's resources, generated
// creature names, not in use, saved and edited; a taken name is refused.
TEST_F(NdsUserTeamNamingTest, ANewTeamKeepsTheEditTeamsResourcesAndGetsGeneratedCreatures) {
  Teams().AddTeam(Team("Reds", true));
  Cache().SetEditTeam(*Teams().GetTeam(0));
  Cache().m_EditTeam.SetSpeechBank("Posh");
  EXPECT_EQ(Act(&NDSPRIMER_NewTeamName, m_pEntry, "Blues"), 1);
  EXPECT_EQ(Started(m_pEntry), std::vector<int>{1});
  const UserTeam* pBlues = Teams().FindTeam(0, "Blues");
  ASSERT_NE(pBlues, nullptr);
  EXPECT_STREQ(pBlues->GetSpeechBank().c_str(), "Posh");
  EXPECT_FALSE(pBlues->IsInUse());
  EXPECT_TRUE(pBlues->IsEditable());
  // Generated creature names are known, so each is its own NoUGC name; an
  // unknown team name gets a generated one.
  for (uint32_t i = 0; i < UserTeam::kMaxZarns; ++i) {
    EXPECT_TRUE(ZarnNameGenerator::IsRandomName(pBlues->GetZarnName(i).c_str())) << i;
    EXPECT_EQ(pBlues->GetZarnNoUGCName(i), pBlues->GetZarnName(i)) << i;
  }
  EXPECT_NE(pBlues->GetZarnName(0), pBlues->GetZarnName(1));
  EXPECT_TRUE(ZarnNameGenerator::IsRandomName(pBlues->GetNoUGCTeamName().c_str()));
  EXPECT_STREQ(Cache().m_EditTeam.GetTeamName().c_str(), "Blues");
  EXPECT_TRUE(Cache().m_EnteredTeamName.empty());
  EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Reds", "Blues"}));
  // The entered name shows in the entry.
  cNDS_Query show;
  EXPECT_EQ(NDSPRIMER_NewTeamName(&show), 1);
  EXPECT_TRUE(show.m_bForceDisplayText);

  EXPECT_EQ(Act(&NDSPRIMER_NewTeamName, m_pEntry, "Reds"), 1);
  EXPECT_EQ(Started(m_pEntry), std::vector<int>{4});
  EXPECT_EQ(Act(&NDSPRIMER_CreateTeamButton, m_pButton, "Reds"), 1);
  EXPECT_EQ(Started(m_pButton), std::vector<int>{2});
  EXPECT_EQ(Act(&NDSPRIMER_CreateTeamButton, m_pButton, "Greens"), 1);
  EXPECT_EQ(Started(m_pButton), std::vector<int>{3});
  EXPECT_EQ(Teams().GetTeamCount(), 3u);

  // While the save manager works the entry's action waits.
  SaveGameMan::GetInstance()->SaveAll();
  if (!SaveGameMan::GetInstance()->IsIdle()) {
    EXPECT_EQ(Act(&NDSPRIMER_NewTeamName, m_pEntry, "Yellows"), 1);
    EXPECT_TRUE(Started(m_pEntry).empty());
    EXPECT_EQ(Teams().FindTeam(0, "Yellows"), nullptr);
  }
}

// Every way of creating a team stops at 20: the limit event alone starts
// and nothing is stored.
TEST_F(NdsUserTeamNamingTest, EveryCreatePathStopsAtTwentyTeams) {
  for (int i = 0; i < 20; ++i) Teams().AddTeam(Team(("Team" + std::to_string(i)).c_str(), i == 0));
  Cache().SetEditTeam(*Teams().GetTeam(0));
  const size_t uBlocks = teamfieldstest::g_TeamSave.blocks.size();
  EXPECT_EQ(Act(&NDSPRIMER_NewTeamName, m_pEntry, "Extra"), 1);
  EXPECT_EQ(Started(m_pEntry), std::vector<int>{5});
  EXPECT_EQ(Act(&NDSPRIMER_CreateTeamButton, m_pButton, "Extra"), 1);
  EXPECT_EQ(Started(m_pButton), std::vector<int>{5});
  for (int (*pfn)(cNDS_Query*) : {&NDSPRIMER_EditTeamNameEntry, &NDSPRIMER_EditTeamNameEntryLock}) {
    EXPECT_EQ(Act(pfn, m_pEntry, "Extra"), 1);
    EXPECT_EQ(Started(m_pEntry), std::vector<int>{5});
  }
  EXPECT_EQ(Teams().GetTeamCount(), 20u);
  EXPECT_EQ(teamfieldstest::g_TeamSave.blocks.size(), uBlocks);
  EXPECT_STREQ(Cache().m_EditTeam.GetTeamName().c_str(), "Team0");
  // Another player's teams do not count.
  Teams().GetTeam(19)->SetOwner(1);
  EXPECT_EQ(Act(&NDSPRIMER_NewTeamName, m_pEntry, "Extra"), 1);
  EXPECT_EQ(Started(m_pEntry), std::vector<int>{1});
}

// The edit team's own name commits it in place; a new name saves it as a
// second team and leaves the first; the list marks the team in use and
// the edited team while it is changed.
TEST_F(NdsUserTeamNamingTest, SavingUnderANameAndTheSavedTeamList) {
  Teams().AddTeam(Team("Reds", true));
  Teams().AddTeam(Team("Blues"));
  Cache().SetEditTeam(*Teams().GetTeam(1));
  EXPECT_EQ(EntryText(1), "(*) Reds");
  EXPECT_EQ(EntryText(2), "Blues");
  Cache().m_EditTeam.SetFanFare("Horns");
  EXPECT_EQ(EntryText(2), "Blues *");
  teamfieldstest::ListResult list = RunList(&NDSPRIMER_SavedTeamList);
  EXPECT_EQ(list.iAnswer, 2);
  EXPECT_EQ(list.iCurrent, 1);

  // In place.
  EXPECT_EQ(Act(&NDSPRIMER_EditTeamNameEntry, m_pEntry, "Blues"), 1);
  EXPECT_EQ(Started(m_pEntry), std::vector<int>{1});
  EXPECT_STREQ(Teams().FindTeam(0, "Blues")->GetFanFare().c_str(), "Horns");
  EXPECT_FALSE(Cache().m_EditTeam.IsChanged());
  EXPECT_EQ(EntryText(2), "Blues");
  EXPECT_EQ(Teams().GetTeamCount(), 2u);

  // Under a new name: a third team; Blues keeps its own name and fanfare.
  Cache().m_EditTeam.SetFanFare("Bugle");
  EXPECT_EQ(Act(&NDSPRIMER_EditTeamNameEntryLock, m_pEntry, "Purples"), 1);
  EXPECT_EQ(Started(m_pEntry), std::vector<int>{1});
  ASSERT_EQ(Teams().GetTeamCount(), 3u);
  EXPECT_STREQ(Teams().FindTeam(0, "Blues")->GetFanFare().c_str(), "Horns");
  EXPECT_STREQ(Teams().FindTeam(0, "Purples")->GetFanFare().c_str(), "Bugle");
  EXPECT_FALSE(Teams().FindTeam(0, "Purples")->IsInUse());
  EXPECT_STREQ(Cache().m_EditTeam.GetTeamName().c_str(), "Purples");
  EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Reds", "Blues", "Purples"}));
  // Another saved team's name is taken.
  EXPECT_EQ(Act(&NDSPRIMER_EditTeamNameEntry, m_pEntry, "Reds"), 1);
  EXPECT_EQ(Started(m_pEntry), std::vector<int>{4});
  cNDS_Query show;
  EXPECT_EQ(NDSPRIMER_EditTeamNameEntry(&show), 1);
  EXPECT_STREQ(show.m_DisplayText.c_str(), "Purples");
  EXPECT_TRUE(show.m_bForceDisplayText);
}

// A rename shows in the list at once and is written once, under the new
// name in place of the old, in the list and the save data alike.
TEST_F(NdsUserTeamNamingTest, ARenameShowsAtOnceAndIsWrittenOnce) {
  Teams().AddTeam(Team("Reds", true));
  Teams().AddTeam(Team("Blues"));
  Teams().Save(0, false);
  Cache().SetEditTeam(*Teams().GetTeam(0));
  EXPECT_EQ(Act(&NDSPRIMER_RenameEditTeamEntry, m_pEntry, "Blues"), 1);
  EXPECT_EQ(Started(m_pEntry), std::vector<int>{4});
  EXPECT_EQ(Act(&NDSPRIMER_RenameEditTeamEntry, m_pEntry, "Crimsons"), 1);
  EXPECT_EQ(Started(m_pEntry), std::vector<int>{1});
  EXPECT_STREQ(Cache().m_EditTeam.GetTeamName().c_str(), "Crimsons");
  EXPECT_EQ(EntryText(1), "(*) Crimsons");
  EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Crimsons", "Blues"}));
  // A later save writes no second block.
  Teams().Save(0, true);
  EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Crimsons", "Blues"}));
  EXPECT_EQ(RunList(&NDSPRIMER_SavedTeamList).iCurrent, 0);
  // A pending rename of the edited team shows before it is written.
  Cache().m_EditTeam.RequestRename("Scarlets");
  EXPECT_EQ(EntryText(1), "Scarlets *");
  EXPECT_EQ(EntryText(2), "Blues");
  EXPECT_EQ(RunList(&NDSPRIMER_SavedTeamList).iCurrent, -1);
}

// Deleting loads saved team 0, or an empty team when none is left; a
// revert takes the saved copy back; the entry's action loads its team.
TEST_F(NdsUserTeamNamingTest, DeletingRevertingAndLoading) {
  Teams().AddTeam(Team("Reds", true));
  Teams().AddTeam(Team("Blues"));
  Teams().Save(0, false);
  cNDS_Query load;
  load.m_ContextID = XID(kUserTeamType, 2);
  load.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_SavedTeamEntry(&load), 1);
  EXPECT_STREQ(Cache().m_EditTeam.GetTeamName().c_str(), "Blues");

  Cache().m_EditTeam.SetSpeechBank("Gruff");
  EXPECT_EQ(Act(&NDSPRIMER_RevertEditTeam, m_pEntry, ""), 1);
  EXPECT_TRUE(Cache().m_EditTeam.GetSpeechBank().IsEmpty());
  EXPECT_FALSE(Cache().m_EditTeam.IsChanged());

  EXPECT_EQ(Act(&NDSPRIMER_DeleteEditTeam, m_pEntry, ""), 1);
  EXPECT_EQ(Teams().GetTeamCount(), 1u);
  EXPECT_STREQ(Cache().m_EditTeam.GetTeamName().c_str(), "Reds");
  EXPECT_EQ(SavedNames(), std::vector<std::string>{"Reds"});
  EXPECT_EQ(Act(&NDSPRIMER_DeleteEditTeam, m_pEntry, ""), 1);
  EXPECT_EQ(Teams().GetTeamCount(), 0u);
  EXPECT_TRUE(Cache().m_EditTeam.GetTeamName().IsEmpty());
  EXPECT_TRUE(SavedNames().empty());
}

// A creature name is set when it is valid and new (the parent's event 2),
// refused with the item's event 1 otherwise.
TEST_F(NdsUserTeamNamingTest, CreatureNames) {
  Teams().AddTeam(Team("Reds", true));
  Cache().SetEditTeam(*Teams().GetTeam(0));
  cVI2_2DP* pRow = Item(VI2UI_TYPE_POLY);
  cVI2_2DP* pEntry = Item(VI2UI_TYPE_TEXT_ENTRY, pRow);
  auto* pTyped = static_cast<cVI2_2DTextEntry*>(pEntry);
  pEntry->SetUserData(XID(kUserTeamType, 3));
  auto Type = [&](const char* pszName) {
    pTyped->SetText(pszName, true);
    cNDS_Query query;
    query.m_pItem = pEntry;
    query.m_ContextID = XID(kUserTeamType, 3);
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    EXPECT_EQ(NDSPRIMER_EditZarnNameEntry(&query), 1);
    return std::string(query.m_DisplayText.c_str());
  };
  EXPECT_EQ(Type("Spadge"), "Spadge");
  EXPECT_EQ(Started(pRow), std::vector<int>{2});
  EXPECT_TRUE(Started(pEntry).empty());
  EXPECT_STREQ(Cache().m_EditTeam.GetZarnName(2).c_str(), "Spadge");
  EXPECT_TRUE(Cache().m_EditTeam.IsChanged());
  // Unchanged: nothing.
  EXPECT_EQ(Type("Spadge"), "Spadge");
  EXPECT_TRUE(Started(pRow).empty());
  EXPECT_TRUE(Started(pEntry).empty());
  for (const char* pszBad : {"", "100%", "Abcdefghijklmnopq"}) {
    EXPECT_EQ(Type(pszBad), "Spadge");
    EXPECT_EQ(Started(pEntry), std::vector<int>{1}) << pszBad;
  }
  // A slot past the eighth is no creature.
  pEntry->SetUserData(XID(kUserTeamType, 9));
  Type("Nine");
  EXPECT_EQ(Started(pEntry), std::vector<int>{1});
  // A creature without a name is shown empty, not left as the row had it
  // (the toolkit keeps a row's text on an empty answer unless forced).
  Cache().m_EditTeam.SetZarnName(4, XString(""));
  cNDS_Query shown;
  shown.m_ContextID = XID(kUserTeamType, 5);
  EXPECT_EQ(NDSPRIMER_EditZarnNameEntry(&shown), 1);
  EXPECT_TRUE(shown.m_DisplayText.IsEmpty());
  EXPECT_TRUE(shown.m_bForceDisplayText);
}

// Using the team makes it the one in use and saves; while the save manager
// works the action answers 0, and the first call after it is idle carries
// it out.
TEST_F(NdsUserTeamNamingTest, UsingATeamWaitsForTheSaveManager) {
  Teams().AddTeam(Team("Reds", true));
  Teams().AddTeam(Team("Blues"));
  Cache().SetEditTeam(*Teams().GetTeam(1));
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  pSaves->SaveAll();
  ASSERT_FALSE(pSaves->IsIdle());
  cNDS_Query use;
  use.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_UseEditTeam(&use), 0);
  cNDS_Query poll;
  EXPECT_EQ(NDSPRIMER_UseEditTeam(&poll), 0);
  EXPECT_TRUE(Teams().FindTeam(0, "Reds")->IsInUse());
  FinishSaving();
  ASSERT_TRUE(pSaves->IsIdle());
  const int iSaves = teamfieldstest::g_TeamSave.iSavesNow;
  EXPECT_EQ(NDSPRIMER_UseEditTeam(&poll), 1);
  EXPECT_TRUE(Teams().FindTeam(0, "Blues")->IsInUse());
  EXPECT_FALSE(Teams().FindTeam(0, "Reds")->IsInUse());
  EXPECT_TRUE(Cache().m_EditTeam.IsInUse());
  EXPECT_EQ(teamfieldstest::g_TeamSave.iSavesNow, iSaves + 1);
  EXPECT_EQ(teamfieldstest::g_TeamSave.lastActive, "Blues");
  EXPECT_EQ(EntryText(2), "(*) Blues");
  EXPECT_EQ(NDSPRIMER_UseEditTeam(&poll), 1);
  EXPECT_EQ(teamfieldstest::g_TeamSave.iSavesNow, iSaves + 1);
  // An edit team that is no saved team (nothing loaded yet) is not put in
  // use: the player keeps the team in use.
  Cache().SetEditTeam(UserTeam(0));
  EXPECT_EQ(NDSPRIMER_UseEditTeam(&use), 1);
  EXPECT_TRUE(Teams().FindTeam(0, "Blues")->IsInUse());
  EXPECT_EQ(teamfieldstest::g_TeamSave.lastActive, "Blues");
}

}  // namespace

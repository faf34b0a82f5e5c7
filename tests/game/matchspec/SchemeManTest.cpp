/*
 * Runs the scheme manager through loading, naming, saving, limiting and deleting schemes, against
 * the authored script data or a small script folder written for one test. The manager, the user
 * list, the GUI texts and the "scripts:" mount are shared by the whole process, so the fixture
 * resets them around its tests, and Start can be called again with another folder. Built-in
 * schemes take the first list positions, 0 to 2 with the authored data, and players' schemes
 * follow from index 3. Refused calls are checked by a QebAssertCapture that is created before
 * them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MatchSpecTestSupport.h"
#include "SchemeTestSupport.h"
#include "game/app/GuiTextLib.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "game/input/UserMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/matchspec/SaveGameHelperSchemes.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssertCapture.h"

using namespace matchspec_test;
using QebScript::Datum;

namespace {

// Gives its tests a started manager with two local players: index 0 has gamer code 0x1111 and
// index 1 has 0x2222. Tests that need other script data call Start a second time, which is why
// Start begins with a shutdown.
class SchemeManTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(""); }
  // The manager goes down before the resource groups are released, the reverse of the order in
  // Start. The mount goes back to the data folder because a test may have left "scripts:" pointing
  // at its temporary folder.
  void TearDown() override {
    SchemeMan::Shutdown();
    m_pGroups = nullptr;
    MountScriptsAt("");
    UserMan::GetInstance()->Clear();
    GuiTestTexts::Clear();
  }
  // The order matters: the folder has to be mounted before Initialise, which reads the scheme list
  // through "scripts:". An empty folder name means the authored data.
  void Start(const std::string& folder) {
    SchemeMan::Shutdown();
    // A fresh resource-group manager, as the boot creates one.
    m_pGroups = nullptr;
    // The pointer was cleared first so that the old manager is let go before the new one is
    // constructed; a direct assignment would build the second while the first is still held.
    m_pGroups = new ResourceGroupMan();
    MountScriptsAt(folder);
    SchemeMan::Initialise();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(0x1111), 0));
    UserMan::GetInstance()->SetPeep(1, true, Sibling(QebPlatform::Gamer::CreateLocal(0x2222), 1));
  }
  // A player's scheme made from a copy of the default scheme.
  void AddFor(uint32_t uPeep) {
    // CloneData gives the player a tree of their own. A plain copy of a Scheme shares its tree, so
    // without the clone an edit would show in the default copy as well.
    QebPtr<Datum> pTree = SchemeMan::GetDefaultCopy().CloneData();
    SchemeMan::AddUserScheme(uPeep, pTree.Get());
  }
  QebPtr<ResourceGroupMan> m_pGroups;
  // Players' schemes are appended, so the last list entry is the one added most recently. The list
  // must not be empty, or the unsigned index would wrap round.
  static int32_t LastId() { return SchemeMan::GetScheme(SchemeMan::GetNumSchemes() - 1).GetID(); }
};

}  // namespace

// Expects the authored list in the order Default, Intermediate, Pro. The current scheme is an
// editable working copy of the default one, while the listed schemes refuse edits.
TEST_F(SchemeManTest, LoadsTheBuiltInSchemes) {
  ASSERT_EQ(SchemeMan::GetNumSchemes(), 3u);
  EXPECT_TRUE(SchemeMan::IsBuiltIn(0));
  EXPECT_FALSE(SchemeMan::IsSchemeEditable(0));
  EXPECT_STREQ(SchemeMan::GetSchemeDisplayName(2).c_str(), "Pro");
  // A reference to the manager's own working scheme, not a copy, so the edit to 90 further down
  // really changes the manager's state.
  Scheme& current = SchemeMan::GetCurrentScheme();
  EXPECT_TRUE(current.IsEditable());
  EXPECT_EQ(current.GetOrigin(), Scheme::kOrigin_Working);
  EXPECT_STREQ(current.GetName().c_str(), "Default");
  EXPECT_EQ(current.GetTurnTime(), 45);
  const Scheme pro = SchemeMan::CopySchemeByEntryName("Pro");
  EXPECT_EQ(pro.GetTurnTime(), 20);
  // A copy of a built-in scheme carries the shared default id, not an id of its own; saving such a
  // copy therefore adds a new scheme.
  EXPECT_EQ(pro.GetID(), Scheme::kScheme_DefaultID);
  EXPECT_EQ(SchemeMan::CopySchemeByEntryName("Intermediate").GetZarnHealth(), 150u);
  // Editing the current copy leaves the built-in scheme alone.
  current.SetTurnTime(90);
  EXPECT_EQ(SchemeMan::GetScheme(0).GetTurnTime(), 45);
  // Selecting refills the working scheme, so the edited 90 gives way to Pro's 20.
  SchemeMan::SelectSchemeByName("Pro");
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(), 20);
  QebAssertCapture asserts;
  // An unknown name reports an assertion and returns an invalid scheme instead of falling back to
  // a built-in one.
  EXPECT_FALSE(SchemeMan::CopySchemeByEntryName("Nonsense").IsValid());
  EXPECT_TRUE(asserts.HasExpression("Named scheme not found in SchemeMan"));
  // Index 9 lies past the three schemes: reported, and answered with false.
  EXPECT_FALSE(SchemeMan::IsBuiltIn(9));
  EXPECT_TRUE(asserts.HasExpression("Index < g_Schemes.size()"));
}

// With a text set for "Intermediate", both the authored name and its translation lead to index 1.
// A name that matches nothing gives -1 silently, whereas a null name gives -1 with an assertion.
TEST_F(SchemeManTest, FindsSchemesByNameOrLocalisedName) {
  GuiTestTexts::Set("Intermediate", "Fortgeschritten");
  EXPECT_EQ(SchemeMan::FindScheme("Intermediate"), 1);
  EXPECT_EQ(SchemeMan::FindScheme("Fortgeschritten"), 1);
  EXPECT_EQ(SchemeMan::FindScheme("Missing"), -1);
  EXPECT_TRUE(SchemeMan::IsBuiltInSchemeName("Pro"));
  EXPECT_TRUE(SchemeMan::IsSchemeNameUsed("Default"));
  QebAssertCapture asserts;
  EXPECT_EQ(SchemeMan::FindScheme(nullptr), -1);
  EXPECT_TRUE(asserts.HasExpression("Name != 0"));
}

// The length limit counts characters, not bytes: sixteen two-byte characters take 32 bytes and
// still pass, while 17 plain letters fail. Spaces are allowed inside a name but not at either end;
// tabs, percent signs, double quotes and square brackets are refused.
TEST(SchemeManNames, IsValidSchemeName) {
  const struct {
    const char* pszName;
    bool bValid;
  } cases[] = {
      {"", false},
      {"abcdefghijklmnopq", false},  // 17 characters
      {"abcdefghijklmnop", true},    // 16
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9",
       true},  // 16 two-byte characters
      {"two words", true},
      {" lead", false},
      {"trail ", false},
      {"tab\t", false},
      {"\ttab", false},
      {"50%", false},
      {"say \"hi\"", false},
      {"[x", false},
      {"x]", false},
  };
  // The name is streamed into the message so that a failure tells which row of the table broke.
  for (const auto& c : cases) EXPECT_EQ(SchemeMan::IsValidSchemeName(c.pszName), c.bValid) << c.pszName;
  EXPECT_EQ(SchemeMan::GetMaxNameLength(), 16u);
}

// New ids fill the lowest gap rather than counting on from the highest id. The list keeps its
// order of insertion, so after a deletion ids and positions no longer run in step.
TEST_F(SchemeManTest, PlayerSchemeIdsReuseTheSmallestFreeId) {
  for (int i = 0; i < 4; ++i) AddFor(0);  // ids 0, 1, 2, 3
  EXPECT_EQ(LastId(), 3);
  // Index 5 is the third player scheme, behind three built-in ones, hence id 2. It is held as a
  // copy, since its list entry disappears in the deletion.
  Scheme two = SchemeMan::GetScheme(5);
  ASSERT_EQ(two.GetID(), 2);
  SchemeMan::DeleteUserScheme(0, two);  // players' schemes 0, 1 and 3 remain
  AddFor(0);
  // With ids 0, 1 and 3 in use the gap at 2 is filled. The list now holds ids 0, 1, 3, 2 from
  // index 3 on.
  EXPECT_EQ(LastId(), 2);
  SchemeMan::DeleteUserScheme(0, SchemeMan::GetScheme(3));  // id 0
  // Ids 1, 3 and 2 remain with player 0, so player 1's first scheme gets the freed id 0.
  AddFor(1);
  EXPECT_EQ(LastId(), 0);
  EXPECT_EQ(SchemeMan::CountUserSchemes(0), 3u);
  EXPECT_EQ(SchemeMan::CountUserSchemes(1), 1u);
  // A player's scheme is stored under the common user scheme key, so its name hash is the same
  // whatever the scheme is called.
  EXPECT_EQ(SchemeMan::GetScheme(3).GetNameHash(), SchemeMan::GetUserSchemeHash());
  // Another player's scheme is not deleted.
  QebAssertCapture asserts;
  // The last entry belongs to player 1, so deleting it on behalf of player 0 trips the owner check
  // and leaves the list as it was.
  SchemeMan::DeleteUserScheme(0, SchemeMan::GetScheme(SchemeMan::GetNumSchemes() - 1));
  EXPECT_TRUE(asserts.HasExpression("gamer == it->GetGamerOwner()"));
  EXPECT_EQ(SchemeMan::CountUserSchemes(1), 1u);
}

// The limit of 20 is counted per player: player 0 is full while player 1 can still add. The
// refused addition leaves 3 built-in plus 20 player schemes, 23 in total.
TEST_F(SchemeManTest, APlayersTwentyFirstSchemeIsRefused) {
  for (int i = 0; i < 20; ++i) AddFor(0);
  EXPECT_FALSE(SchemeMan::CanAddUserScheme(0));
  EXPECT_TRUE(SchemeMan::CanAddUserScheme(1));
  QebAssertCapture asserts;
  AddFor(0);
  EXPECT_TRUE(asserts.HasExpression("Attempting to exceed permitted number of user scheme"));
  EXPECT_EQ(SchemeMan::CountUserSchemes(0), 20u);
  EXPECT_EQ(SchemeMan::GetNumSchemes(), 23u);
}

// The id decides between adding and replacing. The first save finds a built-in id on the copy,
// appends a scheme and writes the new id 0 back into the copy; the second save finds id 0 in the
// list and overwrites that entry, so the count stays at 4.
TEST_F(SchemeManTest, SavingAnEditedCopyAddsThenReplaces) {
  Scheme copy = SchemeMan::CopyScheme(2);  // Pro, id -2
  copy.SetTurnTime(60);
  SchemeMan::SaveUserScheme(0, copy);
  ASSERT_EQ(SchemeMan::GetNumSchemes(), 4u);
  EXPECT_EQ(copy.GetID(), 0);
  EXPECT_EQ(SchemeMan::GetScheme(3).GetTurnTime(), 60);
  EXPECT_TRUE(SchemeMan::IsSchemeEditable(3));
  copy.SetTurnTime(90);
  SchemeMan::SaveUserScheme(0, copy);
  EXPECT_EQ(SchemeMan::GetNumSchemes(), 4u);
  EXPECT_EQ(SchemeMan::GetScheme(3).GetTurnTime(), 90);

  SchemeMan::WriteUserSchemes(0);
  // 0x1111 is the code of player 0, whose schemes were just written; the single saved scheme is
  // one "Scheme" child of the list.
  const Datum* pData = SaveGameMan::GetInstance()->FindGamerData(0x1111);
  ASSERT_NE(pData, nullptr);
  const Datum* pList = pData->FindChild("SchemeList");
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->GetChildCount(), 1u);
  EXPECT_STREQ(pList->GetChild(0u)->GetNameText(), "Scheme");

  // Drops the players' schemes from the list and keeps the three built-in ones.
  SchemeMan::RemoveUserSchemes();
  EXPECT_EQ(SchemeMan::GetNumSchemes(), 3u);
}

// A and B are both marked as default, C is not, and D names a file that does not exist. D is
// reported and skipped, leaving three schemes, and B wins because it is listed after A.
TEST_F(SchemeManTest, TheLastBuiltInSchemeMarkedDefaultWins) {
  const std::string folder = MakeTempFolder("default-wins");
  const std::string schemeA = "Scheme = { Name = \"First\"; Default = 1; TurnTime = \"20\"; }\r\n";
  const std::string schemeB = "Scheme = { Name = \"Second\"; Default = 1; TurnTime = \"30\"; }\r\n";
  const std::string schemeC = "Scheme = { Name = \"Third\"; TurnTime = \"60\"; }\r\n";
  std::filesystem::create_directories(folder + "/Scripts");
  // The temporary folder replaces the whole "scripts:" root, so the options file must come along:
  // scheme values are stored as words, and "30" only reads as 30 through its value maps.
  std::filesystem::copy_file(DataFolder() + "/Scripts/SchemeOptions.txt", folder + "/Scripts/SchemeOptions.txt");
  WriteTextFile(folder + "/Scripts/Schemes/A.txt", schemeA);
  WriteTextFile(folder + "/Scripts/Schemes/B.txt", schemeB);
  WriteTextFile(folder + "/Scripts/Schemes/C.txt", schemeC);
  WriteTextFile(folder + "/Scripts/Schemes/SchemeList.txt",
                "SchemeList = { A = { Type = \"Scheme\"; SchemeFile = \"scripts:/Scripts/Schemes/A.txt\"; } "
                "B = { Type = \"Scheme\"; SchemeFile = \"scripts:/Scripts/Schemes/B.txt\"; } "
                "C = { Type = \"Scheme\"; SchemeFile = \"scripts:/Scripts/Schemes/C.txt\"; } "
                "D = { Type = \"Scheme\"; SchemeFile = \"scripts:/Scripts/Schemes/Missing.txt\"; } }\r\n");
  QebAssertCapture asserts;
  // The second start of this test; the capture has to exist already, because the missing file is
  // reported during loading.
  Start(folder);
  EXPECT_TRUE(asserts.HasExpression("SchemeList.txt points to non-existent Scheme file"));
  EXPECT_EQ(SchemeMan::GetNumSchemes(), 3u);
  EXPECT_STREQ(SchemeMan::GetDefaultCopy().GetName().c_str(), "Second");
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(), 30);
}

// A list without a default mark still loads, but supplies nothing for the default copy or the
// current scheme.
TEST_F(SchemeManTest, NoDefaultSchemeLeavesTheCurrentSchemeEmpty) {
  const std::string folder = MakeTempFolder("no-default");
  WriteTextFile(folder + "/Scripts/Schemes/C.txt", "Scheme = { Name = \"Third\"; TurnTime = \"60\"; }\r\n");
  WriteTextFile(folder + "/Scripts/Schemes/SchemeList.txt",
                "SchemeList = { C = { Type = \"Scheme\"; SchemeFile = \"scripts:/Scripts/Schemes/C.txt\"; } }\r\n");
  // SetUp has already filled the current scheme from the authored data. Emptying it here makes the
  // later checks show that the second start put nothing in.
  SchemeMan::GetCurrentScheme() = Scheme();
  Start(folder);
  EXPECT_EQ(SchemeMan::GetNumSchemes(), 1u);
  EXPECT_FALSE(SchemeMan::GetDefaultCopy().IsValid());
  EXPECT_FALSE(SchemeMan::GetCurrentScheme().IsValid());
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(), 0);
}

// Uses no fixture, because SetUp would initialise the manager. The "threadsafe" style runs the
// statement in a newly started process, where no earlier test has touched the manager's static
// state.
TEST(SchemeManStartupDeathTest, BeforeInitialisationThereAreNoSchemesAndAnEmptyCurrentScheme) {
  // A fresh process: nothing has initialised the manager yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code and through stderr, which the pattern is matched
  // against. Both calls of GetCurrentScheme must also yield the same object.
  EXPECT_EXIT(
      {
        const Scheme& current = SchemeMan::GetCurrentScheme();
        const bool bOk = SchemeMan::GetNumSchemes() == 0 && !current.IsValid() &&
                         current.GetID() == Scheme::kScheme_InvalidID && !current.GetGamerOwner().IsValid() &&
                         current.GetName().IsEmpty() && !SchemeMan::GetDefaultCopy().IsValid() &&
                         &SchemeMan::GetCurrentScheme() == &current;
        std::fprintf(stderr, "start-up state %s\n", bOk ? "ok" : "wrong");
        std::_Exit(bOk ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "start-up state ok");
}

// The hash is recomputed here independently, in 32-bit arithmetic that wraps. The first step gives
// 5381 * 33 = 177573, and xor with 'u' (117) makes 177616.
TEST(SchemeManNames, TheUserSchemeKeyIsTheCaseBlindHashOfItsName) {
  // h = 5381, then h = h * 33 xor the lower-case byte.
  uint32_t uExpected = 5381;
  for (const char c : std::string("userscheme")) uExpected = (uExpected * 33u) ^ static_cast<uint8_t>(c);
  EXPECT_EQ(SchemeMan::GetUserSchemeHash(), uExpected);
  EXPECT_EQ(SchemeMan::GetUserSchemeHash(), QebScript::Token::CalcHash("USERSCHEME"));
  // One more letter must give another key, so that the scheme key and its plural stay distinct.
  EXPECT_NE(SchemeMan::GetUserSchemeHash(), QebScript::Token::CalcHash("UserSchemes"));
}

// The saved deathmatch set-up picks the listed scheme of its name and puts
// its settings on a copy; anything it cannot use gives scheme 0 unchanged.
TEST_F(SchemeManTest, TheLastDeathMatchSetUpPicksTheNamedSchemeWithItsSettings) {
  constexpr uint64_t kCode = 0x1111;
  ASSERT_NE(SaveGameMan::GetInstance()->GetGamerData(kCode), nullptr);
  const Scheme first = SchemeMan::CopyScheme(0);
  Scheme chosen = SchemeMan::CopyScheme(2);
  chosen.SetTurnTime(static_cast<uint8_t>(first.GetTurnTime() == 17 ? 19 : 17));
  chosen.SetRoundTimer(5);
  // The opposite of scheme 0's value, so a result that fell back to scheme 0 could not pass for
  // the saved set-up.
  chosen.SetTeleportIn(!first.GetTeleportIn());
  SaveGameHelper::SetLastDeathMatchScheme(kCode, chosen);
  Scheme out;
  // The result arrives twice, as the return value and in the out parameter; the turn time is
  // checked in both.
  const Scheme back = SaveGameHelper::GetLastDeathMatchScheme(out, kCode);
  EXPECT_STREQ(back.GetDisplayName().c_str(), SchemeMan::GetSchemeDisplayName(2).c_str());
  EXPECT_EQ(back.GetTurnTime(), chosen.GetTurnTime());
  EXPECT_EQ(back.GetRoundTimer(), 5);
  EXPECT_EQ(back.GetTeleportIn(), chosen.GetTeleportIn());
  EXPECT_EQ(out.GetTurnTime(), chosen.GetTurnTime());

  // Starts from an empty scheme on each call, so nothing from an earlier lookup can make the
  // fallback look right.
  const auto expectFirst = [&](const char* pszWhy) {
    Scheme fallback;
    const Scheme got = SaveGameHelper::GetLastDeathMatchScheme(fallback, kCode);
    EXPECT_STREQ(got.GetDisplayName().c_str(), first.GetDisplayName().c_str()) << pszWhy;
    EXPECT_EQ(got.GetTurnTime(), first.GetTurnTime()) << pszWhy;
    EXPECT_EQ(got.GetTeleportIn(), first.GetTeleportIn()) << pszWhy;
  };
  // Edits one saved entry on a clone of the main data, then stores the clone and unlocks. A failed
  // ASSERT_TRUE leaves only this lambda, not the test.
  const auto setEntry = [&](const char* pszKey, const char* pszValue) {
    QebPtr<Datum> pCopy = SaveGame::CloneMainData(kCode);
    ASSERT_TRUE(pCopy);
    pCopy->Find("LastDeathMatchScheme")->FindChild(pszKey)->SetValueText(pszValue);
    SaveGame::SetMainData(kCode, pCopy.Get());
    SaveGame::Unlock();
  };
  // One unusable setting discards the whole set-up: the saved name still fits scheme 2, yet scheme
  // 0 comes back.
  setEntry("TeleportIn", "300");
  expectFirst("a teleport-in of 300");
  // Puts a usable value back first, so that the unknown name alone causes the next fallback.
  setEntry("TeleportIn", "1");
  setEntry("Name", "No Such Scheme");
  expectFirst("an unknown name");
  // TearDown does not touch the save games, so the altered set-up is removed here.
  SaveGameMan::GetInstance()->Clear();
}

/*
 * Takes save data from the tree in memory to the bytes of a file and back, and checks that bad
 * input is refused without harm to what was there. The fixture's tests add a gamer from a small
 * template, change main data or slots, then write or read a main file and compare texts. SaveGame,
 * SaveData and UserDataCache keep static state, so the tests start or clear it themselves and
 * leave none behind for the next. Other tests cover the chain of version upgrades, the fixed-size
 * frame around the text, the user cache and its locks, the shipped template and the retargeting of
 * pad sources.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameMan.h"
#include "game/saves/UserDataCache.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/SourceData.h"

namespace {

using QebScript::Datum;

// The tree is reference counted. A caller that hands on only the raw pointer must hold the result
// until that call is over; a temporary lives to the end of its statement, which is enough.
QebPtr<Datum> ParseTree(const std::string& text) {
  return Datum::Parse("test", text.data(), text.data() + text.size());
}

std::string TextOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The save document at its version, with a small template.
class SaveDataTest : public ::testing::Test {
 protected:
  // The order matters to every test: SaveGame is started, then given its template, and only then
  // are gamers added, because a new gamer's main data is taken from that template.
  void SetUp() override {
    SaveGame::Initialise();
    QebPtr<Datum> tmpl = ParseTree(
        "InitSave = { ClipData = { } MainData = { MusicVolume = 0.5; Name = \"Zed\"; "
        "SiblingList = { Sibling = { SiblingCode = 3; } } DefaultSibling = 3; } }");
    ASSERT_TRUE(tmpl);
    SaveGame::SetTemplate(tmpl.Get());
  }
  void TearDown() override {
    SaveGame::Shutdown();
    // The template is set apart from Initialise and Shutdown, so it is cleared by a call of its
    // own and does not reach the next test.
    SaveGame::SetTemplate(nullptr);
  }
  // The arguments go into the text as they are, so each must be made of complete statements such
  // as "A = 1;". The result is all on one line, unlike the writer's layout, which the reader does
  // not insist on.
  static std::vector<uint8_t> MainFile(const std::string& strVersion, const std::string& strMain,
                                       const std::string& strSlots = "") {
    const std::string text = "MainFile = { VersionName = \"" + strVersion + "\"; MainData = { " + strMain +
                             " } SlotList = { " + strSlots + " } }";
    return std::vector<uint8_t>(text.begin(), text.end());
  }
  static HRESULT Read(uint64_t uCode, const std::vector<uint8_t>& bytes) {
    return SaveData::ReadMainFile(uCode, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
};

TEST_F(SaveDataTest, AMainFileIsTheDumpFormAndReadsBackUnchanged) {
  SaveGame::AddGamer(7);
  // AddSlot returns the new slot's index, with ~0u for a refusal.
  ASSERT_NE(SaveData::AddSlot(7, "First"), ~0u);
  // Inserted as text, so it is written with quotes, whereas the 0.5 and 3 that the parser took
  // from the template are written bare. The kind of the value decides, not its look.
  SaveData::GetSlot(7, 0)->Insert("Score", "12");
  std::vector<uint8_t> bytes;
  ASSERT_EQ(SaveData::WriteMainFile(7, bytes), S_OK);
  // Numbers bare, texts quoted, a valued node with children, CR LF lines.
  const std::string kExpected =
      "MainFile =\r\n{\r\n"
      "    VersionName = \"dystopia\";\r\n"
      "    MainData =\r\n    {\r\n"
      "        MusicVolume = 0.5;\r\n"
      "        Name = \"Zed\";\r\n"
      "        SiblingList =\r\n        {\r\n"
      "            Sibling =\r\n            {\r\n"
      "                SiblingCode = 3;\r\n"
      "            }\r\n"
      "        }\r\n"
      "        DefaultSibling = 3;\r\n"
      "    }\r\n"
      "    SlotList =\r\n    {\r\n"
      "        Slot = \"First\"\r\n        {\r\n"
      "            Score = \"12\";\r\n"
      "        }\r\n"
      "    }\r\n"
      "}\r\n";
  EXPECT_EQ(TextOf(bytes), kExpected);
  EXPECT_TRUE(SaveData::IsChanged(7));  // never saved
  SaveGame::AddGamer(8);
  // The read fills gamer 8 from gamer 7's file and counts as saved, so the next check finds no
  // change even though nothing was written for 8.
  ASSERT_EQ(Read(8, bytes), S_OK);
  EXPECT_FALSE(SaveData::IsChanged(8));
  EXPECT_EQ(SaveData::WriteMainData(8), SaveData::WriteMainData(7));
  ASSERT_EQ(SaveData::GetSlotCount(8), 1u);
  EXPECT_EQ(SaveData::WriteSlot(8, 0), SaveData::WriteSlot(7, 0));
  // Sibling 0 is the first entry of SiblingList; its index 3 comes from SiblingCode, not from its
  // position.
  EXPECT_EQ(SaveData::GetSibling(QebPlatform::Gamer::CreateLocal(8), 0).GetIndex(), 3);
  EXPECT_EQ(SaveData::GetDefaultSibling(QebPlatform::Gamer::CreateLocal(8)).GetIndex(), 3);
}

TEST_F(SaveDataTest, ChangeDetectionCoversMainDataAndSlotsAndAMarkedGamer) {
  QebAssertCapture capture;
  SaveGame::AddGamer(1);
  // SaveGame::AddGamer has already put the gamer into SaveData, so this direct call is the
  // duplicate. It is reported and leaves the count at 1.
  SaveData::AddGamer(1);
  EXPECT_TRUE(capture.HasExpression("Gamer already in SaveData tree"));
  EXPECT_EQ(SaveData::GetGamerCount(), 1u);
  EXPECT_TRUE(SaveData::IsChanged(1));
  // Marking as saved makes the present content the baseline. Marking as not saved makes the gamer
  // count as changed although nothing differs, so the baseline has to be set again before the slot
  // test.
  SaveData::SetSaved(1, true);
  EXPECT_FALSE(SaveData::IsChanged(1));
  SaveData::SetSaved(1, false);
  EXPECT_TRUE(SaveData::IsChanged(1));
  SaveData::SetSaved(1, true);
  // A slot alone counts: the slots travel in the same file.
  SaveData::AddSlot(1, "Slot A");
  EXPECT_TRUE(SaveData::IsChanged(1));
  SaveData::SetSaved(1, true);
  // Changed straight in the tree, with no SaveData call that could note it, and still detected.
  SaveData::GetMainData(1)->Insert("Extra", "1");
  EXPECT_TRUE(SaveData::IsChanged(1));
  EXPECT_FALSE(SaveData::IsChanged(99));  // no such gamer
  SaveData::RemoveGamer(1);
  EXPECT_EQ(SaveData::GetGamerCount(), 0u);
  EXPECT_EQ(SaveData::GetMainData(1), nullptr);
}

TEST_F(SaveDataTest, TextAFileCannotCarryIsRefusedAndTheDataKept) {
  SaveGame::AddGamer(5);
  const std::string strBefore = SaveData::WriteMainData(5).c_str();
  struct Row {
    const char* pszName;
    const char* pszValue;
    bool bWritable;
  } const kRows[] = {
      {"Name", "plain text, with: punctuation!", true},
      {"Name", "a \"quote\"", false},
      {"Name", "line\nbreak", false},
      {"Name", "tab\there", false},
      {"Name", "{brace}", false},
      {"Two words", "x", false},
      {"9Lives", "x", false},
      {"Semi;colon", "x", false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.pszName) + " = " + row.pszValue);
    // The edit is made on a clone, so a refused row has not touched the gamer's live data.
    QebPtr<Datum> main = SaveGame::CloneMainData(5);
    ASSERT_TRUE(main);
    main->Insert(row.pszName, row.pszValue);
    QebAssertCapture capture;
    EXPECT_EQ(SaveGame::SetMainData(5, main.Get()), row.bWritable);
    // Called after a refusal as well as after a success, so no row leaves the save data locked for
    // the next one.
    SaveGame::Unlock();
    EXPECT_EQ(capture.Count() != 0, !row.bWritable);
    if (row.bWritable) {
      // What was stored comes back from its own file.
      std::vector<uint8_t> bytes;
      ASSERT_EQ(SaveData::WriteMainFile(5, bytes), S_OK);
      SaveGame::AddGamer(6);
      ASSERT_EQ(Read(6, bytes), S_OK);
      EXPECT_EQ(SaveData::WriteMainData(6), SaveData::WriteMainData(5));
      // Gamer 6 exists only for the round trip and is removed so that the next writable row can
      // add it again.
      SaveGame::RemoveGamer(6);
      // Puts the starting content back after a row that was stored. The refused rows compare with
      // strBefore, which was taken before the loop, and would fail if an accepted value were left
      // in place.
      SaveGame::SetMainData(5, ParseTree("MainData = { MusicVolume = 0.5; Name = \"Zed\"; SiblingList = { Sibling "
                                         "= { SiblingCode = 3; } } DefaultSibling = 3; }")
                                   .Get());
    } else {
      // One side is a std::string, so the characters are compared and not the addresses.
      EXPECT_EQ(SaveData::WriteMainData(5).c_str(), strBefore);
    }
  }
  QebAssertCapture capture;
  // A slot's name is written as the value of its node, so it has to keep the same rules as any
  // other value.
  EXPECT_EQ(SaveData::AddSlot(5, "bad \"slot\""), ~0u);
  EXPECT_EQ(SaveData::GetSlotCount(5), 0u);
}

TEST_F(SaveDataTest, AFileTheReaderRefusesLeavesTheGamersDataAsItWas) {
  SaveGame::AddGamer(3);
  SaveData::AddSlot(3, "Kept");
  SaveData::SetSaved(3, true);
  const std::string strMain = SaveData::WriteGamer(3).c_str();
  struct Row {
    const char* pszCase;
    std::vector<uint8_t> bytes;
  };
  const std::string kNoParse = "MainFile = { VersionName = \"dystopia\"; MainData = { ";
  const std::string kOtherRoot = "ClipFile = { VersionName = \"dystopia\"; MainData = { A = 1; } }";
  // Each row fails at a different point: the text breaks off inside MainData, the root has the
  // wrong name, the version leads nowhere, and there are no bytes at all.
  const std::vector<Row> rows = {
      {"does not parse", std::vector<uint8_t>(kNoParse.begin(), kNoParse.end())},
      {"another root", std::vector<uint8_t>(kOtherRoot.begin(), kOtherRoot.end())},
      {"a newer build's version", MainFile("zebra", "A = 1;")},
      {"empty", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pszCase);
    QebAssertCapture quiet;
    EXPECT_LT(Read(3, row.bytes), 0);
    EXPECT_EQ(SaveData::WriteGamer(3).c_str(), strMain);
    // A failed read must also leave the saved mark alone. The gamer was marked as saved before the
    // loop, and a mark lost here would ask for a save nobody needs.
    EXPECT_FALSE(SaveData::IsChanged(3));
  }
  EXPECT_LT(Read(404, MainFile("dystopia", "A = 1;")), 0);  // no such gamer
  // The version's case does not matter; the slots of the file replace the
  // gamer's.
  ASSERT_EQ(Read(3, MainFile("DYSTOPIA", "A = 1;", "Slot = \"New\" { B = 2; }")), S_OK);
  // One slot and not two: "Kept" is gone, since a file's slots are not merged with those already
  // there.
  ASSERT_EQ(SaveData::GetSlotCount(3), 1u);
  EXPECT_STREQ(SaveData::GetSlot(3, 0)->GetValueText(), "New");
  EXPECT_STREQ(SaveData::GetMainData(3)->FindChild("A")->GetValueText(), "1");
}

// The version chain: each file version runs the steps from it on, in order.
std::vector<std::string> g_Steps;
// A plain step for tests that only register one. It reads the section's name, so it must not be
// run with a null section, unlike the steps made by STEP.
HRESULT RecordStep(SaveData::SectionKind, Datum* pSection) {
  g_Steps.push_back(pSection->GetNameText());
  return S_OK;
}
// A lambda can turn into a function pointer only if it captures nothing, so the name is pasted in
// by the macro and the log is a global. The name is logged before the result is decided, so a
// failing step still shows up.
#define STEP(NAME)                                                   \
  [](SaveData::SectionKind eKind, Datum* pSection) -> HRESULT {      \
    g_Steps.push_back(NAME);                                         \
    return eKind == SaveData::kSection_MainData && pSection ? S_OK : E_FAIL; \
  }

TEST(SaveDataUpgrade, AVersionRunsItsChainInOrderAndOneWithNoChainRunsNothing) {
  SaveData::Initialise("dystopia");
  SaveData::RegisterPatch("tubulidentata", "seppuku", STEP("A"));
  SaveData::RegisterPatch("seppuku", "chelonioidea", STEP("B"));
  SaveData::RegisterPatch("chelonioidea", "chickaboom", STEP("C"));
  SaveData::RegisterPatch("chickaboom", "dystopia", STEP("D"));
  SaveData::RegisterPatch("orphan", "nowhere", STEP("X"));  // a chain that never arrives
  struct Row {
    const char* pszVersion;
    bool bSucceeds;
    std::vector<std::string> steps;
  } const kRows[] = {
      {"tubulidentata", true, {"A", "B", "C", "D"}},
      {"chickaboom", true, {"D"}},
      {"ChickaBoom", true, {"D"}},
      {"DYSTOPIA", true, {}},
      {"orphan", false, {}},
      {"unknown", false, {}},
      {"", false, {}},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszVersion);
    g_Steps.clear();
    QebPtr<Datum> section(new Datum());
    section->SetName("MainData");
    EXPECT_EQ(SaveData::Upgrade(row.pszVersion, SaveData::kSection_MainData, section.Get()) >= 0, row.bSucceeds);
    // The "orphan" row shows that the whole chain is checked before its first step runs: X is
    // registered but not logged, so a section is not left half upgraded. The current version
    // succeeds with no steps.
    EXPECT_EQ(g_Steps, row.steps);
  }
  // A failing step stops the chain with its result.
  g_Steps.clear();
  // The slot kind and the null section make step A return E_FAIL after logging itself. B, C and D
  // must not follow.
  EXPECT_LT(SaveData::Upgrade("tubulidentata", SaveData::kSection_Slot, nullptr), 0);
  EXPECT_EQ(g_Steps, std::vector<std::string>{"A"});
  // Drops the registered steps; the next test counts them and expects to find only its own.
  SaveData::Shutdown();
}

TEST(SaveDataUpgrade, RegisteringAStepRefusesTheThreeMisuses) {
  SaveData::Initialise("dystopia");
  SaveData::RegisterPatch("old", "dystopia", &RecordStep);
  struct Row {
    const char* pszSource;
    const char* pszTarget;
    const char* pszReport;
  } const kRows[] = {
      {"same", "SAME", "QebStricmp(SourceVersion, TargetVersion) != 0"},
      {"OLD", "other", "QebStricmp(Iter->m_SourceVersion, SourceVersion) != 0"},
      {"Dystopia", "future", "QebStricmp(SourceVersion, g_Version) != 0"},
  };
  for (const Row& row : kRows) {
    QebAssertCapture capture;
    SaveData::RegisterPatch(row.pszSource, row.pszTarget, &RecordStep);
    EXPECT_TRUE(capture.HasExpression(row.pszReport)) << row.pszSource;
  }
  // Only the step from "old" remains, so each misuse was refused and not just reported.
  EXPECT_EQ(SaveData::GetPatchCount(), 1u);
  SaveData::Shutdown();
}

TEST_F(SaveDataTest, TheOldestVersionIsUpgradedByEveryStep) {
  SaveGame::AddGamer(2);
  // Written to give each step something to work on: a Twitch block, two rewards, a mission in and
  // one outside the special case, and a child of MissionInfo that is no mission.
  const std::string strMain =
      "TwitchUserData = { TwitchActivated = 0; } "
      "Rewards = { kCriteria_KillSheep = 7; kCriteria_CompleteEveryLevel = 9; } "
      "MissionInfo = { Mission1 = { Stars = 1; } Mission13 = { Stars = 2; } Other = { } } "
      "Movies = { }";
  QebAssertCapture capture;
  ASSERT_EQ(Read(2, MainFile("tubulidentata", strMain)), S_OK);
  EXPECT_TRUE(capture.HasExpression("Not Supported anymore"));
  const Datum* pMain = SaveData::GetMainData(2);
  ASSERT_NE(pMain, nullptr);
  // Step B's -1, written unsigned.
  const Datum* pTwitch = pMain->FindChild("TwitchUserData");
  ASSERT_NE(pTwitch, nullptr);
  EXPECT_STREQ(pTwitch->FindChild("Capability")->GetValueText(), "4294967295");
  for (const char* pszName : {"Framerate", "Quality", "Compression", "Bandwidth", "FlipWebcam"})
    EXPECT_STREQ(pTwitch->FindChild(pszName)->GetValueText(), "1") << pszName;
  // The bonus missions right after the missions, not at the end.
  const int iMissions = pMain->FindIndex("MissionInfo");
  ASSERT_GE(iMissions, 0);
  EXPECT_STREQ(pMain->GetChild(iMissions + 1)->GetNameText(), "BonusMissionsInfo");
  // Rewards became milestones, whose criteria step C renamed.
  EXPECT_EQ(pMain->FindChild("Rewards"), nullptr);
  // The reward's 7 travels through two steps: it first becomes the count of a milestone criterion,
  // whose name then gets the "1" at its end from step C.
  EXPECT_STREQ(pMain->Find("Milestones.KillSheep.SheepKilled1.Count")->GetValueText(), "7");
  // The milestone's name does not always follow from the reward's: kCriteria_CompleteEveryLevel
  // ends up under CrushSheep, with its 9 intact.
  EXPECT_STREQ(pMain->Find("Milestones.CrushSheep.SheepKilled1.Count")->GetValueText(), "9");
  // Each mission got every step's keys; Mission13 its best score.
  const Datum* pMission13 = pMain->Find("MissionInfo.Mission13");
  for (const char* pszName : {"BonusKey", "SheepSaved", "BestScore", "Played"})
    EXPECT_NE(pMission13->FindChild(pszName), nullptr) << pszName;
  // BestScore goes to Mission13 but not to Mission1, and a child not named as a numbered mission
  // gets nothing.
  EXPECT_EQ(pMain->Find("MissionInfo.Mission1.BestScore"), nullptr);
  EXPECT_EQ(pMain->Find("MissionInfo.Other.Played"), nullptr);
  EXPECT_STREQ(pMain->FindChild("MouseCameraScroll")->GetValueText(), "1");
}

TEST_F(SaveDataTest, StepCRenamesEveryCriterionButProgress) {
  QebPtr<Datum> section = ParseTree(
      "MainData = { Milstones = { } Milestones = { First = { SheepKilled = { } Progress = { } PROGRESS = { } } } "
      "MissionInfo = { Mission60 = { } Mission61 = { } } }");
  ASSERT_TRUE(section);
  // The step is called directly, without a version chain, so the result shows its work alone.
  EXPECT_EQ(SaveGame::PatchStepC(SaveData::kSection_MainData, section.Get()), S_OK);
  EXPECT_EQ(section->FindChild("Milstones"), nullptr);
  const Datum* pFirst = section->Find("Milestones.First");
  // Still three children, so the criterion was renamed in its place and no copy was added.
  // Progress is recognised in any letter case and keeps its spelling.
  ASSERT_EQ(pFirst->GetChildCount(), 3u);
  EXPECT_STREQ(pFirst->GetChild(0u)->GetNameText(), "SheepKilled1");
  EXPECT_STREQ(pFirst->GetChild(1u)->GetNameText(), "Progress");
  EXPECT_STREQ(pFirst->GetChild(2u)->GetNameText(), "PROGRESS");
  EXPECT_NE(section->Find("MissionInfo.Mission60.Played"), nullptr);
  EXPECT_EQ(section->Find("MissionInfo.Mission61.Played"), nullptr);  // 1 to 60 only
  // Another section kind is left alone.
  QebPtr<Datum> slot = ParseTree("Slot = { Milstones = { } }");
  // Success, not failure, for a kind the step has no work on. A failing step stops the chain, so
  // an error here would make every old slot unreadable.
  EXPECT_EQ(SaveGame::PatchStepC(SaveData::kSection_Slot, slot.Get()), S_OK);
  EXPECT_NE(slot->FindChild("Milstones"), nullptr);
}

TEST(SaveFileFrame, TheTextIsPaddedToTheFixedSizeWithItsLengthLast) {
  struct Row {
    uint32_t uText;
    size_t uFile;
    bool bReported;
  } const kRows[] = {
      {307067, 307200, false}, {307068, 307200, true}, {307196, 307200, true}, {307197, 307201, true}, {1, 307200, false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.uText);
    const std::vector<uint8_t> text(row.uText, 'x');
    std::vector<uint8_t> image;
    QebAssertCapture capture;
    ASSERT_TRUE(SaveGameMan::BuildFileImage(text, image));
    EXPECT_EQ(capture.HasExpression("Save size is too close to Fixed Size, increase fixed size"), row.bReported);
    ASSERT_EQ(image.size(), row.uFile);
    // The length is stored lowest byte first. The top byte is widened to unsigned before its
    // shift, because shifting it by 24 as an int could reach the sign bit.
    const uint32_t n = image[row.uFile - 4] | image[row.uFile - 3] << 8 | image[row.uFile - 2] << 16 |
                       uint32_t(image[row.uFile - 1]) << 24;
    EXPECT_EQ(n, row.uText);
    // ASSERT stops at the first wrong byte; with EXPECT a bad image could print some 300,000
    // failures.
    for (size_t i = row.uText; i < row.uFile - 4; ++i) ASSERT_EQ(image[i], 0) << i;
    const uint8_t* pText = nullptr;
    uint32_t uText = 0;
    ASSERT_TRUE(SaveGameMan::ReadFileImage(image.data(), image.size(), pText, uText));
    EXPECT_EQ(uText, row.uText);
    // The text is not copied: the pointer leads into the image, which must therefore outlive it.
    EXPECT_EQ(pText, image.data());
  }
  QebAssertCapture capture;
  std::vector<uint8_t> image;
  // An empty text is refused on writing because its length of 0 is exactly what the reader takes
  // for a corrupt frame.
  EXPECT_FALSE(SaveGameMan::BuildFileImage({}, image));
  EXPECT_TRUE(capture.HasExpression("Saving a 0 byte file!?"));
}

TEST(SaveFileFrame, ACorruptFrameIsNeverReadPast) {
  const auto Frame = [](size_t uSize, uint32_t n) {
    std::vector<uint8_t> image(uSize, 'a');
    // The size is tested as well because uSize - 4 is unsigned: for the 3-byte image it would wrap
    // round to a huge index.
    for (int i = 0; i < 4 && uSize >= 4; ++i) image[uSize - 4 + i] = static_cast<uint8_t>(n >> (8 * i));
    return image;
  };
  struct Row {
    const char* pszCase;
    std::vector<uint8_t> image;
    bool bGood;
  };
  // With L = 100 the text may take up to 96 bytes; 97 would run into the length itself. For
  // 0xFFFFFFFF a check of n + 4 against L in 32 bits would wrap to 3 and pass, so this row guards
  // the way the comparison is made. The 4 MiB limit is inclusive.
  const std::vector<Row> rows = {
      {"n = 0", Frame(100, 0), false},
      {"n = L - 4", Frame(100, 96), true},
      {"n = L - 3", Frame(100, 97), false},
      {"n huge", Frame(100, 0xFFFFFFFFu), false},
      {"shorter than its length", Frame(3, 0), false},
      {"above 4 MiB", Frame((4u << 20) + 1, 10), false},
      {"4 MiB", Frame(4u << 20, 10), true},
  };
  for (const Row& row : rows) {
    const uint8_t* pText = nullptr;
    uint32_t uText = 0;
    EXPECT_EQ(SaveGameMan::ReadFileImage(row.image.data(), row.image.size(), pText, uText), row.bGood)
        << row.pszCase;
  }
}

TEST(UserDataCacheTest, NamesAreOneToSixteenCharactersWithoutOuterBlanksPercentOrQuote) {
  struct Row {
    const char* pszName;
    // The limit lies between 16 and 17 characters, as the two long names show. Blanks and tabs are
    // refused only at the ends; inside a name both are allowed.
    bool bValid;
  } const kRows[] = {
      {"A", true},          {"Sixteen chars ok", true}, {"Seventeen chars x", false}, {"", false},
      {nullptr, false},     {" lead", false},           {"trail ", false},           {"\ttab", false},
      {"in side", true},    {"100%", false},            {"say \"hi\"", false},       {"tab\tinside", true},
  };
  for (const Row& row : kRows)
    EXPECT_EQ(UserDataCache::IsValidName(row.pszName), row.bValid) << (row.pszName ? row.pszName : "(null)");
}

TEST(UserDataCacheTest, LockedUsersStayUntilEveryoneIsRemovedAndTheGlobalLockRefusesChanges) {
  // The cache is static, so whatever an earlier test left in it is cleared first.
  UserDataCache::RemoveAllUsers();
  // A user is the pair of both numbers: -1 stands for the person, 0 and up for a computer player
  // of that peep. The two entries for peep 2 are therefore separate, and each is removed on its
  // own.
  UserDataCache::AddUser(1, -1);
  UserDataCache::AddUser(2, -1);
  UserDataCache::AddUser(2, 0);  // a computer player of peep 2
  EXPECT_EQ(UserDataCache::GetAICount(), 1u);
  UserDataCache::LockUser(1, -1);
  {
    QebAssertCapture capture;
    UserDataCache::RemoveUser(1, -1);
    EXPECT_TRUE(capture.HasExpression("cannot remove a locked user from the data cache - ignoring"));
    UserDataCache::RemoveUser(7, -1);
    EXPECT_TRUE(capture.HasExpression("attempting to remove a user that isn't in the active stable list"));
  }
  // Takes out only the person of peep 2. What remains is the locked user 1 and then the computer
  // player, in the order they were added.
  UserDataCache::RemoveUser(2, -1);  // keeps the order of the others
  ASSERT_EQ(UserDataCache::GetUsers().size(), 2u);
  EXPECT_FALSE(UserDataCache::GetUsers()[0].IsAI());
  EXPECT_TRUE(UserDataCache::GetUsers()[1].IsAI());
  UserDataCache::LockGlobal();
  {
    QebAssertCapture capture;
    UserDataCache::AddUser(3, -1);
    UserDataCache::RemoveAllUsers();
    // One report for each refused call. The global lock stops both adding and clearing, and the
    // two users stay.
    EXPECT_EQ(capture.Count(), 2u);
    EXPECT_EQ(UserDataCache::GetUsers().size(), 2u);
  }
  UserDataCache::UnlockGlobal();
  {
    QebAssertCapture capture;
    // One unlock too many takes the counter from 0 to -1. It is reported but not undone, which is
    // why a lock has to follow.
    UserDataCache::UnlockGlobal();
    EXPECT_TRUE(capture.HasExpression("g_GlobalLock >= 0"));
    UserDataCache::LockGlobal();  // back to 0
    // The message is the same as in RemoveUser, but here it does not protect the user: clearing
    // the whole cache takes locked ones too.
    UserDataCache::RemoveAllUsers();  // the locked user goes, reported
    EXPECT_TRUE(capture.HasExpression("cannot remove a locked user from the data cache - ignoring"));
  }
  EXPECT_TRUE(UserDataCache::GetUsers().empty());
}

// Text a save file cannot carry is found at any depth of the tree; a
// byte above 0x7F (a UTF-8 letter) is carried.
TEST(SaveDataWritable, EveryNodeOfTheTreeIsCheckedForTextTheFileCannotCarry) {
  struct Case {
    const char* pszName;
    // A std::string and not a char pointer, because one value holds a zero byte in its middle.
    // That row gives its length of 6 explicitly, or the text would end at "nul".
    std::string strValue;
    bool bWritable;
  };
  const Case cases[] = {
      {"Name", "plain text 0.5", true},   {"Name", "caf\xC3\xA9", true},  {"Name", "a\"b", false},
      {"Name", "a{b", false},             {"Name", "a}b", false},         {"Name", "a\x7F", false},
      {"Name", "tab\tin", false},         {"Name", std::string("nul\0in", 6), false},
      {"9Lives", "v", false},             {"Two words", "v", false},      {"_Under_1", "v", true},
  };
  for (const Case& c : cases) {
    QebPtr<Datum> root(new Datum());
    root->SetName("MainData");
    Datum* pDeep = root->Insert("Outer", "")->Insert("Inner", "");
    // A good node comes before the one under test, and both lie three levels down, so a check that
    // looked only at the top or only at the first child would miss the bad text.
    pDeep->Insert("Fine", "ok");
    QebScript::Token value;
    // Set with an explicit length for the sake of the zero byte; as a plain C string the value
    // would be cut to "nul" and pass as writable.
    value.Set(QebScript::kToken_Text, c.strValue.data(), static_cast<uint32_t>(c.strValue.size()));
    pDeep->Insert(c.pszName, value);
    EXPECT_EQ(SaveData::IsWritable(root.Get()), c.bWritable) << c.pszName << " = " << c.strValue;
  }
}

// The template the program ships is current, writable, and has the keys
// the game reads.
TEST(SaveGameTemplate, TheShippedTemplateIsCurrentAndHoldsTheSections) {
  const std::string strPath = test_support::SourceDataFolder() + "/InitSave.txt";
  std::ifstream in(strPath, std::ios::binary);
  // The extra parentheses keep the line from being read as the declaration of a function. A file
  // that cannot be opened gives an empty text here and no error, so the path is printed if the
  // parse fails.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  QebPtr<Datum> tmpl = ParseTree(text);
  ASSERT_TRUE(tmpl) << strPath;
  ASSERT_NE(tmpl->FindChild("VersionName"), nullptr);
  // Ties the data file to the program: raising SaveGame::kVersion means updating InitSave.txt as
  // well.
  EXPECT_STREQ(tmpl->FindChild("VersionName")->GetValueText(), SaveGame::kVersion);
  ASSERT_NE(tmpl->FindChild("ClipData"), nullptr);
  const Datum* pMain = tmpl->FindChild("MainData");
  ASSERT_NE(pMain, nullptr);
  EXPECT_TRUE(SaveData::IsWritable(pMain));
  for (const char* pszPath : {"MusicVolume", "SoundVolume", "NarrationVolume", "MouseSensitivity", "DefaultSibling",
                              "SiblingList.Sibling.SiblingCode", "SiblingList.Sibling.Binder", "TwitchUserData.Capability",
                              "MissionInfo", "BonusMissionsInfo", "Milestones", "SchemeList", "UserTeamList"})
    EXPECT_NE(pMain->Find(pszPath), nullptr) << pszPath;
}

}  // namespace

namespace {

// A saved input mapper tree points its pad sources at the player's pad.
TEST(SaveGameManPadSources, PadSourcesArePointedAtThePadThroughXorAndMapNodes) {
  QebPtr<Datum> binder = ParseTree(
      "Binder = { Fire = \"Xor\" { A = \"Get\" { Source = \"GamePad3\"; } B = \"Get\" { Source = \"Keyboard\"; } "
      "C = \"Map\" { M0; M1; M2; M3; Inner = \"Get\" { Source = \"GamePad0\"; } } } "
      "Odd = \"Spin\" { Source = \"GamePad1\"; } }");
  ASSERT_TRUE(binder);
  QebAssertCapture capture;
  // The function takes one mapper at a time, so it is called for each child of Binder and not for
  // Binder itself.
  for (uint32_t i = 0; i < binder->GetChildCount(); ++i)
    SaveGameMan::RetargetPadSources(binder->GetChild(i), "GamePad", 2);
  // The old number is replaced, whatever it was: GamePad3 and GamePad0 both become GamePad2. A
  // source without the prefix, like Keyboard, stays.
  EXPECT_STREQ(binder->Find("Fire.A.Source")->GetValueText(), "GamePad2");
  EXPECT_STREQ(binder->Find("Fire.B.Source")->GetValueText(), "Keyboard");
  EXPECT_STREQ(binder->Find("Fire.C.Inner.Source")->GetValueText(), "GamePad2");  // the fifth child of a map
  // An unknown kind of mapper is reported and left as it was, even though its source carries the
  // prefix.
  EXPECT_STREQ(binder->Find("Odd.Source")->GetValueText(), "GamePad1");
  EXPECT_TRUE(capture.HasExpression("Controls screen failure, invalid mapper type"));
}

}  // namespace

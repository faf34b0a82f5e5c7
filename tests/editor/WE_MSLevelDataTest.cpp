// The editor's level set-up: the defaults it builds, list access by datum
// path, the world file's member and the stand-alone text and binary files.
#include "editor/WE_MSLevelData.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <QString>
#include <clocale>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/equipment/EquipEnum.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/XTextStream.h"
#include "tests/editor/WE_MSTestSupport.h"
#include "tests/editor/WE_FileText.h"

namespace {

namespace fs = std::filesystem;
using QebScript::Datum;
using wemstest::TextOf;
using wemstest::ValueAt;

// The level is one shared instance, so whatever a test leaves in it is still there for the next.
// The tests that depend on its content therefore start from ResetToDefault, either through the
// fixture's SetUp or by calling it themselves.
WE_MSLevelData* Level() { return WE_MSLevelData::GetInstance(); }

// The whole current tree as one text. Taking it before a call that should fail and comparing it
// afterwards shows that nothing in the set-up moved, without naming single fields.
std::string RootText() { return TextOf(Level()->GetRootDatum().Get()); }

// The current set-up as a read gives it: every field with its value.
void Normalise() {
  // The set-up is written first and then read back over itself, which fills in fields that an
  // edited tree may lack. ASSERT_TRUE leaves only this helper on failure, not the test that called
  // it, so the caller still runs on and reports its own mismatches.
  Json::Value member;
  ASSERT_TRUE(Level()->WriteToJson(member));
  ASSERT_TRUE(Level()->ReadFromJson(member));
}

using wetest::FileText;

// Binary mode keeps bytes such as 0xFF and line ends as given. The stream is a temporary, so the
// file is flushed and closed when the statement ends and a load may follow at once.
void WriteFile(const fs::path& path, const std::string& strBytes) {
  std::ofstream(path, std::ios::binary) << strBytes;
}

// A folder of its own below the test's working folder, emptied first.
fs::path Scratch(const char* pszName) {
  // An absolute path lets the tests compare the host path behind an alias with the folder's own
  // text, whatever the working folder is.
  const fs::path folder = fs::absolute(fs::path("we_mslevel_scratch") / pszName);
  // Leftovers of an earlier run would change results. The failed-save test, for instance, leaves a
  // folder named Keep.ms.part behind, and with that still present its first save, which has to
  // succeed, would fail. Removing a folder that does not exist is no error.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A set-up tree as the binary file holds it.
std::string Serialised(const Datum* pTree) {
  // SerialiseSetUp takes a non-const tree, hence the cast. The check is an EXPECT because an
  // ASSERT cannot be used in a function that returns a value; after a failure the caller gets
  // whatever bytes were written.
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(WE_MSLevelData::SerialiseSetUp(const_cast<Datum*>(pTree), bytes));
  // Built from a begin and end pair, so the length comes from the vector and a zero byte, like the
  // second byte of the file form, does not end the string.
  return std::string(bytes.begin(), bytes.end());
}

// An empty result means the alias does not resolve. The tests use that to show that the working
// aliases load_level and save_level are gone again after a load or save, whether it worked or not.
std::string HostPathOfAlias(const char* pszName) { return QebHostPathOf(pszName); }

// Both members are constructed before SetUp runs, so the data root and the host capture are in
// place when the level is reset. They are destroyed in reverse order, the capture first. If the
// ASSERT in SetUp fails, the test body is skipped.
class WE_MSLevelDataTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Level()->ResetToDefault()); }
  wemstest::DataRoot m_Root;
  wemstest::HostCapture m_Host;
};

// --- defaults ---------------------------------------------------------------

TEST_F(WE_MSLevelDataTest, ANewSetUpHasOneDefaultTeamAndTheMatchDefaults) {
  // The raw pointer owns nothing. It can be kept through this test because no reset or read of the
  // level follows that could replace the tree under it.
  const Datum* pRoot = Level()->GetRootDatum().Get();
  ASSERT_NE(pRoot, nullptr);
  struct Row {
    // Segments are joined by dots and list slots stand in brackets, so
    // "m_Match.Teams.[0].ColourIndex.Value" is the value node of the first team's colour. The
    // comparison is on text, not on number: a position of 1988 has to be written as "1988.000000"
    // to pass.
    const char* pszPath;
    const char* pszValue;
  } const kRows[] = {
      {"m_Match.MissionName.Value", "Test Mission 1"},
      {"m_Match.MatchSpecVersion.Value", "125"},
      {"m_Match.TurnTimeSecs.Value", "45"},
      {"m_Match.RoundTimeMins.Value", "20"},
      {"m_Match.HotSeatTimeSecs.Value", "5"},
      {"m_Match.PlayerName.Value", "Debug Player"},
      {"m_Match.StarScores.Count.Value", "3"},
      {"m_Match.StarScores.[0].RequiredScore.Value", "1000"},
      {"m_Match.StarScores.[1].RequiredScore.Value", "2000"},
      {"m_Match.StarScores.[2].RequiredScore.Value", "3000"},
      {"m_Match.Teams.Count.Value", "1"},
      {"m_Match.Teams.[0].m_Title.IsIdent.Value", "false"},
      {"m_Match.Teams.[0].m_Title.Content.Value", "New Team"},
      {"m_Match.Teams.[0].ColourIndex.Value", "0"},
      {"m_Match.Teams.[0].SpeechBank.Value", "ClassicMale"},
      {"m_Match.Teams.[0].AICharacter.Value", ""},
      {"m_Match.Teams.[0].Zarns.Count.Value", "1"},
      {"m_Match.Teams.[0].Zarns.[0].m_Title.Content.Value", "Zarn_1"},
      {"m_Match.Teams.[0].Zarns.[0].Position.Value.X", "1988.000000"},
      {"m_Match.Teams.[0].Zarns.[0].Position.Value.Y", "1637.000000"},
      {"m_Match.Alliances.Count.Value", "1"},
      {"m_Match.Alliances.[0].TitleLabel.Value", "Alliance_0"},
      {"m_Match.Vehicles.Count.Value", "0"},
      {"m_Match.IsUserMission.Value", "false"},
      {"m_Match.Equip.Count.Value", "35"},
      {"m_Match.Teams.[0].Equip.Count.Value", "35"},
  };
  for (const Row& r : kRows) EXPECT_EQ(ValueAt(pRoot, r.pszPath), r.pszValue) << r.pszPath;
  // 99 is a value the field should not have, so a conversion that reports success without writing
  // its result is caught by the comparison with 0.
  uint32_t uMode = 99;
  ASSERT_NE(pRoot->Find("m_Match.Teams.[0].Zarns.[0].PlacementMode.Value"), nullptr);
  EXPECT_TRUE(SUCCEEDED(pRoot->Find("m_Match.Teams.[0].Zarns.[0].PlacementMode.Value")->GetValue().ToNumber(uMode)));
  EXPECT_EQ(uMode, 0u);

  // The five flow classes of the match, by their GUIDs.
  MatchSpec::Kill();
  // The GUID getters and the team ammo and delay getters further down read the live match
  // specification and not the tree. It has to be started, opened and filled from the tree by
  // FromDatum before any of them is asked.
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::FromDatum(Level()->GetRootDatum().Get());
  const struct {
    // The getters return a reference, so the result has an address that memcmp can take directly
    // in the loop below.
    const GUID& (*pfnGet)();
    GUID expected;
  } kGuids[] = {
      {&MatchSpec::GetMatchLogicGuid, {0x4644A97A, 0xB7C4, 0x4673, {0xAE, 0x18, 0x59, 0x72, 0x4A, 0x61, 0xF3, 0x82}}},
      {&MatchSpec::GetMatchEnderGuid, {0x5E4591C7, 0xE112, 0x4991, {0x8B, 0xF8, 0x04, 0xD0, 0x1E, 0x3D, 0xBC, 0xFA}}},
      {&MatchSpec::GetRoundLogicGuid, {0x5999F1E0, 0x8061, 0x4949, {0x9A, 0x46, 0x2A, 0x45, 0xDA, 0xAF, 0x45, 0x3D}}},
      {&MatchSpec::GetRoundEnderGuid, {0x230F8D83, 0x7DFF, 0x42C6, {0xBD, 0xCD, 0xAD, 0xCD, 0xF4, 0xE8, 0x90, 0x09}}},
      {&MatchSpec::GetTurnEnderGuid, {0x6F983133, 0x7A70, 0x4EDD, {0x8F, 0x2A, 0x55, 0x2D, 0xB2, 0x54, 0xEA, 0x19}}},
  };
  // GUID has no equality that the test macros could print, so the raw bytes are compared. Its
  // fields take 4 + 2 + 2 + 8 = 16 bytes without padding, so no undefined bytes enter the
  // comparison.
  for (size_t i = 0; i < std::size(kGuids); ++i)
    EXPECT_EQ(std::memcmp(&kGuids[i].expected, &kGuids[i].pfnGet(), sizeof(GUID)), 0) << i;

  // The crate list names the first 35 kinds, all of which may drop; the
  // team's own list the same kinds with 10 shots and no delay.
  for (int32_t i = 0; i < 35; ++i) {
    // For i = 7 the slot is "[7]", and the name there must be that of equipment kind 7: slot
    // number and kind number run together. A list with the right names in another order fails.
    const std::string strSlot = "[" + std::to_string(i) + "]";
    EXPECT_EQ(ValueAt(pRoot, "m_Match.Equip." + strSlot + ".Name.Value"), EquipEnum::GetEquipName(i)) << i;
    EXPECT_EQ(ValueAt(pRoot, "m_Match.Equip." + strSlot + ".CrateSpawn.Value"), "true") << i;
    EXPECT_EQ(ValueAt(pRoot, "m_Match.Teams.[0].Equip." + strSlot + ".Name.Value"), EquipEnum::GetEquipName(i));
    EXPECT_EQ(MatchSpec::GetTeamEquipAmmo(0, i), 10) << i;
    EXPECT_EQ(MatchSpec::GetTeamEquipDelay(0, i), 0) << i;
  }
}

TEST_F(WE_MSLevelDataTest, TheFullDefaultHasSixTeamsAndTwelveTanks) {
  // The QebPtr returned here is a temporary that is gone after this statement, so the raw pointer
  // relies on the level keeping its own hold on the full default.
  const Datum* pFull = Level()->GetDefaultFull().Get();
  ASSERT_NE(pFull, nullptr);
  EXPECT_EQ(ValueAt(pFull, "m_Match.Teams.Count.Value"), "6");
  EXPECT_EQ(ValueAt(pFull, "m_Match.Alliances.Count.Value"), "6");
  for (int t = 0; t < 6; ++t) {
    // The prefix ends in a dot, so field paths can be appended as they are: t = 2 gives
    // "m_Match.Teams.[2]." and then "m_Match.Teams.[2].ColourIndex.Value". The colour must equal
    // the team's index, which gives the six teams six different colours.
    const std::string strTeam = "m_Match.Teams.[" + std::to_string(t) + "].";
    EXPECT_EQ(ValueAt(pFull, strTeam + "ColourIndex.Value"), std::to_string(t));
    EXPECT_EQ(ValueAt(pFull, strTeam + "m_Title.Content.Value"), "New Team");
    EXPECT_EQ(ValueAt(pFull, strTeam + "Zarns.[0].m_Title.Content.Value"), "Zarn_1");
    const std::string strAlliance = "m_Match.Alliances.[" + std::to_string(t) + "].";
    EXPECT_EQ(ValueAt(pFull, strAlliance + "TitleLabel.Value"), "Alliance_" + std::to_string(t));
  }
  EXPECT_EQ(ValueAt(pFull, "m_Match.Vehicles.Count.Value"), "12");
  for (int v = 0; v < 12; ++v) {
    const std::string strVehicle = "m_Match.Vehicles.[" + std::to_string(v) + "].";
    for (const char* pszField : {"VehicleID", "Facing", "Health", "MaxHealth"}) {
      // Reset to 99 for each field, so a value left over from the previous field cannot pass for
      // this one.
      uint32_t uValue = 99;
      const Datum* pNode = pFull->Find((strVehicle + pszField + ".Value").c_str());
      ASSERT_NE(pNode, nullptr) << strVehicle << pszField;
      EXPECT_TRUE(SUCCEEDED(pNode->GetValue().ToNumber(uValue)));
      // The comparisons and the || bind tighter than the conditional, so this reads as (VehicleID
      // or Facing) ? 1 : 0. VehicleID and Facing must be 1, Health and MaxHealth 0.
      EXPECT_EQ(uValue, std::string(pszField) == "VehicleID" || std::string(pszField) == "Facing" ? 1u : 0u)
          << strVehicle << pszField;
    }
  }
}

TEST_F(WE_MSLevelDataTest, TheDefaultsHoldEveryValueAsAReadSetUpDoes) {
  // The braced list holds copies of the two pointers, which keeps both default trees referenced
  // while the reads below replace the current set-up.
  for (const QebPtr<Datum>& pDefault : {Level()->GetDefault(), Level()->GetDefaultFull()}) {
    const std::string strDefault = TextOf(pDefault.Get());
    // Reading adds fields that are missing. If the text is unchanged after the read, the default
    // already had them all; a default lacking a field would come back longer than it went in.
    ASSERT_TRUE(Level()->ReadFromJson(Json::Value(strDefault)));
    EXPECT_EQ(RootText(), strDefault);
  }
  EXPECT_EQ(ValueAt(Level()->GetDefault().Get(), "m_Match.Teams.[0].Zarns.[0].Health.Value"), "100");
  EXPECT_EQ(ValueAt(Level()->GetDefault().Get(), "m_Match.Teams.[0].Zarns.[0].ID.Value"), "0");
}

TEST_F(WE_MSLevelDataTest, ResetToDefaultCopiesTheDefaultWhole) {
  const std::string strDefault = TextOf(Level()->GetDefault().Get());
  EXPECT_EQ(RootText(), strDefault);
  // Equal text alone would also hold if root and default were the same tree, so the pointers are
  // compared as well.
  ASSERT_NE(Level()->GetRootDatum().Get(), Level()->GetDefault().Get());
  // Two kinds of edit, a changed value and a removed child, both several levels down. A copy that
  // shared its lower nodes with the default would pass the pointer check above but let one of
  // these edits through to the default.
  Level()->GetRootDatum()->Find("m_Match.Teams.[0].m_Title.Content.Value")->SetValueText("Edited");
  Level()->GetRootDatum()->Find("m_Match.Teams.[0].Zarns")->RemoveChild("[0]");
  EXPECT_EQ(TextOf(Level()->GetDefault().Get()), strDefault);
  ASSERT_TRUE(Level()->ResetToDefault());
  EXPECT_EQ(RootText(), strDefault);
}

// --- list access ----------------------------------------------------------

TEST_F(WE_MSLevelDataTest, GetListEntryFindsSlotsOfListsOnly) {
  struct Case {
    int iIndex;
    const char* pszPath;
    // True limits the index to the entries that the list's count says are in use. With a count of
    // 1, index 3 then finds nothing, while false still reaches slot "[3]". Index 6 is past the six
    // slots and finds nothing either way.
    bool bCheck;
    const char* pszSlot;  // null: no entry
  } const kCases[] = {
      {0, "m_Match.Teams", true, "[0]"},
      {3, "m_Match.Teams", true, nullptr},  // one team in use
      {3, "m_Match.Teams", false, "[3]"},   // an unused slot
      {5, "m_Match.Teams", false, "[5]"},   // teams have six
      {6, "m_Match.Teams", false, nullptr},
      {-1, "m_Match.Teams", true, nullptr},
      {-1, "m_Match.Teams", false, nullptr},
      {0, "M_MATCH.teams", true, "[0]"},  // paths in any case
      {0, "m_Match.MissionName", false, nullptr},  // not a list
      {0, "m_Match.NoSuchField", false, nullptr},
      {0, "", false, nullptr},
      {0, "m_Match.Teams.[0].Zarns", true, "[0]"},
      {1, "m_Match.Teams.[0].Zarns", true, nullptr},
  };
  for (const Case& c : kCases) {
    QebPtr<Datum> pEntry = Level()->GetListEntry(c.iIndex, QString::fromLatin1(c.pszPath), c.bCheck);
    if (!c.pszSlot) {
      EXPECT_EQ(pEntry.Get(), nullptr) << c.iIndex << " " << c.pszPath << " " << c.bCheck;
    } else {
      ASSERT_NE(pEntry.Get(), nullptr) << c.iIndex << " " << c.pszPath << " " << c.bCheck;
      // The slot's own name, brackets included, tells which entry was returned; a neighbouring
      // slot with the same content would not pass.
      EXPECT_STREQ(pEntry->GetNameText(), c.pszSlot);
    }
  }
}

TEST_F(WE_MSLevelDataTest, FindListEntryByNameIdSkipsTheCountAndTakesTheFirstMatch) {
  Datum* pTeams = Level()->GetRootDatum()->Find("m_Match.Teams");
  ASSERT_NE(pTeams, nullptr);
  // The count carries the name too: only entries count.
  pTeams->FindOrCreate("Count.NameId.Value", "red");
  // The count stays at 1, yet slots 2, 4 and 5 are searched too: the look-up by name goes over the
  // slots and not just the entries in use. Two slots share "red", so the expected "[2]" pins that
  // the lower one wins.
  pTeams->FindOrCreate("[2].NameId.Value", "red");
  pTeams->FindOrCreate("[4].NameId.Value", "red");
  pTeams->FindOrCreate("[5].NameId.Value", "blue");
  // Names are matched with their case, so "RED" finds nothing, although datum paths are accepted
  // in any case. An empty name, an empty path and a path to something that is no list give no
  // entry either.
  struct Case {
    const char* pszName;
    const char* pszPath;
    const char* pszSlot;
  } const kCases[] = {
      {"red", "m_Match.Teams", "[2]"}, {"blue", "m_Match.Teams", "[5]"}, {"RED", "m_Match.Teams", nullptr},
      {"green", "m_Match.Teams", nullptr}, {"", "m_Match.Teams", nullptr}, {"red", "", nullptr},
      {"red", "m_Match.MissionName", nullptr},
  };
  for (const Case& c : kCases) {
    QebPtr<Datum> pEntry =
        Level()->FindListEntryByNameId(QString::fromLatin1(c.pszName), QString::fromLatin1(c.pszPath));
    if (!c.pszSlot) {
      EXPECT_EQ(pEntry.Get(), nullptr) << c.pszName << " " << c.pszPath;
    } else {
      ASSERT_NE(pEntry.Get(), nullptr) << c.pszName;
      EXPECT_STREQ(pEntry->GetNameText(), c.pszSlot);
    }
  }
}

TEST_F(WE_MSLevelDataTest, SetPositionWritesFixedTextInAnyLocaleAndMarksTheWorld) {
  // setlocale returns a pointer into storage that a later call may overwrite, so the name is
  // copied before the locale is changed.
  const std::string strLocale = std::setlocale(LC_ALL, nullptr);
  // A null result means the locale is not installed and the current one stays in force. Where it
  // is installed, its decimal sign is a comma, so plain locale-dependent formatting would give
  // "12,500000" instead of "12.500000".
  const bool bGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  QebPtr<Datum> pZarn = Level()->GetListEntry(0, QStringLiteral("m_Match.Teams.[0].Zarns"), true);
  ASSERT_NE(pZarn.Get(), nullptr);
  EXPECT_TRUE(Level()->SetPosition(pZarn.Get(), 12.5f, -3.25f));
  EXPECT_EQ(ValueAt(pZarn.Get(), "Position.Value.X"), "12.500000");
  EXPECT_EQ(ValueAt(pZarn.Get(), "Position.Value.Y"), "-3.250000");
  // The text alone could also come from a quoted string. The token kind must be a real number for
  // the file to read back as a position.
  EXPECT_EQ(pZarn->Find("Position.Value.X")->GetValue().GetType(), static_cast<uint32_t>(QebScript::kToken_Real));
  EXPECT_EQ(wemstest::HostCapture::Marks(), 1);
  // The set-up as written and read back keeps the position.
  Json::Value member;
  // Written while the German locale is still set and read after the old one is restored, so the
  // stored text must not depend on the locale in force.
  ASSERT_TRUE(Level()->WriteToJson(member));
  std::setlocale(LC_ALL, strLocale.c_str());
  ASSERT_TRUE(Level()->ReadFromJson(member));
  EXPECT_EQ(ValueAt(Level()->GetRootDatum().Get(), "m_Match.Teams.[0].Zarns.[0].Position.Value.X"), "12.500000");
  if (!bGerman) std::printf("note: no de_DE.UTF-8 locale here; the position was written in the C locale\n");

  // An entry without a position, or none, is left alone and nothing marked.
  QebPtr<Datum> pAlliance = Level()->GetListEntry(0, QStringLiteral("m_Match.Alliances"), true);
  ASSERT_NE(pAlliance.Get(), nullptr);
  const std::string strBefore = TextOf(pAlliance.Get());
  EXPECT_FALSE(Level()->SetPosition(pAlliance.Get(), 1.0f, 2.0f));
  EXPECT_EQ(TextOf(pAlliance.Get()), strBefore);
  // This position has an X but no Y. Since X must still be "1.0" after the refused call, both
  // coordinates have to be found before either one is written.
  const std::string strHalf = "p = x { Position = XVector2f { Value = { X = 1.0; } } }";
  QebPtr<Datum> pHalf = Datum::Parse("", strHalf.data(), strHalf.data() + strHalf.size());
  ASSERT_NE(pHalf.Get(), nullptr);
  EXPECT_FALSE(Level()->SetPosition(pHalf.Get(), 5.0f, 6.0f));
  EXPECT_EQ(ValueAt(pHalf.Get(), "Position.Value.X"), "1.0");
  EXPECT_FALSE(Level()->SetPosition(nullptr, 1.0f, 2.0f));
  // Still the one mark from the successful call: the three refused calls, on an alliance, on half
  // a position and on null, must not make the world look edited.
  EXPECT_EQ(wemstest::HostCapture::Marks(), 1);
}

// A plain TEST without the fixture, so no HostCapture stands in for the window. Moving an entry
// still succeeds and changes the tree, and a direct MarkModified call has to return quietly.
TEST(WE_MSLevelDataHeadlessTest, MarkingWithoutAWindowDoesNothing) {
  wemstest::DataRoot root;
  ASSERT_TRUE(Level()->ResetToDefault());
  QebPtr<Datum> pZarn = Level()->GetListEntry(0, QStringLiteral("m_Match.Teams.[0].Zarns"), true);
  EXPECT_TRUE(Level()->SetPosition(pZarn.Get(), 7.0f, 8.0f));
  Level()->MarkModified();
  EXPECT_EQ(ValueAt(pZarn.Get(), "Position.Value.Y"), "8.000000");
}

// --- the world file's member ---------------------------------------------------

TEST_F(WE_MSLevelDataTest, TheWorldFileMemberReadsBackToTheSameSetUp) {
  // Changed away from the default, so that finding "Harbour" after the reset and read below proves
  // that the name came from the member.
  Level()->GetRootDatum()->Find("m_Match.MissionName.Value")->SetValueText("Harbour");
  Json::Value member;
  ASSERT_TRUE(Level()->WriteToJson(member));
  ASSERT_TRUE(member.isString());
  // The stored text is what the text stream gets.
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  ASSERT_NE(pStream, nullptr);
  {
    // The block ends the text stream's life before the bytes are collected, so nothing it may
    // still hold is missed. The memory stream is released only after its bytes have been copied
    // out.
    XTextStream out(pStream);
    ASSERT_TRUE(Level()->WriteText(out));
  }
  const std::vector<uint8_t> bytes = QebMemoryStreamBytes(pStream);
  pStream->Release();
  EXPECT_EQ(member.asString(), std::string(bytes.begin(), bytes.end()));
  EXPECT_NE(member.asString().find("\r\n"), std::string::npos);

  // A read set-up is normalised (every field written with its value); once
  // normalised, writing and reading it again changes nothing.
  ASSERT_TRUE(Level()->ResetToDefault());
  ASSERT_TRUE(Level()->ReadFromJson(member));
  EXPECT_EQ(ValueAt(Level()->GetRootDatum().Get(), "m_Match.MissionName.Value"), "Harbour");
  EXPECT_EQ(ValueAt(Level()->GetRootDatum().Get(), "m_Match.NumRounds.Value"), "1");
  Json::Value normalised, again;
  // The first write gives the normalised form; a reset, a read and a second write must give
  // exactly the same. Without the reset, a read that did nothing would pass as well.
  ASSERT_TRUE(Level()->WriteToJson(normalised));
  ASSERT_TRUE(Level()->ResetToDefault());
  ASSERT_TRUE(Level()->ReadFromJson(normalised));
  ASSERT_TRUE(Level()->WriteToJson(again));
  EXPECT_EQ(again, normalised);
}

TEST_F(WE_MSLevelDataTest, AMemberThatCannotBeReadLeavesTheSetUp) {
  Level()->GetRootDatum()->Find("m_Match.MissionName.Value")->SetValueText("Kept");
  const std::string strKept = RootText();
  Json::Value object(Json::objectValue);
  object["g_Ms"] = "x";
  Json::Value list(Json::arrayValue);
  list.append("g_Ms = MatchSpec {}");
  // The first five values are not strings at all: null, a number, a boolean, an object and a list.
  // The others are strings that cannot serve as a set-up. The last one needs its explicit length
  // of 20, which is 4 characters, the zero byte and 15 more; without it the string would end at
  // the zero and hold just "g_Ms".
  const Json::Value kBad[] = {
      Json::Value(), Json::Value(3), Json::Value(true), object, list,
      Json::Value("g_Ms = MatchSpec { m_Match = Match {"),  // cut short
      Json::Value("= { }"),                                  // no name
      Json::Value("// only a comment\r\n"),
      Json::Value("Scheme = SchemeOptions { TurnTime = 10; }"),  // script data, but no set-up
      Json::Value(std::string("g_Ms\0 = MatchSpec {}", 20)),
  };
  for (const Json::Value& v : kBad) {
    EXPECT_FALSE(Level()->ReadFromJson(v)) << v.toStyledString();
    // Checked after each bad value, so a read that clears or half fills the tree before failing is
    // tied to the value that caused it.
    EXPECT_EQ(RootText(), strKept) << v.toStyledString();
  }
  // An empty member is a level without a set-up of its own: the default.
  EXPECT_TRUE(Level()->ReadFromJson(Json::Value("")));
  // The edited name "Kept" is gone here: unlike the values above, an empty string counts as
  // success and does replace the current set-up.
  EXPECT_EQ(RootText(), TextOf(Level()->GetDefault().Get()));
}

TEST_F(WE_MSLevelDataTest, ReadingFillsDefaultsAndRepairs) {
  // A set-up of the older form that names one team, without creatures.
  const std::string strText =
      "g_Ms = MatchSpec { m_Match = Match { MissionName = XString { Value = \"Old\"; } "
      "Teams = List { Count = Size { Value = 1; } [0] = MatchTeam { ColourIndex = uint32 { Value = 3; } } } } }";
  ASSERT_TRUE(Level()->ReadFromJson(Json::Value(strText)));
  const Datum* pRoot = Level()->GetRootDatum().Get();
  EXPECT_EQ(ValueAt(pRoot, "m_Match.MissionName.Value"), "Old");
  // Values given in the text win over the defaults: colour 3 stays, although a default first team
  // has colour 0.
  EXPECT_EQ(ValueAt(pRoot, "m_Match.Teams.[0].ColourIndex.Value"), "3");
  // Every slot and field of the record is there, written as the writer does.
  EXPECT_NE(pRoot->Find("m_Match.Teams.[5].Zarns.Count"), nullptr);
  EXPECT_NE(pRoot->Find("m_Match.IsUserMission.Value"), nullptr);
  // Writing, reading and writing again must settle after the first pass. If the repair added
  // something on every read, the two texts would differ.
  Json::Value once, twice;
  ASSERT_TRUE(Level()->WriteToJson(once));
  ASSERT_TRUE(Level()->ReadFromJson(once));
  ASSERT_TRUE(Level()->WriteToJson(twice));
  EXPECT_EQ(once, twice);
}

// --- stand-alone files ----------------------------------------------------------

TEST_F(WE_MSLevelDataTest, TextFilesLoadThroughTheirFolderAndRepointTheLevelAlias) {
  const fs::path folder = Scratch("text");
  Level()->GetRootDatum()->Find("m_Match.MissionName.Value")->SetValueText("Saved Text");
  // Saving writes the tree as it stands, but loading fills it up. Normalising beforehand is what
  // allows the text after the load to be compared with the text saved.
  Normalise();
  const std::string strSaved = RootText();
  const QString path = QString::fromStdString((folder / "Mission.ms").string());
  ASSERT_TRUE(Level()->SaveToFile(path));
  EXPECT_FALSE(Level()->IsBinary());
  EXPECT_EQ(FileText(folder / "Mission.ms"), strSaved);
  EXPECT_TRUE(wemstest::HostCapture::Said("Saved match spec to file: " + path.toStdString()));
  EXPECT_FALSE(fs::exists(folder / "Mission.ms.part"));

  ASSERT_TRUE(Level()->ResetToDefault());
  // Drops the record of the save, so that the count of exactly one record below belongs to the
  // load alone.
  wemstest::HostCapture::Records().clear();
  ASSERT_TRUE(Level()->LoadFromFile(path));
  EXPECT_EQ(RootText(), strSaved);
  EXPECT_EQ(HostPathOfAlias("level:/Mission.ms"), (folder / "Mission.ms").string());
  EXPECT_EQ(HostPathOfAlias("load_level:/Mission.ms"), "");
  ASSERT_EQ(wemstest::HostCapture::Records().size(), 1u);
  EXPECT_EQ(wemstest::HostCapture::Records()[0].iLevel, 20);
  EXPECT_EQ(wemstest::HostCapture::Records()[0].strSource, "WE_MSLevelData::SerialiseOut");
  EXPECT_EQ(wemstest::HostCapture::Records()[0].strMessage, "Loaded match spec from file: " + path.toStdString());

  // Paths that name no folder or no file, missing and broken files: false,
  // and the set-up and the level alias stay.
  WriteFile(folder / "Broken.ms", "g_Ms = MatchSpec { m_Match = Match {");
  WriteFile(folder / "Empty.ms", "");
  WriteFile(folder / "Scheme.ms", "Scheme = SchemeOptions { TurnTime = 10; }");
  fs::create_directories(folder / "Folder.ms");
  const fs::path other = Scratch("text_other");
  // Differs from the name saved in Mission.ms, so a refused path that still loaded that file would
  // show up in the text comparison.
  Level()->GetRootDatum()->Find("m_Match.MissionName.Value")->SetValueText("Current");
  const std::string strCurrent = RootText();
  // The first four have no usable folder or file part: a bare name, nothing, a folder with a
  // trailing separator and a name directly under the root. The next four name a missing file, a
  // cut-off one, an empty one and script data that is no set-up. The last is a folder carrying a
  // file's name.
  const std::string kBad[] = {"Mission.ms",
                              "",
                              (folder / "").string(),
                              "/Mission.ms",
                              (other / "Missing.ms").string(),
                              (folder / "Broken.ms").string(),
                              (folder / "Empty.ms").string(),
                              (folder / "Scheme.ms").string(),
                              (folder / "Folder.ms").string()};
  for (const std::string& strBad : kBad) {
    EXPECT_FALSE(Level()->LoadFromFile(QString::fromStdString(strBad))) << strBad;
    EXPECT_EQ(RootText(), strCurrent) << strBad;
    EXPECT_EQ(HostPathOfAlias("load_level:/x"), "") << strBad;
    // The alias must keep pointing at the folder of the last successful load. A load that moved it
    // before knowing the result would leave it at the other scratch folder for Missing.ms.
    EXPECT_EQ(HostPathOfAlias("level:/Mission.ms"), (folder / "Mission.ms").string()) << strBad;
  }
  EXPECT_FALSE(Level()->SaveToFile(QStringLiteral("Bare.ms")));
  EXPECT_FALSE(Level()->SaveToFile(QString::fromStdString((folder / "").string())));
}

TEST_F(WE_MSLevelDataTest, AFailedSaveLeavesTheOldFile) {
  const fs::path folder = Scratch("failed_save");
  const QString path = QString::fromStdString((folder / "Keep.ms").string());
  ASSERT_TRUE(Level()->SaveToFile(path));
  const std::string strOld = FileText(folder / "Keep.ms");
  // The temporary file cannot be made: the save fails, the old file stays.
  fs::create_directories(folder / "Keep.ms.part" / "inside");
  // A folder now sits where the temporary file would go, and it is not empty, so it can neither be
  // opened for writing nor removed by a plain delete. The new name makes the content differ from
  // the old file, so an overwrite would be seen.
  Level()->GetRootDatum()->Find("m_Match.MissionName.Value")->SetValueText("Not Saved");
  EXPECT_FALSE(Level()->SaveToFile(path));
  EXPECT_EQ(FileText(folder / "Keep.ms"), strOld);
  EXPECT_EQ(HostPathOfAlias("save_level:/Keep.ms"), "");
  // Nor does a binary save that cannot be written mark anything on disk.
  fs::create_directories(folder / "Keep.bms.part" / "inside");
  EXPECT_FALSE(Level()->SaveToFile(QString::fromStdString((folder / "Keep.bms").string())));
  EXPECT_FALSE(fs::exists(folder / "Keep.bms"));
}

TEST(WE_MSLevelDataPathTest, TheFormFollowsTheFinalExtension) {
  struct Case {
    const char* pszPath;
    bool bBinary;
    // For a binary path the final ".bms" is replaced by ".ms"; other paths get ".ms" appended, so
    // "a/x.ms" gives "a/x.ms.ms". An extension on the folder, as in "a.bms/x", or a name without
    // the dot, as in "a/xbms", does not count.
    const char* pszTwin;
  } const kCases[] = {
      {"a/x.bms", true, "a/x.ms"},
      {"a/x.BMS", true, "a/x.ms"},
      {"a/x.bms.ms", false, "a/x.bms.ms.ms"},
      {"a/x.ms", false, "a/x.ms.ms"},
      {"a.bms/x", false, "a.bms/x.ms"},
      {"a/xbms", false, "a/xbms.ms"},
      {"a/x.bms.bak", false, "a/x.bms.bak.ms"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WE_MSLevelData::IsBinaryPath(QString::fromLatin1(c.pszPath)), c.bBinary) << c.pszPath;
    EXPECT_EQ(WE_MSLevelData::TextTwinPath(QString::fromLatin1(c.pszPath)).toStdString(), c.pszTwin) << c.pszPath;
  }
}

TEST_F(WE_MSLevelDataTest, BinaryFilesAreUserMissionsWithATextTwin) {
  const fs::path folder = Scratch("binary");
  const QString path = QString::fromStdString((folder / "Mine.bms").string());
  Normalise();
  // Checked before the save, so the "true" found afterwards can only have been set by saving in
  // binary form.
  ASSERT_EQ(ValueAt(Level()->GetRootDatum().Get(), "m_Match.IsUserMission.Value"), "false");
  ASSERT_TRUE(Level()->SaveToFile(path));
  EXPECT_TRUE(Level()->IsBinary());
  // The set-up itself now says it is a user mission, as the identifier.
  const Datum* pFlag = Level()->GetRootDatum()->Find("m_Match.IsUserMission.Value");
  ASSERT_NE(pFlag, nullptr);
  EXPECT_STREQ(pFlag->GetValueText(), "true");
  EXPECT_EQ(pFlag->GetValue().GetType(), static_cast<uint32_t>(QebScript::kToken_Ident));
  // Taken after the save and not before, because the save changes the flag in the current tree; an
  // earlier copy would differ from what is loaded.
  const std::string strSaved = RootText();
  const std::string strBinary = FileText(folder / "Mine.bms");
  ASSERT_GE(strBinary.size(), 2u);
  // Plain char may be signed, in which case this byte would compare as -1 and not as 255; the cast
  // avoids that.
  EXPECT_EQ(static_cast<uint8_t>(strBinary[0]), 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(strBinary[1]), 0x00);
  EXPECT_EQ(FileText(folder / "Mine.ms"), strSaved);
  // The file holds the binary form whole, and it reads back as the set-up
  // saved (below).
  EXPECT_EQ(strBinary, Serialised(Level()->GetRootDatum().Get()));

  ASSERT_TRUE(Level()->ResetToDefault());
  ASSERT_TRUE(Level()->LoadFromFile(path));
  EXPECT_EQ(RootText(), strSaved);
  EXPECT_EQ(HostPathOfAlias("level:/Mine.bms"), (folder / "Mine.bms").string());
  // The text twin reads as the same set-up.
  ASSERT_TRUE(Level()->LoadFromFile(QString::fromStdString((folder / "Mine.ms").string())));
  EXPECT_EQ(RootText(), strSaved);
  // Both files hold the same set-up, so the form is taken from the path last loaded and not from
  // the content.
  EXPECT_FALSE(Level()->IsBinary());
}

TEST_F(WE_MSLevelDataTest, ABinaryFileThatIsNoUserMissionOrNoSetUpIsRefused) {
  const fs::path folder = Scratch("binary_refused");
  // The default set-up serialised as it is: not a user mission.
  const std::string strGood = Serialised(Level()->GetDefault().Get());
  // With at least two bytes, the half taken for Short.bms is neither empty nor the whole.
  ASSERT_GE(strGood.size(), 2u);
  WriteFile(folder / "NotMine.bms", strGood);
  WriteFile(folder / "Short.bms", strGood.substr(0, strGood.size() / 2));
  // One byte only: the first of the two that open a binary file, so the reader meets the end of
  // the file inside the mark.
  WriteFile(folder / "Mark.bms", "\xFF");
  WriteFile(folder / "Empty.bms", "");
  WriteFile(folder / "Text.bms", TextOf(Level()->GetDefault().Get()));
  fs::create_directories(folder / "Folder.bms");

  Level()->GetRootDatum()->Find("m_Match.MissionName.Value")->SetValueText("Current");
  const std::string strCurrent = RootText();
  // NotMine.bms is complete and readable and is refused just because its flag says it is no user
  // mission. The others fail earlier, as cut, empty, plain text, a folder or not there at all.
  for (const char* pszName :
       {"NotMine.bms", "Short.bms", "Mark.bms", "Empty.bms", "Text.bms", "Folder.bms", "Missing.bms"}) {
    EXPECT_FALSE(Level()->LoadFromFile(QString::fromStdString((folder / pszName).string()))) << pszName;
    EXPECT_EQ(RootText(), strCurrent) << pszName;
    EXPECT_EQ(HostPathOfAlias("load_level:/x"), "") << pszName;
  }
}

// The program's own first match, through both stand-alone forms.
TEST_F(WE_MSLevelDataTest, TheFirstMatchRoundTripsThroughBothFileForms) {
  // The extension here is .txt, and the file loads through the text form: only a final .bms
  // selects the binary one.
  const fs::path source = fs::path(test_support::SourceDataFolder()) / "Scripts" / "MatchSpecs" / "FirstMatch.txt";
  const fs::path folder = Scratch("first_match");
  ASSERT_TRUE(Level()->LoadFromFile(QString::fromStdString(source.string())))
      << Datum::GetLastLoadFailure().c_str();
  Json::Value loaded;
  ASSERT_TRUE(Level()->WriteToJson(loaded));
  EXPECT_EQ(ValueAt(Level()->GetRootDatum().Get(), "m_Match.Teams.Count.Value"), "2");
  EXPECT_EQ(ValueAt(Level()->GetRootDatum().Get(), "m_Match.Teams.[0].m_Title.Content.Value"), "Red Team");

  const QString text = QString::fromStdString((folder / "First.ms").string());
  ASSERT_TRUE(Level()->SaveToFile(text));
  ASSERT_TRUE(Level()->ResetToDefault());
  ASSERT_TRUE(Level()->LoadFromFile(text));
  Json::Value fromText;
  ASSERT_TRUE(Level()->WriteToJson(fromText));
  EXPECT_EQ(fromText, loaded);

  const QString binary = QString::fromStdString((folder / "First.bms").string());
  ASSERT_TRUE(Level()->SaveToFile(binary));
  // Taken after the binary save, since that save turns on the user-mission flag. Comparing with
  // the value loaded at the start would fail on that one field.
  Json::Value saved;
  ASSERT_TRUE(Level()->WriteToJson(saved));
  ASSERT_TRUE(Level()->ResetToDefault());
  ASSERT_TRUE(Level()->LoadFromFile(binary));
  Json::Value fromBinary;
  ASSERT_TRUE(Level()->WriteToJson(fromBinary));
  EXPECT_EQ(fromBinary, saved);
  // The loaded binary set-up is the live match specification's, as a
  // match would play it.
  EXPECT_EQ(MatchSpec::GetNumTeams(), 2u);
  EXPECT_TRUE(MatchSpec::GetIsUserMission());
  // Only the user-mission flag tells the two apart.
  WE_MSLevelData::MarkUserMission(nullptr);
  // Starts again from the set-up as first loaded and marks it by hand. If the result equals what
  // came back from the binary file, the flag is the sole difference that the binary round trip
  // makes.
  ASSERT_TRUE(Level()->ReadFromJson(loaded));
  WE_MSLevelData::MarkUserMission(Level()->GetRootDatum().Get());
  Json::Value marked;
  ASSERT_TRUE(Level()->WriteToJson(marked));
  EXPECT_EQ(marked, fromBinary);
}

}  // namespace

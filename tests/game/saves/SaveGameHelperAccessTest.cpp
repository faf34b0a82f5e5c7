// The save-data access protocol: key prefixes, the save lock around every
// edit, the generic lists and numbers, and the sibling records.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XtsString.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {

using QebScript::Datum;

constexpr uint64_t kGamer = 0x5A11;
constexpr uint64_t kNoData = 0xDEAD;  // a gamer the document does not hold

// Logged failure lines of one call, and its assertions.
struct Heard {
  // An empty log means the call reported nothing; the tests read any text here as "logged".
  std::string strLog;
  std::vector<std::string> asserts;
  // Matches part of the expression, so a caller names only the piece that identifies the assertion
  // and not its full text.
  bool Asserted(const char* pszText) const {
    for (const std::string& s : asserts)
      if (s.find(pszText) != std::string::npos) return true;
    return false;
  }
};

// Both recorders must be running before fn starts, or its first report would be missed. The
// capture lives only as long as this function, so the expressions are copied into Heard, which the
// caller can inspect afterwards.
Heard Listen(const std::function<void()>& fn) {
  QebAssertCapture capture;
  QebScript::Spool::HoldForwarding();
  fn();
  Heard heard;
  heard.strLog = QebScript::Spool::ReleaseForwarding().c_str();
  for (const QebAssertRecord& r : capture.Records()) heard.asserts.push_back(r.strExpression);
  return heard;
}

// Gives each test one gamer built from the program template. The save data, the template and the
// lock are static state that outlives the fixture object, so TearDown has to clear them for the
// next test.
class SaveGameHelperAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs against a missing
    // template. TearDown is still called.
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kGamer);
  }
  void TearDown() override {
    // Checked before Shutdown, so that a lock left held by the test body is reported for the state
    // the test itself produced.
    EXPECT_EQ(SaveGame::GetLockDepth(), 0);
    SaveGame::Shutdown();
    SaveGame::SetTemplate(nullptr);
  }
  // The default name matters: "Ann" is the platform name that an unnamed sibling falls back to.
  static QebPlatform::Gamer Gamer(const char* pszName = "Ann") {
    return QebPlatform::Gamer::CreateLocal(kGamer, XtsString(pszName));
  }
  // The index is matched against a record's SiblingCode and not its position in the list: with
  // codes 0 and 4, Sib(4) is the second record.
  static Sibling Sib(int32_t iIndex) { return Sibling(Gamer(), iIndex); }
  // The whole main data as text. Comparing it before and after a call shows that nothing changed
  // anywhere, not just in the entry under test.
  static std::string Text() { return SaveData::WriteMainData(kGamer).c_str(); }
  // The main data without the key (top level).
  static void Drop(const char* pszKey) {
    // CloneMainData returns with the save lock held, which is why an Unlock without a visible Lock
    // ends this function. The edit is made on the copy, and the loop goes on until no child of
    // that name is left, so duplicates go too. A key that is not there leaves the data as it was.
    QebPtr<Datum> copy = SaveGame::CloneMainData(kGamer);
    ASSERT_TRUE(copy);
    while (copy->FindChild(pszKey) != nullptr) copy->RemoveChild(pszKey);
    // The write-back has to come before the Unlock; otherwise an edit on another thread could fall
    // in between and be overwritten by this copy.
    SaveGame::SetMainData(kGamer, copy.Get());
    SaveGame::Unlock();
  }
  // Replaces the gamer's data with just a default sibling and a list. iDefault is the code of the
  // active sibling, and it need not belong to a record in the list: the deletion test uses that to
  // reach the "last sibling" check.
  static void SetSiblings(const std::string& strRecords, int32_t iDefault = 0) {
    ASSERT_TRUE(savetest::AddGamerWith(kGamer, "DefaultSibling = " + std::to_string(iDefault) +
                                                   "; SiblingList = { " + strRecords + " }"));
  }
};

// A missing key follows its prefix: "?" is silent and keeps the default, "+"
// is logged and asserted, a bare key is logged only; the prefix is never a
// stored name.
TEST_F(SaveGameHelperAccessTest, AMissingKeyFollowsItsPrefix) {
  // One row per key: the key removed, the getter run afterwards, and what the getter must return
  // and report.
  struct Case {
    const char* pszDropped;
    // Results are turned into text so that integers, floats and HRESULT plus out value fit one
    // table.
    std::function<std::string()> read;
    std::string strExpected;
    bool bLogged;
    bool bAsserted;
  };
  // The dropped name must match the saved name letter for letter, PadCameraSensitvity included.
  // With a name that matches nothing, Drop would remove nothing and the getter would read the
  // template's value instead of its default.
  const Case kCases[] = {
      {"PadCameraSensitvity", [] { return std::to_string(SaveGameHelper::GetPadCameraSensitivity(kGamer)); }, "4",
       false, false},
      {"MouseCameraScroll", [] { return std::to_string(SaveGameHelper::GetMouseCameraScroll(kGamer)); }, "1", false,
       false},
      {"MicMode", [] { return std::to_string(SaveGameHelper::GetMicMode(kGamer)); }, "0", true, true},
      {"MusicVolume", [] { return std::to_string(SaveGameHelper::GetMusicVolume(kGamer)); }, "1.000000", true, true},
      {"CursorSensitivity", [] { return std::to_string(SaveGameHelper::GetCursorSensitivity(kGamer)); }, "4", true,
       false},
      {"RumbleOnOff",
       [] {
         // The text is the failure flag followed by the value: "11" means the read failed and b is
         // true after the call.
         bool b = true;
         const HRESULT hr = SaveGameHelper::GetRumbleOnOff(kGamer, b);
         return std::to_string(hr < 0) + std::to_string(b);
       },
       "11", true, false},
      {"UserPadLayout",
       [] {
         // 77 is a marker. "177" is a failed read, 1, followed by an untouched 77, so this getter
         // leaves the out value alone on failure, whereas GetNumber sets it to 0.
         uint32_t u = 77;
         const HRESULT hr = SaveGameHelper::GetUserPadLayout(kGamer, u);
         return std::to_string(hr < 0) + std::to_string(u);
       },
       "177", false, false},
      {"NumReconfigControls", [] { return std::to_string(SaveGameHelper::GetNumReconfigControls(kGamer)); }, "0",
       false, false},
  };
  for (const Case& c : kCases) {
    // Dropped keys stay gone for the later rows. Each row names a different key, so they don't
    // disturb each other, and the MicMode write after the loop depends on it.
    Drop(c.pszDropped);
    std::string strValue;
    // Listen takes a function without a result, so the value leaves through a captured reference.
    const Heard heard = Listen([&] { strValue = c.read(); });
    EXPECT_EQ(strValue, c.strExpected) << c.pszDropped;
    EXPECT_EQ(!heard.strLog.empty(), c.bLogged) << c.pszDropped << ": " << heard.strLog;
    EXPECT_EQ(heard.Asserted("!IsAssert(Path)"), c.bAsserted) << c.pszDropped;
  }
  // A "+" write of a missing key writes nothing and is asserted.
  const std::string strBefore = Text();
  // MicMode is still missing from the loop above, so this write finds no entry to change.
  const Heard heard = Listen([] { SaveGameHelper::SetMicMode(kGamer, 3); });
  EXPECT_TRUE(heard.Asserted("!IsAssert(Path)"));
  EXPECT_EQ(Text(), strBefore);
  // Written keys carry no prefix.
  Drop("SubtitlesOn");
  // The setter takes a sibling, yet the entry lands at the top level of the gamer's main data,
  // where GetUserDatum finds it below.
  SaveGameHelper::SetSubtitlesOn(Sib(0), false);
  EXPECT_EQ(Text().find("?SubtitlesOn"), std::string::npos);
  const Datum* pSubtitles = SaveGame::GetUserDatum(kGamer, "SubtitlesOn");
  ASSERT_NE(pSubtitles, nullptr);
  EXPECT_STREQ(pSubtitles->GetNameText(), "SubtitlesOn");
  // The switch is stored as the word "false", not as 0.
  EXPECT_STREQ(pSubtitles->GetValueText(), "false");
  EXPECT_FALSE(SaveGameHelper::GetSubtitlesOn(Sib(0)));
}

// Every accessor leaves the save lock as it found it: with the data
// present, with the sections it needs missing, and for a gamer without
// main data (where a setter fails).
TEST_F(SaveGameHelperAccessTest, EveryAccessorLeavesTheSaveLockFree) {
  // Shared out values for the getters in the table. Their contents are never checked, only the
  // lock depth after each call.
  XString text;
  uint32_t u = 0;
  bool b = false;
  QebPtr<Datum> node;
  // Every entry takes both the gamer code and a sibling, so one loop can drive accessors of either
  // kind; the name only labels a failure. SetDefaultSibling makes the passed sibling active before
  // DeleteSibling runs, which therefore aims at code 1: deleting the active sibling would be
  // turned away early.
  const std::vector<std::pair<const char*, std::function<void(uint64_t, const Sibling&)>>> kCalls = {
      {"SetMusicVolume", [](uint64_t g, const Sibling&) { SaveGameHelper::SetMusicVolume(g, 0.5f); }},
      {"SetPadCameraSensitivity", [](uint64_t g, const Sibling&) { SaveGameHelper::SetPadCameraSensitivity(g, 2); }},
      {"SetCursorSensitivity", [](uint64_t g, const Sibling&) { SaveGameHelper::SetCursorSensitivity(g, 2); }},
      {"SetNumReconfigControls", [](uint64_t g, const Sibling&) { SaveGameHelper::SetNumReconfigControls(g, 2); }},
      {"SetPreOrderWeapons", [](uint64_t g, const Sibling&) { SaveGameHelper::SetPreOrderWeapons(g, false); }},
      {"SetIntroCompleted", [](uint64_t g, const Sibling&) { SaveGameHelper::SetIntroCompleted(g, true); }},
      {"GetTotalStartCount", [&u](uint64_t g, const Sibling&) { SaveGameHelper::GetTotalStartCount(g, u); }},
      {"SetTotalStartCount", [](uint64_t g, const Sibling&) { SaveGameHelper::SetTotalStartCount(g, 3); }},
      {"GetTwitchActivated", [&u](uint64_t g, const Sibling&) { SaveGameHelper::GetTwitchActivated(g, u); }},
      {"SetTwitchStreamSettings",
       [](uint64_t g, const Sibling&) { SaveGameHelper::SetTwitchStreamSettings(g, 1, 2, 3, 4); }},
      {"SetTwitchCredentials", [](uint64_t g, const Sibling&) { SaveGameHelper::SetTwitchCredentials(g, "me", "x"); }},
      {"GetTwitchWebcamDeviceId",
       [&text](uint64_t g, const Sibling&) { SaveGameHelper::GetTwitchWebcamDeviceId(g, text); }},
      {"SetSystemSpec", [](uint64_t g, const Sibling&) { SaveGameHelper::SetSystemSpec(g, "Gpu", "llvmpipe"); }},
      {"GetSystemSpec", [&text](uint64_t g, const Sibling&) { SaveGameHelper::GetSystemSpec(text, g, "Gpu"); }},
      {"ResetOptionsToDefaults", [](uint64_t g, const Sibling&) { SaveGameHelper::ResetOptionsToDefaults(g); }},
      {"SkipIntro", [](uint64_t, const Sibling& s) { SaveGameHelper::SkipIntro(s); }},
      {"GetRumbleOnOff", [&b](uint64_t g, const Sibling&) { SaveGameHelper::GetRumbleOnOff(g, b); }},
      {"SetSteamDownloadOn", [](uint64_t, const Sibling& s) { SaveGameHelper::SetSteamDownloadOn(s, false); }},
      {"SetBinder",
       [](uint64_t, const Sibling& s) {
         // The parsed tree is owned by this local pointer, which keeps it alive until SetBinder
         // has returned.
         QebPtr<Datum> binder = savetest::ParseTree("Binder = { Fire = \"Get\"; }");
         SaveGameHelper::SetBinder(s, binder.Get());
       }},
      {"GetBinder", [&node](uint64_t, const Sibling& s) { SaveGameHelper::GetBinder(node, s); }},
      {"SetSiblingName", [](uint64_t, const Sibling& s) { SaveGameHelper::SetSiblingName(s, "Bea"); }},
      {"GetSiblingName", [&text](uint64_t, const Sibling& s) { text = SaveGameHelper::GetSiblingName(s); }},
      {"ResizeSiblingList",
       [](uint64_t, const Sibling& s) { SaveGameHelper::ResizeSiblingList(s, "LoadoutList", "Loadout", 2); }},
      {"ResizeList", [](uint64_t g, const Sibling&) { SaveGameHelper::ResizeList(g, "SchemeList", "Scheme", 2); }},
      {"SetListItem",
       [](uint64_t g, const Sibling&) {
         QebPtr<Datum> item = savetest::ParseTree("Scheme = \"x\";");
         SaveGameHelper::SetListItem(g, 0, item.Get(), "SchemeList", "Scheme");
       }},
      {"SetNumber", [](uint64_t g, const Sibling&) { SaveGameHelper::SetNumber(g, "Counter", 4); }},
      {"SetDefaultSibling", [](uint64_t, const Sibling& s) { SaveGameHelper::SetDefaultSibling(s); }},
      {"CreateSibling", [](uint64_t, const Sibling& s) { SaveGameHelper::CreateSibling(s.GetGamer()); }},
      {"CopySibling", [](uint64_t, const Sibling& s) { SaveGameHelper::CopySibling(s); }},
      {"DeleteSibling", [](uint64_t, const Sibling& s) { SaveGameHelper::DeleteSibling(Sibling(s.GetGamer(), 1)); }},
  };
  const QebPlatform::Gamer none = QebPlatform::Gamer::CreateLocal(kNoData);
  // State 0 has the data present, state 1 lacks the sections, state 2 uses a gamer without main
  // data. State 1 works on what the calls of state 0 left behind, and the sections are dropped
  // once, before its first call, so an earlier setter may have made one again for a later call.
  for (int iState = 0; iState < 3; ++iState) {
    if (iState == 1) {
      // The sections the accessors look for are gone.
      for (const char* pszKey : {"TwitchUserData", "SystemSpecs", "SiblingList", "SchemeList", "MusicVolume"})
        Drop(pszKey);
    }
    // The code and the sibling must name the same gamer, or state 2 would still reach real data
    // through one of them.
    const uint64_t uCode = iState == 2 ? kNoData : kGamer;
    const Sibling sibling = iState == 2 ? Sibling(none, 0) : Sib(0);
    for (const auto& call : kCalls) {
      // Missing sections and a missing gamer may well assert. Those assertions are collected here
      // and not judged, since this loop is about the lock.
      QebAssertCapture quiet;
      call.second(uCode, sibling);
      // Checked after each call so that the message names the accessor that kept the lock. One
      // leak also fails the calls after it, because the depth stays raised: look at the first
      // failure.
      EXPECT_EQ(SaveGame::GetLockDepth(), 0) << call.first << " in state " << iState;
    }
  }
  // A setter for a gamer without main data fails with the lock free.
  {
    QebAssertCapture quiet;
    // These four setters return a result, so the failure itself can be checked and not just the
    // lock depth.
    EXPECT_EQ(SaveGameHelper::SetUserPadLayout(kNoData, 1), E_FAIL);
    EXPECT_EQ(SaveGameHelper::SetNumber(kNoData, "Counter", 1), E_FAIL);
    EXPECT_EQ(SaveGameHelper::SetRumbleOnOff(kNoData, true), E_FAIL);
    EXPECT_EQ(SaveGameHelper::SetTotalStartCount(kNoData, 1), E_FAIL);
  }
  EXPECT_EQ(SaveGame::GetLockDepth(), 0);
  // And one release too many is refused, never passed to the lock.
  QebAssertCapture capture;
  // No lock is held at this point. The surplus release must assert and leave the depth at 0
  // instead of taking it to -1.
  SaveGame::Unlock();
  EXPECT_TRUE(capture.HasExpression("without the save lock"));
  EXPECT_EQ(SaveGame::GetLockDepth(), 0);
}

TEST_F(SaveGameHelperAccessTest, ListsResizeAndReplaceItemsAndNumbersAreMadeWhenMissing) {
  // Items that ResizeList adds carry the item name given here and the filler text "asdf", as the
  // loop below reads back.
  SaveGameHelper::ResizeList(kGamer, "SchemeList", "Scheme", 3);
  ASSERT_EQ(SaveGameHelper::GetListCount(kGamer, "SchemeList"), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    QebPtr<Datum> item;
    SaveGameHelper::GetListItem(item, kGamer, i, "SchemeList");
    ASSERT_TRUE(item);
    EXPECT_STREQ(item->GetNameText(), "Scheme");
    EXPECT_STREQ(item->GetValueText(), "asdf");
  }
  // An item replaced is a copy of the node, at the first item name from
  // the position on.
  QebPtr<Datum> scheme = savetest::ParseTree("Scheme = { SchemeIdent = \"Mine\"; }");
  // Child 1 is already named "Scheme", so the search ends at once and that child is replaced;
  // child 0 keeps its filler text.
  SaveGameHelper::SetListItem(kGamer, 1, scheme.Get(), "SchemeList", "Scheme");
  scheme->RemoveAllChildren();  // the list holds a copy
  const Datum* pList = SaveGame::GetUserDatum(kGamer, "SchemeList");
  ASSERT_NE(pList, nullptr);
  EXPECT_STREQ(pList->GetChild(0u)->GetValueText(), "asdf");
  // Looked up after the source tree was emptied, so finding SchemeIdent shows that the list has
  // its own copy.
  ASSERT_NE(pList->GetChild(1u)->FindChild("SchemeIdent"), nullptr);
  // Past the last child: nothing changes, yet the data is written back.
  const std::string strBefore = Text();
  // The reference keeps the old tree alive. Without it the tree could be freed and the new one
  // placed at the same address, and the pointer comparison below would prove nothing.
  QebPtr<Datum> pOld(SaveGame::GetMainData(kGamer));
  // Three items occupy positions 0 to 2, so 3 is the first position past the end.
  SaveGameHelper::SetListItem(kGamer, 3, scheme.Get(), "SchemeList", "Scheme");
  EXPECT_NE(SaveGame::GetMainData(kGamer), pOld.Get());
  EXPECT_EQ(Text(), strBefore);
  // Reading past the end asserts and gives nothing.
  {
    QebAssertCapture capture;
    QebPtr<Datum> item;
    SaveGameHelper::GetListItem(item, kGamer, 3, "SchemeList");
    EXPECT_FALSE(item);
    EXPECT_TRUE(capture.HasExpression("uIndex < List->GetCount()"));
  }
  SaveGameHelper::ResizeList(kGamer, "SchemeList", "Scheme", 0);
  // An emptied list and a list that was never there both count 0, so the count can't tell them
  // apart.
  EXPECT_EQ(SaveGameHelper::GetListCount(kGamer, "SchemeList"), 0u);
  EXPECT_EQ(SaveGameHelper::GetListCount(kGamer, "NoSuchList"), 0u);

  uint32_t u = 9;
  // The 9 set beforehand shows that a failed read clears the value to 0.
  EXPECT_EQ(SaveGameHelper::GetNumber(kGamer, "Counter", u), E_FAIL);
  EXPECT_EQ(u, 0u);
  // Unlike the read, the write makes the missing entry.
  EXPECT_EQ(SaveGameHelper::SetNumber(kGamer, "Counter", 12), S_OK);
  EXPECT_NE(Text().find("Counter = 12"), std::string::npos);
  // A "+" write needs an existing entry, which the call above made. The 13 read back under the
  // bare name shows that both spellings reach the same entry.
  EXPECT_GE(SaveGameHelper::SetNumber(kGamer, "+Counter", 13), 0);
  EXPECT_GE(SaveGameHelper::GetNumber(kGamer, "Counter", u), 0);
  EXPECT_EQ(u, 13u);
  // The dot leads into a section. The value is the largest a uint32_t can hold, so it survives
  // only if it is read as unsigned.
  EXPECT_GE(SaveGameHelper::GetNumber(kGamer, "TwitchUserData.Capability", u), 0);
  EXPECT_EQ(u, 4294967295u);
}

TEST_F(SaveGameHelperAccessTest, TheFreeSiblingCodeIsTheSmallestOneNoRecordUses) {
  struct Case {
    std::vector<int> codes;
    uint32_t uFree;
  };
  // {0, 1, 3} has a gap at 2, {1, 2} one at the start, and an empty list gives 0. The unsorted
  // rows rule out a single pass that counts up on each match: over {5, 4, 3, 2, 1, 0} it would
  // start at 0, match only the last record and stop at 1 instead of 6.
  const Case kCases[] = {{{0, 1, 3}, 2}, {{1, 2}, 0}, {{2, 0, 1}, 3}, {{}, 0}, {{5, 4, 3, 2, 1, 0}, 6}};
  for (const Case& c : kCases) {
    std::string strRecords;
    for (int iCode : c.codes) strRecords += "Sibling = { SiblingCode = " + std::to_string(iCode) + "; Name = \"n\"; } ";
    SetSiblings(strRecords);
    EXPECT_EQ(SaveGameHelper::GetFreeSiblingCode(Gamer()), c.uFree) << strRecords;
  }
}

TEST_F(SaveGameHelperAccessTest, TheActiveOrOnlySiblingIsNeverDeleted) {
  // The default is left at 0, so code 0 is the active sibling and code 4 can be deleted.
  SetSiblings("Sibling = { SiblingCode = 0; Name = \"A\"; } Sibling = { SiblingCode = 4; Name = \"B\"; }");
  struct Case {
    int32_t iDelete;
    const char* pszAssert;  // null: deleted
  };
  // The order matters. Code 0 is tried with two records present and again after 4 is gone. By then
  // it is both active and the last one, and the report for the active sibling is still expected.
  const Case kCases[] = {{0, "Attemping to delete the active sibling - don't do this"},
                         {4, nullptr},
                         {0, "Attemping to delete the active sibling - don't do this"}};
  for (const Case& c : kCases) {
    const std::string strBefore = Text();
    QebAssertCapture capture;
    SaveGameHelper::DeleteSibling(Sib(c.iDelete));
    if (c.pszAssert != nullptr) {
      EXPECT_TRUE(capture.HasExpression(c.pszAssert)) << c.iDelete;
      EXPECT_EQ(Text(), strBefore);
    } else {
      // A permitted deletion must not assert at all, and takes the list from two records to one.
      EXPECT_EQ(capture.Count(), 0u);
      EXPECT_EQ(SaveGameHelper::GetNumSiblings(kGamer), 1u);
    }
  }
  // The only sibling, not the active one.
  SetSiblings("Sibling = { SiblingCode = 2; Name = \"A\"; }", 0);
  const std::string strBefore = Text();
  QebAssertCapture capture;
  SaveGameHelper::DeleteSibling(Sib(2));
  EXPECT_TRUE(capture.HasExpression("Can't delete the last sibling from a gamer"));
  EXPECT_EQ(Text(), strBefore);
}

TEST_F(SaveGameHelperAccessTest, SiblingNamesFallBackToThePlatformNameAndCompareByteForByte) {
  SetSiblings("Sibling = { SiblingCode = 0; Name = \"\"; } Sibling = { SiblingCode = 1; Name = \"Bert\"; }");
  // This getter also writes: an empty name is replaced by the platform name in the saved record,
  // as the lookup below shows.
  EXPECT_STREQ(SaveGameHelper::GetSiblingName(Sib(0)).c_str(), "Ann");
  // The platform name is stored in the record.
  const Datum* pName = SaveGameHelper::GetSiblingDatum(Sib(0), "Name");
  ASSERT_NE(pName, nullptr);
  EXPECT_STREQ(pName->GetValueText(), "Ann");
  // Only the exact text counts as used: neither another case nor a leading part of "Bert" matches.
  EXPECT_TRUE(SaveGameHelper::IsSiblingNameUsed(Gamer(), "Bert"));
  EXPECT_FALSE(SaveGameHelper::IsSiblingNameUsed(Gamer(), "bert"));
  EXPECT_FALSE(SaveGameHelper::IsSiblingNameUsed(Gamer(), "Ber"));
  // A name the file could not carry is refused.
  for (const char* pszBad : {"Bad\"Name", "", " Lead", "Percent%d", "SeventeenLetters!"}) {
    const std::string strBefore = Text();
    QebAssertCapture capture;
    // The names cover a quote, an empty text, a leading blank, a percent sign and a text of 17
    // characters. Each must leave the data unchanged and assert at least once.
    SaveGameHelper::SetSiblingName(Sib(1), pszBad);
    EXPECT_EQ(Text(), strBefore) << pszBad;
    EXPECT_GE(capture.Count(), 1u) << pszBad;
  }
  SaveGameHelper::SetSiblingName(Sib(1), "Carl");
  EXPECT_STREQ(SaveGameHelper::GetSiblingName(Sib(1)).c_str(), "Carl");
}

// A new sibling copies the default record and takes the first unused name,
// counting up, and the smallest free code.
TEST_F(SaveGameHelperAccessTest, ANewSiblingTakesTheNextFreeNameAndCode) {
  // Code and name have gaps in different places: the codes leave 1 free, while the names run
  // without a gap up to "Player 2". The new sibling therefore gets code 1 but the name "Player 3".
  SetSiblings("Sibling = { SiblingCode = 0; Name = \"Player 1\"; } Sibling = { SiblingCode = 2; Name = \"Player 2\"; }");
  const Sibling first = SaveGameHelper::CreateSibling(Gamer());
  ASSERT_TRUE(first.IsValid());
  EXPECT_EQ(first.GetIndex(), 1);
  EXPECT_STREQ(SaveGameHelper::GetSiblingName(first).c_str(), "Player 3");
  // The rest of the record is the template's default sibling.
  EXPECT_TRUE(SaveGameHelper::GetSiblingDatum(first, "LoadoutList") != nullptr);
  EXPECT_TRUE(SaveGameHelper::GetSteamDownloadOn(first));
  const Sibling second = SaveGameHelper::CreateSibling(Gamer());
  // Codes 0, 1 and 2 are now in use, so the next is 3.
  EXPECT_EQ(second.GetIndex(), 3);
  EXPECT_STREQ(SaveGameHelper::GetSiblingName(second).c_str(), "Player 4");
  // A copy keeps the source's record but not its name or code.
  SaveGameHelper::SetSteamDownloadOn(second, false);
  // The switch was just turned off on the source, while a sibling made from the template has it
  // on, so reading false from the copy shows that it came from the source.
  const Sibling copy = SaveGameHelper::CopySibling(second);
  EXPECT_EQ(copy.GetIndex(), 4);
  EXPECT_STREQ(SaveGameHelper::GetSiblingName(copy).c_str(), "Player 5");
  EXPECT_FALSE(SaveGameHelper::GetSteamDownloadOn(copy));
  // Two records from the start, two created and one copied.
  EXPECT_EQ(SaveGameHelper::GetNumSiblings(kGamer), 5u);
  // Without a list nothing is added.
  Drop("SiblingList");
  QebAssertCapture quiet;
  EXPECT_FALSE(SaveGameHelper::CreateSibling(Gamer()).IsValid());
}

// Every name up to the last number in use: the sibling is refused with a
// report, and the naming ends.
TEST_F(SaveGameHelperAccessTest, ANewSiblingIsRefusedWhenEveryNumberedNameIsTaken) {
  std::string strRecords;
  // Names count from 1 and codes from 0: "Player 1" has code 0, and the last record has code
  // kMaxNewSiblingNumber - 1.
  for (uint32_t n = 1; n <= SaveGameHelper::kMaxNewSiblingNumber; ++n)
    strRecords += "Sibling = { SiblingCode = " + std::to_string(n - 1) + "; Name = \"Player " + std::to_string(n) +
                  "\"; } ";
  SetSiblings(strRecords);
  const std::string strBefore = Text();
  QebAssertCapture capture;
  EXPECT_FALSE(SaveGameHelper::CreateSibling(Gamer()).IsValid());
  EXPECT_TRUE(capture.HasExpression("kMaxNewSiblingNumber"));
  // The refusal comes before any write, so no half-made record stays in the list.
  EXPECT_EQ(Text(), strBefore);
  // One name free again: it is taken.
  SetSiblings(strRecords.substr(0, strRecords.rfind("Sibling = {")));
  const Sibling added = SaveGameHelper::CreateSibling(Gamer());
  ASSERT_TRUE(added.IsValid());
  EXPECT_EQ(added.GetIndex(), static_cast<int32_t>(SaveGameHelper::kMaxNewSiblingNumber - 1));
  EXPECT_STREQ(SaveGameHelper::GetSiblingName(added).c_str(),
               ("Player " + std::to_string(SaveGameHelper::kMaxNewSiblingNumber)).c_str());
}

// A sibling edit holds the save lock from the record copy to the
// write-back: an edit of the main data on another thread never falls in
// between and is never lost.
TEST_F(SaveGameHelperAccessTest, ASiblingEditNeverLosesAnEditMadeAtTheSameTime) {
  // A constexpr local used only for its value needs no capture, so the thread's lambda can use it.
  constexpr int kRounds = 200;
  std::thread other([] {
    for (int i = 1; i <= kRounds; ++i) SaveGameHelper::SetTotalStartCount(kGamer, static_cast<uint32_t>(i));
  });
  // Each call copies and writes back data that the other thread is changing too. If the copy were
  // taken before the lock, the write-back could restore an older start count.
  for (int i = 0; i < kRounds; ++i) SaveGameHelper::SetTutorialBoxesOn(Sib(0), (i % 2) == 0);
  // Both threads must be done before the values are read.
  other.join();
  uint32_t uCount = 0;
  ASSERT_GE(SaveGameHelper::GetTotalStartCount(kGamer, uCount), 0);
  EXPECT_EQ(uCount, static_cast<uint32_t>(kRounds));
  // The last round is 199, which is odd, so the final value written is false.
  EXPECT_FALSE(SaveGameHelper::GetTutorialBoxesOn(Sib(0)));
}

}  // namespace

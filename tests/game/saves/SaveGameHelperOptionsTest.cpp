// The option and setting accessors: defaults of missing keys, what a setter
// creates, the template's defaults, the streaming section and the system
// specs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XtsString.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {

using QebScript::Datum;

constexpr uint64_t kOptionsGamer = 0x0B7;

// Each test starts with a fresh gamer from the program template, so the defaults it reads are the
// template's or, after Drop, the getter's own.
class SaveGameHelperOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kOptionsGamer);
  }
  void TearDown() override {
    EXPECT_EQ(SaveGame::GetLockDepth(), 0);
    SaveGame::Shutdown();
    SaveGame::SetTemplate(nullptr);
  }
  // Sibling code 0, the one the program template supplies a record for.
  static Sibling Sib() { return Sibling(QebPlatform::Gamer::CreateLocal(kOptionsGamer, XtsString("Ann")), 0); }
  static std::string Text() { return SaveData::WriteMainData(kOptionsGamer).c_str(); }
  static void Drop(const char* pszKey) {
    // The clone comes with the save lock held, and the Unlock below gives it back after the edited
    // copy is installed. Removing the key in a loop also takes out repeated entries.
    QebPtr<Datum> copy = SaveGame::CloneMainData(kOptionsGamer);
    ASSERT_TRUE(copy);
    while (copy->FindChild(pszKey) != nullptr) copy->RemoveChild(pszKey);
    SaveGame::SetMainData(kOptionsGamer, copy.Get());
    SaveGame::Unlock();
  }
  // Points into the live data and is null when the path is missing. A setter can install a new
  // tree, so look the entry up again after each write instead of keeping the pointer.
  static const Datum* Saved(const char* pszPath) { return SaveGame::GetUserDatum(kOptionsGamer, pszPath); }
};

// Each setter on data without its key: some create it (without prefix),
// the others write nothing; the getter then reads what the table says.
TEST_F(SaveGameHelperOptionsTest, SettersCreateOnlyTheKeysTheyMayCreate) {
  // One row per key: set runs on data without the key, then the stored text and the getter's
  // result are checked.
  struct Case {
    const char* pszKey;
    std::function<void()> set;
    std::function<std::string()> get;
    const char* pszStored;  // null: nothing written
    // For a key the setter may not create this is the getter's default, not the value passed in:
    // the pad sensitivity is set to 9 and still reads 4.
    std::string strRead;
  };
  // How a getter reports a missing key does not tell whether its setter creates it. Reading
  // PadCameraSensitvity and UserPadLayout without an entry is silent for both, yet only the setter
  // of the second makes one.
  const Case kCases[] = {
      {"PadCameraSensitvity", [] { SaveGameHelper::SetPadCameraSensitivity(kOptionsGamer, 9); },
       [] { return std::to_string(SaveGameHelper::GetPadCameraSensitivity(kOptionsGamer)); }, nullptr, "4"},
      {"SubtitlesOn", [] { SaveGameHelper::SetSubtitlesOn(Sib(), false); },
       [] { return std::to_string(SaveGameHelper::GetSubtitlesOn(Sib())); }, "false", "0"},
      {"UserPadLayout", [] { EXPECT_EQ(SaveGameHelper::SetUserPadLayout(kOptionsGamer, 2), S_OK); },
       [] {
         // "0:2" is S_OK followed by the value; starting from 7 shows that the 2 came from the
         // data.
         uint32_t u = 7;
         const HRESULT hr = SaveGameHelper::GetUserPadLayout(kOptionsGamer, u);
         return std::to_string(hr) + ":" + std::to_string(u);
       },
       "2", "0:2"},
      {"CursorSensitivity", [] { SaveGameHelper::SetCursorSensitivity(kOptionsGamer, 6); },
       [] { return std::to_string(SaveGameHelper::GetCursorSensitivity(kOptionsGamer)); }, "6", "6"},
      {"NumReconfigControls", [] { SaveGameHelper::SetNumReconfigControls(kOptionsGamer, 3); },
       [] { return std::to_string(SaveGameHelper::GetNumReconfigControls(kOptionsGamer)); }, "3", "3"},
      {"TotalStartCount", [] { EXPECT_EQ(SaveGameHelper::SetTotalStartCount(kOptionsGamer, 11), S_OK); },
       [] {
         uint32_t u = 0;
         SaveGameHelper::GetTotalStartCount(kOptionsGamer, u);
         return std::to_string(u);
       },
       "11", "11"},
      {"PreOrderWeapons", [] { SaveGameHelper::SetPreOrderWeapons(kOptionsGamer, false); },
       [] { return std::to_string(SaveGameHelper::GetPreOrderWeapons(kOptionsGamer)); }, "false", "0"},
      {"SeenWelcomeDialog", [] { SaveGameHelper::SetSeenWelcomeDialog(kOptionsGamer); },
       [] { return std::to_string(SaveGameHelper::GetSeenWelcomeDialog(kOptionsGamer)); }, "true", "1"},
      {"MouseSensitivity", [] { SaveGameHelper::SetMouseSensitivity(kOptionsGamer, 2.0f); },
       [] { return std::to_string(SaveGameHelper::GetMouseSensitivity(kOptionsGamer)); }, nullptr, "1.000000"},
      {"MusicVolume", [] { SaveGameHelper::SetMusicVolume(kOptionsGamer, 0.5f); },
       [] { return std::to_string(SaveGameHelper::GetMusicVolume(kOptionsGamer)); }, nullptr, "1.000000"},
  };
  for (const Case& c : kCases) {
    Drop(c.pszKey);
    // Taken after Drop, so a difference can only come from the setter.
    const std::string strBefore = Text();
    {
      // The inner scope ends this capture before the checks begin.
      QebAssertCapture quiet;  // the required keys assert
      c.set();
    }
    const Datum* pStored = Saved(c.pszKey);
    if (c.pszStored == nullptr) {
      EXPECT_EQ(pStored, nullptr) << c.pszKey;
      // Comparing the whole text also catches an entry written under another name, such as one
      // that still has its prefix.
      EXPECT_EQ(Text(), strBefore) << c.pszKey;
    } else {
      ASSERT_NE(pStored, nullptr) << c.pszKey;
      EXPECT_STREQ(pStored->GetNameText(), c.pszKey);
      EXPECT_STREQ(pStored->GetValueText(), c.pszStored) << c.pszKey;
    }
    // The getter may assert as well, because a required key is still missing after a setter that
    // wrote nothing.
    QebAssertCapture quiet;
    EXPECT_EQ(c.get(), c.strRead) << c.pszKey;
  }
}

// Sibling switches are the texts "true" and "false"; a binder without
// bindings reads as none.
TEST_F(SaveGameHelperOptionsTest, SiblingSwitchesAreTextsAndAnEmptyBinderIsNone) {
  EXPECT_TRUE(SaveGameHelper::GetSteamDownloadOn(Sib()));
  SaveGameHelper::SetSteamDownloadOn(Sib(), false);
  const Datum* pSwitch = SaveGameHelper::GetSiblingDatum(Sib(), "SteamDownloadOn");
  ASSERT_NE(pSwitch, nullptr);
  EXPECT_STREQ(pSwitch->GetValueText(), "false");
  EXPECT_FALSE(SaveGameHelper::GetSteamDownloadOn(Sib()));
  // A record without the key gets it.
  ASSERT_TRUE(savetest::AddGamerWith(kOptionsGamer, "SiblingList = { Sibling = { SiblingCode = 0; } }"));
  // The record now holds nothing but its code, so this true is the getter's default. The setter
  // then has to add the entry, or the read after it would still give true.
  EXPECT_TRUE(SaveGameHelper::GetTutorialBoxesOn(Sib()));
  SaveGameHelper::SetTutorialBoxesOn(Sib(), false);
  EXPECT_FALSE(SaveGameHelper::GetTutorialBoxesOn(Sib()));
  // A missing record: the default.
  {
    QebAssertCapture quiet;
    // No record has code 5; the getter answers with its default instead of failing.
    EXPECT_TRUE(SaveGameHelper::GetSteamDownloadOn(Sibling(Sib().GetGamer(), 5)));
  }

  QebPtr<Datum> binder;
  // The reduced record has no binder entry at all, which is the first way to get none.
  EXPECT_LT(SaveGameHelper::GetBinder(binder, Sib()), 0);
  const QebPtr<Datum> empty = savetest::ParseTree("Binder = { }");
  SaveGameHelper::SetBinder(Sib(), empty.Get());
  // The empty binder really is stored, so the failure on the next line comes from its having no
  // bindings and not from a missing entry.
  ASSERT_NE(SaveGameHelper::GetSiblingDatum(Sib(), "Binder"), nullptr);
  EXPECT_LT(SaveGameHelper::GetBinder(binder, Sib()), 0);
  EXPECT_FALSE(binder);
  // A binder with bindings replaces the empty one and reads back as a copy.
  const QebPtr<Datum> full = savetest::ParseTree("Binder = { Fire = \"Get\" { Source = \"Keyboard\"; } }");
  SaveGameHelper::SetBinder(Sib(), full.Get());
  ASSERT_EQ(SaveGameHelper::GetBinder(binder, Sib()), S_OK);
  ASSERT_TRUE(binder);
  EXPECT_EQ(binder->GetChildCount(), 1u);
  // A different address means the caller got its own tree, which later edits of the save data
  // don't touch.
  EXPECT_NE(binder.Get(), SaveGameHelper::GetSiblingDatum(Sib(), "Binder"));
  const QebScript::Datum* pRecord = SaveGameHelper::GetSiblingData(Sib());
  uint32_t uBinders = 0;
  // Counts the entries by name: a setter that appended instead of replacing would leave the empty
  // binder beside the full one, giving 2.
  for (uint32_t i = 0; i < pRecord->GetChildCount(); ++i)
    uBinders += std::string(pRecord->GetChild(i)->GetNameText()) == "Binder" ? 1 : 0;
  EXPECT_EQ(uBinders, 1u);
}

// The reset copies the template's values over the gamer's, and leaves the
// optional keys the gamer's data lacks absent.
TEST_F(SaveGameHelperOptionsTest, ResetOptionsToDefaultsCopiesTheTemplatesValues) {
  // Moves the values away from the template's first; otherwise a reset that did nothing would pass
  // as well.
  SaveGameHelper::SetMusicVolume(kOptionsGamer, 0.2f);
  SaveGameHelper::SetSoundVolume(kOptionsGamer, 0.3f);
  SaveGameHelper::SetPadCameraSensitivity(kOptionsGamer, 8);
  SaveGameHelper::SetSubtitlesOn(Sib(), false);
  Drop("RumbleOnOff");
  SaveGameHelper::ResetOptionsToDefaults(kOptionsGamer);
  EXPECT_EQ(SaveGameHelper::GetMusicVolume(kOptionsGamer), SaveGameHelper::GetDefaultMusicVolume());
  EXPECT_EQ(SaveGameHelper::GetSoundVolume(kOptionsGamer), 1.0f);
  EXPECT_EQ(SaveGameHelper::GetPadCameraSensitivity(kOptionsGamer), SaveGameHelper::GetDefaultPadCameraSensitivity());
  EXPECT_TRUE(SaveGameHelper::GetSubtitlesOn(Sib()));
  // The reset writes only over an entry that exists, so the dropped key does not come back.
  EXPECT_EQ(Saved("RumbleOnOff"), nullptr);
  // Without main data: reported, nothing made.
  QebAssertCapture capture;
  // This code was never added. The reset must report it and must not create the gamer as a side
  // effect.
  SaveGameHelper::ResetOptionsToDefaults(0x999);
  EXPECT_TRUE(capture.HasExpression("pSaveData != NULL"));
  EXPECT_FALSE(SaveData::HasGamer(0x999));
}

TEST_F(SaveGameHelperOptionsTest, SkipIntroTurnsTheMusicDownAndSetsBothFlags) {
  // Both flags start out false in the template, so the later checks show a real change.
  EXPECT_FALSE(SaveGameHelper::GetIntroCompleted(kOptionsGamer));
  EXPECT_FALSE(SaveGameHelper::GetConfirmedIntro(kOptionsGamer));
  SaveGameHelper::SkipIntro(Sib());
  // Compared with a tolerance because 0.1 has no exact binary form and the value is saved as text.
  EXPECT_FLOAT_EQ(SaveGameHelper::GetMusicVolume(kOptionsGamer), 0.1f);
  EXPECT_TRUE(SaveGameHelper::GetIntroCompleted(kOptionsGamer));
  EXPECT_TRUE(SaveGameHelper::GetConfirmedIntro(kOptionsGamer));
  // These flags are stored as "1" and "0", unlike the sibling switches, which are stored as "true"
  // and "false".
  EXPECT_STREQ(Saved("IntroCompleted")->GetValueText(), "1");
  SaveGameHelper::SetIntroCompleted(kOptionsGamer, false);
  EXPECT_STREQ(Saved("IntroCompleted")->GetValueText(), "0");
  // A read of a missing flag is reported.
  Drop("ConfirmedIntro");
  QebAssertCapture capture;
  // A missing flag reads as false, but the failed read is asserted, so it can be told from a
  // stored "0".
  EXPECT_FALSE(SaveGameHelper::GetConfirmedIntro(kOptionsGamer));
  EXPECT_TRUE(capture.HasExpression("XSUCCEEDED(Result)"));
}

// Volumes a file holds outside 0..1, or no number at all, never reach the
// sound resources as they stand.
TEST_F(SaveGameHelperOptionsTest, SavedVolumesReadClamped) {
  struct Case {
    const char* pszSaved;
    float fRead;
  };
  // 7.5 is cut to 1 and -3.0 raised to 0, while a text gives 0. NaN needs its own row: every
  // ordered comparison with it is false, so a clamp made of plain comparisons could let it
  // through.
  const Case kCases[] = {{"0.25", 0.25f}, {"7.5", 1.0f},  {"-3.0", 0.0f}, {"\"loud\"", 0.0f},
                         {"nan", 0.0f},   {"100000000.0", 1.0f}, {"0", 0.0f}};
  for (const Case& c : kCases) {
    // Both volumes get the same text, so the two getters have to follow the same rule.
    ASSERT_TRUE(savetest::AddGamerWith(kOptionsGamer, std::string("MusicVolume = ") + c.pszSaved +
                                                   "; SoundVolume = " + c.pszSaved + ";"))
        << c.pszSaved;
    QebAssertCapture quiet;
    EXPECT_EQ(SaveGameHelper::GetMusicVolume(kOptionsGamer), c.fRead) << c.pszSaved;
    EXPECT_EQ(SaveGameHelper::GetSoundVolume(kOptionsGamer), c.fRead) << c.pszSaved;
  }
}

TEST_F(SaveGameHelperOptionsTest, StreamingSettingsNeverKeepThePassword) {
  // The call succeeds although only the user name is kept.
  EXPECT_EQ(SaveGameHelper::SetTwitchCredentials(kOptionsGamer, "streamer", "hunter2"), S_OK);
  // The "unset" text shows that the getter empties the password itself and does not just leave the
  // argument alone.
  XString user, password("unset");
  EXPECT_GE(SaveGameHelper::GetTwitchCredentials(kOptionsGamer, user, password), 0);
  EXPECT_STREQ(user.c_str(), "streamer");
  EXPECT_TRUE(password.IsEmpty());
  // Searches the whole written text, so the password may not turn up under any key.
  EXPECT_EQ(Text().find("hunter2"), std::string::npos);
  // A password an older file holds is neither handed out nor kept.
  ASSERT_TRUE(savetest::AddGamerWith(kOptionsGamer, "TwitchUserData = { UserName = \"old\"; Password = \"secret\"; }"));
  password = "unset";
  SaveGameHelper::GetTwitchCredentials(kOptionsGamer, user, password);
  EXPECT_TRUE(password.IsEmpty());
  // "secret2" contains "secret", so the single search below covers both the old password and the
  // new one.
  SaveGameHelper::SetTwitchCredentials(kOptionsGamer, "new", "secret2");
  EXPECT_EQ(Text().find("secret"), std::string::npos);

  // The numbers change existing entries only; the section is never made.
  ASSERT_TRUE(savetest::StartWithProgramTemplate());
  // The data set above held only a name and a password. Starting again from the template brings
  // back the number entries that the next setter needs.
  SaveGame::AddGamer(kOptionsGamer);
  EXPECT_EQ(SaveGameHelper::SetTwitchStreamSettings(kOptionsGamer, 30, 2, 3, 4000), S_OK);
  uint32_t f = 0, q = 0, c = 0, b = 0;
  EXPECT_EQ(SaveGameHelper::GetTwitchStreamSettings(kOptionsGamer, f, q, c, b), S_OK);
  // Four different values joined in order show up any two that were swapped on the way in or out.
  EXPECT_EQ(std::to_string(f) + "," + std::to_string(q) + "," + std::to_string(c) + "," + std::to_string(b),
            "30,2,3,4000");
  Drop("TwitchUserData");
  // With the section gone both calls fail, and the check after them shows that the failed setter
  // did not make it.
  EXPECT_EQ(SaveGameHelper::SetTwitchActivated(kOptionsGamer, 1), E_FAIL);
  uint32_t u = 0;
  EXPECT_EQ(SaveGameHelper::GetTwitchActivated(kOptionsGamer, u), E_FAIL);
  EXPECT_EQ(Saved("TwitchUserData"), nullptr);
}

TEST_F(SaveGameHelperOptionsTest, ASystemSpecKeepsItsFirstText) {
  XString text("x");
  // The template has no text for this spec, so the getter clears the "x".
  SaveGameHelper::GetSystemSpec(text, kOptionsGamer, "Gpu");
  EXPECT_TRUE(text.IsEmpty());
  Drop("SystemSpecs");
  // Unlike the streaming section, a missing SystemSpecs section is made by its setter.
  SaveGameHelper::SetSystemSpec(kOptionsGamer, "Gpu", "first");
  SaveGameHelper::SetSystemSpec(kOptionsGamer, "Gpu", "second");
  SaveGameHelper::GetSystemSpec(text, kOptionsGamer, "Gpu");
  EXPECT_STREQ(text.c_str(), "first");
  // One entry: the second text was dropped, not added as another child.
  EXPECT_EQ(Saved("SystemSpecs")->GetChildCount(), 1u);
}

}  // namespace

#include <gtest/gtest.h>

#include "game/input/UserMan.h"
#include "game/saves/SaveGameHelper.h"

namespace {

TEST(SaveGameHelperTest, TheSignedInPrimaryUserIsTheGamerWritten) {
  SaveGameHelper::Clear();
  UserMan::GetInstance()->Clear();
  SaveGameHelper::SetPrimaryGamer(5);
  EXPECT_EQ(SaveGameHelper::GetPrimaryGamer(), 5u);  // nobody signed in
  UserMan::GetInstance()->SetPeep(1, true, Sibling());
  UserMan::GetInstance()->SetPrimaryPeep(1);
  const uint64_t uGamer = UserMan::GetInstance()->GetPeepSibling(1).GetGamerCode();
  EXPECT_EQ(SaveGameHelper::GetPrimaryGamer(), uGamer);
  SaveGameHelper::SetInMatch(true);
  EXPECT_TRUE(SaveGameHelper::IsInMatch());
  UserMan::GetInstance()->Clear();
  SaveGameHelper::Clear();
}

}  // namespace

#include "game/input/InputBinder.h"
#include "game/saves/SaveGameMan.h"
#include "tests/game/input/InputTestSupport.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {

// With the program's hooks, each profile plays with the pad layout and the
// bindings its save data holds, and the defaults while it holds none.
TEST(SaveGameHelperTest, AProfilePlaysWithItsSavedPadLayoutAndBindings) {
  using InputTestSupport::Registry;
  Registry registry;
  SaveGameMan::GetInstance()->Clear();
  SaveGameHelper::InstallUserSaveHooks();
  const auto channel = [](PeepIndex uPeep, const char* pszChannel) {
    float f = -99.0f;
    UserMan::GetPeepBinder(uPeep)->GetChannelValueByName(pszChannel, &f);
    return f;
  };
  const auto release = [&registry] {
    for (const char* psz : {"w", "u", "Up"}) Registry::Press(registry.pKeyboard.Get(), psz, 0.0f);
  };
  constexpr uint64_t kGamer = 0x77, kOther = 0x78;
  for (uint64_t uCode : {kGamer, kOther})
    ASSERT_TRUE(savetest::AddGamerWith(uCode, "SiblingList = { Sibling = { SiblingCode = 0; } }"));
  uint32_t uLayout = 99;
  EXPECT_LT(SaveGameHelper::GetUserPadLayout(kGamer, uLayout), 0);
  EXPECT_EQ(uLayout, 99u);
  EXPECT_EQ(SaveGameHelper::SetUserPadLayout(kGamer, 1), S_OK);
  const PeepIndex uPeep = UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(kGamer), 0));
  const PeepIndex uOther = UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(kOther), 0));
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  ASSERT_NE(uOther, UserMan::kInvalidPeep);
  // The saved scheme's defaults: "w" moves up in layout 1, "Up" in layout 0.
  EXPECT_EQ(UserMan::GetPeepControlScheme(uPeep), 1u);
  Registry::Press(registry.pKeyboard.Get(), "w", 1.0f);
  EXPECT_FLOAT_EQ(channel(uPeep, "ZarnUp"), 1.0f);
  EXPECT_FLOAT_EQ(channel(uOther, "ZarnUp"), 0.0f);
  release();
  UserMan::SetPeepControlScheme(uPeep, 0);
  ASSERT_EQ(SaveGameHelper::GetUserPadLayout(kGamer, uLayout), S_OK);
  EXPECT_EQ(uLayout, 0u);

  // Saved bindings (the profile's record's "Binder") replace the channels
  // they name when the profile's bindings are loaded again.
  const QebPtr<QebScript::Datum> binder =
      savetest::ParseTree("Binder = { ZarnUp = \"Get\" { Source = \"Keyboard\"; Action = \"u\"; } }");
  SaveGameHelper::SetBinder(Sibling(QebPlatform::Gamer::CreateLocal(kGamer), 0), binder.Get());
  UserMan::ReloadPeepBindings(uPeep);
  UserMan::ReloadPeepBindings(uOther);
  Registry::Press(registry.pKeyboard.Get(), "u", 1.0f);
  EXPECT_FLOAT_EQ(channel(uPeep, "ZarnUp"), 1.0f);
  EXPECT_FLOAT_EQ(channel(uOther, "ZarnUp"), 0.0f);
  release();
  Registry::Press(registry.pKeyboard.Get(), "w", 1.0f);  // the saved binding replaced the default
  EXPECT_FLOAT_EQ(channel(uPeep, "ZarnUp"), 0.0f);
  release();
  // What the user manager loads is a copy: the save data stays as it was.
  const QebScript::Datum* pSaved =
      SaveGameHelper::GetSiblingDatum(Sibling(QebPlatform::Gamer::CreateLocal(kGamer), 0), "Binder");
  ASSERT_NE(pSaved, nullptr);
  ASSERT_EQ(pSaved->GetChildCount(), 1u);
  EXPECT_STREQ(pSaved->GetChild(0u)->GetNameText(), "ZarnUp");
  UserMan::SetSaveHooks(UserMan::SaveHooks());
  SaveGameMan::GetInstance()->Clear();
}

}  // namespace

#include "qeb/xbase/QebAssertCapture.h"

namespace {

// A peep that knows its gamer but not the profile takes the gamer's default
// profile through the program's hooks; a profile already named stays, and a
// peep without a gamer is reported and left alone.
TEST(SaveGameHelperTest, APeepWithoutAProfileTakesItsGamersDefaultOne) {
  UserMan::GetInstance()->Clear();
  SaveGameMan::GetInstance()->Clear();
  SaveGameHelper::InstallUserSaveHooks();
  constexpr uint64_t kGamer = 0x51, kStored = 0x52, kBroken = 0x53;
  const QebPlatform::Gamer gamer = QebPlatform::Gamer::CreateLocal(kGamer);
  ASSERT_TRUE(savetest::AddGamerWith(kGamer, "DefaultSibling = 0;"));
  ASSERT_TRUE(savetest::AddGamerWith(kStored, "DefaultSibling = 0;"));
  ASSERT_TRUE(savetest::AddGamerWith(kBroken, "DefaultSibling = \"many\";"));
  SaveGameHelper::SetDefaultSibling(Sibling(QebPlatform::Gamer::CreateLocal(kStored), 3));
  struct Case {
    uint64_t uGamer;
    int32_t iIndex;  // the peep's profile before
    int32_t iExpected;
  };
  const Case kCases[] = {
      {kGamer, -1, 0},    // the template's: the gamer's first profile
      {kStored, -1, 3},   // the stored one
      {kBroken, -1, -1},  // a stored value that is no index: none
      {kStored, 1, 1},   // a profile already named stays
  };
  for (const Case& c : kCases) {
    const QebPlatform::Gamer who = QebPlatform::Gamer::CreateLocal(c.uGamer);
    UserMan::SetPeep(2, true, Sibling(who, c.iIndex));
    UserMan::EnsurePeepSibling(2);
    EXPECT_EQ(UserMan::GetPeepSibling(2), Sibling(who, c.iExpected)) << c.uGamer << " " << c.iIndex;
    UserMan::SetPeep(2, false, Sibling());
  }
  EXPECT_EQ(SaveGameHelper::GetDefaultSibling(gamer), Sibling(gamer, 0));

  QebAssertCapture capture;
  UserMan::SetPeep(4, true, Sibling());
  UserMan::EnsurePeepSibling(4);
  EXPECT_TRUE(capture.HasExpression("g_Peeps[uPeepIndex].m_Sibling.GetGamer().IsValid()"));
  EXPECT_FALSE(UserMan::GetPeepSibling(4).GetGamer().IsValid());
  UserMan::EnsurePeepSibling(UserMan::kInvalidPeep);
  EXPECT_TRUE(capture.HasExpression("uPeepIndex < kMaxPeeps"));
  UserMan::SetSaveHooks(UserMan::SaveHooks());
  UserMan::GetInstance()->Clear();
  SaveGameMan::GetInstance()->Clear();
}

}  // namespace

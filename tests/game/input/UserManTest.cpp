#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/input/InputBinder.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/InputTarget.h"
#include "game/input/UserMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/input/InputTestSupport.h"

namespace {

using InputTestSupport::Registry;

// Keeps the last value of every channel a peep sends.
class UserManTestTarget : public InputTarget {
 public:
  void SetChannelValue(uint32_t uChannel, float fValue) override { m_Values[uChannel] = fValue; }
  std::map<uint32_t, float> m_Values;
};

struct UserManFixture : ::testing::Test {
  Registry registry;
  float Channel(PeepIndex uPeep, const char* pszChannel) const {
    float f = -99.0f;
    UserMan::GetPeepBinder(uPeep)->GetChannelValueByName(pszChannel, &f);
    return f;
  }
  void ReleaseAll() const {
    for (InputSource* p : {registry.pKeyboard.Get(), registry.pPad.Get(), registry.pMouse.Get()})
      for (uint32_t i = 0; i < p->GetActionCount(); ++i) p->SetActionValue(i, 0.0f);
  }
};

bool UserManTestDemoMode(const char* pszPath) { return std::string(pszPath) == "?DemoMode"; }
uint32_t g_uUserManTestLayout = 0;
HRESULT UserManTestGetLayout(uint64_t, uint32_t& uLayout) {
  uLayout = g_uUserManTestLayout;
  return S_OK;
}

TEST_F(UserManFixture, DefaultBindingsFollowThePadLayout) {
  UserMan::SaveHooks hooks;
  hooks.pfnGetPadLayout = &UserManTestGetLayout;
  UserMan::SetSaveHooks(hooks);
  const Sibling profile(QebPlatform::Gamer::CreateLocal(0x77), 0);
  const struct {
    uint32_t uSaved;
    bool bDemo;
    const char* pszUpKey;
    const char* pszFireButton;
  } kCases[] = {{0, false, "Up", "A"}, {1, false, "w", "X"}, {0, true, "w", "X"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszUpKey);
    g_uUserManTestLayout = c.uSaved;
    UserMan::SetOptionQuery(c.bDemo ? &UserManTestDemoMode : nullptr);
    const PeepIndex uPeep = UserMan::AddPeepForSibling(profile);
    ASSERT_NE(uPeep, UserMan::kInvalidPeep);
    // Defaults are built for pad 0.
    Registry::Press(registry.pKeyboard.Get(), c.pszUpKey, 1.0f);
    EXPECT_FLOAT_EQ(Channel(uPeep, "ZarnUp"), 1.0f);
    Registry::Press(registry.pPad.Get(), c.pszFireButton, 1.0f);
    EXPECT_FLOAT_EQ(Channel(uPeep, "ZarnFireWeapon"), 1.0f);
    ReleaseAll();
    UserMan::RemovePeep(uPeep);
  }
  UserMan::SetSaveHooks(UserMan::SaveHooks());
}

uint32_t g_uUserManTestCursorSwitches = 0;
bool UserManTestHideCursor(const char* pszPath) { return std::string(pszPath) == "?HideCursor"; }

// Default bindings made under "?HideCursor" switch the front end's pointer
// cursor off; without the option, or a cursor to switch, nothing happens.
TEST_F(UserManFixture, DefaultBindingsUnderHideCursorSwitchTheCursorOff) {
  UserMan::SetUICursorSwitch([] { ++g_uUserManTestCursorSwitches; });
  const struct {
    bool (*pfnOption)(const char*);
    uint32_t uSwitches;
  } kCases[] = {{nullptr, 0}, {&UserManTestDemoMode, 0}, {&UserManTestHideCursor, 1}};
  for (const auto& c : kCases) {
    g_uUserManTestCursorSwitches = 0;
    UserMan::SetOptionQuery(c.pfnOption);
    const PeepIndex uPeep = UserMan::AddPeep();
    ASSERT_NE(uPeep, UserMan::kInvalidPeep);
    EXPECT_EQ(g_uUserManTestCursorSwitches, c.uSwitches);
    EXPECT_FLOAT_EQ(Channel(uPeep, "ZarnUp"), 0.0f);  // bound all the same
    UserMan::RemovePeep(uPeep);
  }
  UserMan::SetUICursorSwitch(nullptr);
  UserMan::SetOptionQuery(&UserManTestHideCursor);
  const PeepIndex uPeep = UserMan::AddPeep();
  EXPECT_NE(UserMan::GetPeepBinder(uPeep), nullptr);
  UserMan::SetOptionQuery(nullptr);
}

TEST_F(UserManFixture, TheDefaultsCombineKeysPadsAndTheFile) {
  const PeepIndex uPeep = UserMan::AddPeep();
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  Registry::Press(registry.pKeyboard.Get(), "Left", 1.0f);
  EXPECT_FLOAT_EQ(Channel(uPeep, "ZarnLeft"), 1.0f);
  Registry::Press(registry.pPad.Get(), "DpadLeft", 1.0f);
  EXPECT_FLOAT_EQ(Channel(uPeep, "ZarnLeft"), 0.0f);
  ReleaseAll();
  // The stick fully left: the creature goes left, not right; navigation
  // reads only its own half.
  Registry::Press(registry.pPad.Get(), "LeftX", -1.0f);
  EXPECT_FLOAT_EQ(Channel(uPeep, "ZarnLeft"), 1.0f);
  EXPECT_FLOAT_EQ(Channel(uPeep, "ZarnRight"), 0.0f);
  EXPECT_FLOAT_EQ(Channel(uPeep, "NavigateRight"), 0.0f);
  ReleaseAll();
  // "Pause" comes from the keybindings file: Escape xor pad Start.
  Registry::Press(registry.pKeyboard.Get(), "Escape", 1.0f);
  EXPECT_FLOAT_EQ(Channel(uPeep, "Pause"), 1.0f);
  Registry::Press(registry.pPad.Get(), "Start", 1.0f);
  EXPECT_FLOAT_EQ(Channel(uPeep, "Pause"), 0.0f);
  ReleaseAll();
}

TEST_F(UserManFixture, AFullTableRefusesEveryAdd) {
  const Sibling host(QebPlatform::Gamer::CreateLocal(0x10), 0);
  EXPECT_EQ(UserMan::AddPeepForSibling(host), 0u);
  for (uint32_t i = 1; i < UserMan::kMaxPeeps; ++i) EXPECT_EQ(UserMan::AddPeep(), i);
  EXPECT_EQ(UserMan::AddPeep(), UserMan::kInvalidPeep);
  EXPECT_EQ(UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0x20), 0)), UserMan::kInvalidPeep);
  EXPECT_EQ(UserMan::AddPadPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0x20), 0)), UserMan::kInvalidPeep);
  EXPECT_EQ(UserMan::AddGuestPeep(host), UserMan::kInvalidPeep);
  EXPECT_EQ(UserMan::kInvalidPeep, 100u);
  // GUI user slots go from 0 in order.
  for (PeepIndex p = 0; p < UserMan::kMaxPeeps; ++p) EXPECT_EQ(UserMan::MapUserToGui(p), static_cast<int32_t>(p));
}

TEST_F(UserManFixture, GuestsFollowTheirHost) {
  const Sibling host(QebPlatform::Gamer::CreateLocal(0x10), 3);
  // No record holds the host: no guest.
  EXPECT_EQ(UserMan::AddGuestPeep(host), UserMan::kInvalidPeep);
  const PeepIndex uHost = UserMan::AddPadPeepForSibling(host);
  const PeepIndex uGuest = UserMan::AddGuestPeep(host);
  ASSERT_NE(uGuest, UserMan::kInvalidPeep);
  EXPECT_TRUE(UserMan::IsGuestPeep(uGuest));
  EXPECT_EQ(UserMan::GetHostPeep(uGuest), uHost);
  EXPECT_EQ(UserMan::GetPeepLoginCode(uGuest), 2u);
  // Removing guests of a sibling nobody holds removes nothing.
  UserMan::RemoveGuestPeeps(Sibling(QebPlatform::Gamer::CreateLocal(0x99), 0));
  EXPECT_TRUE(UserMan::IsPeepActive(uGuest));
  UserMan::RemoveGuestPeeps(host);
  EXPECT_FALSE(UserMan::IsPeepActive(uGuest));
  EXPECT_TRUE(UserMan::IsPeepActive(uHost));
  // Removing a host leaves its guests without one.
  const PeepIndex uGuest2 = UserMan::AddGuestPeep(host);
  UserMan::QueuePeepRemoval(uHost);
  EXPECT_TRUE(UserMan::IsPeepActive(uHost));
  UserMan::Update();
  EXPECT_FALSE(UserMan::IsPeepActive(uHost));
  EXPECT_FALSE(UserMan::IsPeepActive(uGuest2));  // the queued removal takes the host's guests first
  EXPECT_FALSE(UserMan::IsPeepActive(UserMan::kInvalidPeep));
}

// The lookups by a network match's participant find the first record of
// that rival code, free records too; code 0 is "no rival" and finds the
// first record without one.
TEST_F(UserManFixture, LookupsByRivalFindTheFirstRecordOfItsCode) {
  const Sibling first(QebPlatform::Gamer::CreateLocal(0x21), 0);
  const Sibling second(QebPlatform::Gamer::CreateLocal(0x22), 1);
  const PeepIndex uFirst = UserMan::AddPeepForSibling(first);
  const PeepIndex uSecond = UserMan::AddPeepForSibling(second);
  ASSERT_NE(uSecond, UserMan::kInvalidPeep);
  UserMan::SetPeepRivalCode(uFirst, 0x7001);
  UserMan::SetPeepRivalCode(uSecond, 0x7002);
  const int32_t iSecondUser = UserMan::MapUserToGui(uSecond);
  ASSERT_GE(iSecondUser, 0);
  EXPECT_EQ(UserMan::GetRivalForGuiUser(iSecondUser), 0x7002u);
  EXPECT_EQ(UserMan::GetRivalForGuiUser(-1), 0u);
  EXPECT_EQ(UserMan::GetGuiUserForRival(0x7002), iSecondUser);
  EXPECT_EQ(UserMan::GetGuiUserForRival(0x7777), -1);
  EXPECT_EQ(UserMan::GetSiblingForRival(0x7001), first);
  EXPECT_FALSE(UserMan::GetSiblingForRival(0x7777).IsValid());
  EXPECT_EQ(UserMan::GetRivalForSibling(second), 0x7002u);
  EXPECT_EQ(UserMan::GetRivalForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0x99), 0)), 0u);
  // No rival: the first record without one, here a free record after the two.
  const PeepIndex uNoRival = UserMan::GetPeepForRival(0);
  EXPECT_NE(uNoRival, uFirst);
  EXPECT_NE(uNoRival, uSecond);
  EXPECT_FALSE(UserMan::GetSiblingForRival(0).IsValid());
  // A bad index is reported and maps to no GUI user.
  QebAssertCapture asserts;
  EXPECT_EQ(UserMan::MapUserToGui(UserMan::kMaxPeeps), -1);
  EXPECT_TRUE(asserts.HasExpression("uPeepIndex < kMaxPeeps && \"Are you definitely running Steam?\""));
}

bool UserManTestTeamOneIsComputer(int32_t iTeam) { return iTeam == 1; }

// At one keyboard every user reads the same keys: at a turn's start the
// team's users get their bindings, and the other teams' guests (the match's
// users of teams without a local user among them) fall silent until their
// own turn, when a guest with no profile gets the defaults back. An
// anonymous peep and a computer team's user keep their bindings.
TEST_F(UserManFixture, ATurnsStartSilencesTheOtherTeamsGuests) {
  UserMan::SetOptionQuery(nullptr);
  UserMan::SetComputerTeamQuery(&UserManTestTeamOneIsComputer);
  PeepIndex aPeeps[4];
  for (uint32_t t = 0; t < 3; ++t) aPeeps[t] = UserMan::AddGuestPeep();
  aPeeps[3] = UserMan::AddPeep();
  for (uint32_t t = 0; t < 4; ++t) {
    ASSERT_NE(aPeeps[t], UserMan::kInvalidPeep);
    UserMan::SetPeepTeam(aPeeps[t], static_cast<int32_t>(t));
  }
  // A guest for a team has no host and no profile.
  EXPECT_FALSE(UserMan::IsGuestPeep(aPeeps[0]));
  EXPECT_FALSE(UserMan::GetPeepSibling(aPeeps[0]).IsValid());
  EXPECT_NE(UserMan::GetPeep(aPeeps[0])->m_Flags & UserMan::kFlag_HostlessGuest, 0u);
  // A temporary peep (an instant replay's viewer) belongs to no team and is
  // nobody's guest: it keeps its bindings through every team's turn.
  const PeepIndex uTemp = UserMan::CreateTempPeep();
  ASSERT_NE(uTemp, UserMan::kInvalidPeep);
  EXPECT_EQ(UserMan::GetPeep(uTemp)->m_PictureName, "RoroVova" + std::to_string(uTemp));
  EXPECT_EQ(UserMan::GetPeep(uTemp)->m_Flags & UserMan::kFlag_HostlessGuest, 0u);
  EXPECT_FALSE(UserMan::IsGuestPeep(uTemp));
  EXPECT_EQ(UserMan::GetPeepTeam(uTemp), -1);
  UserMan::CopyBindingsToGuest(aPeeps[0], uTemp);
  Registry::Press(registry.pKeyboard.Get(), "Up", 1.0f);
  const struct {
    int32_t iTurn;
    bool abHears[4];
  } kCases[] = {
      {0, {true, true, false, true}},
      {2, {false, true, true, true}},
      {0, {true, true, false, true}},   // the defaults come back
      {1, {false, true, false, true}},  // a computer team's user keeps what it has
  };
  for (const auto& c : kCases) {
    UserMan::RebindTeamPeeps(c.iTurn);
    for (uint32_t t = 0; t < 4; ++t)
      EXPECT_EQ(Channel(aPeeps[t], "ZarnUp") == 1.0f, c.abHears[t])
          << "turn of " << c.iTurn << ", team " << t;
    EXPECT_EQ(Channel(uTemp, "ZarnUp"), 1.0f) << "turn of " << c.iTurn << ", the temporary peep";
  }
  ReleaseAll();
  UserMan::RemovePeep(uTemp);
  UserMan::RemovePeep(aPeeps[0]);
  EXPECT_EQ(UserMan::GetPeep(aPeeps[0])->m_Flags, 0u);
  UserMan::SetComputerTeamQuery(nullptr);
}

// A profile's keyboard player has no pad (pad index -1). Without saved
// bindings it plays with the defaults it was made with; reloading them (its
// own turn after sitting out another team's, a reset of its binder) must give
// them back rather than leave it with an empty binder.
TEST_F(UserManFixture, AKeyboardPlayerWithoutAPadGetsItsDefaultsBackOnEveryReload) {
  UserMan::SetOptionQuery(nullptr);
  UserMan::SetSaveHooks(UserMan::SaveHooks{});
  const Sibling profile(QebPlatform::Gamer::CreateLocal(0x5151), 0);
  const PeepIndex uPeep = UserMan::AddPeepForSibling(profile);
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  ASSERT_EQ(UserMan::GetPeepPadIndex(uPeep), -1);
  UserMan::SetPeepTeam(uPeep, 0);
  Registry::Press(registry.pKeyboard.Get(), "Up", 1.0f);
  ASSERT_EQ(Channel(uPeep, "ZarnUp"), 1.0f);
  const struct {
    const char* pszStep;
    int32_t iTurn;  // -1: reset the binder instead
    bool bHears;
  } kSteps[] = {{"the other team's turn", 1, false},
                {"its own turn", 0, true},
                {"the other team's turn again", 1, false},
                {"a reset of its binder", -1, true},
                {"the other team's turn once more", 1, false},
                {"a reload of its bindings", -2, true}};
  for (const auto& c : kSteps) {
    if (c.iTurn >= 0) UserMan::RebindTeamPeeps(c.iTurn);
    else if (c.iTurn == -1) UserMan::ResetPeepBinder(uPeep);
    else UserMan::ReloadPeepBindings(uPeep);
    EXPECT_EQ(Channel(uPeep, "ZarnUp") == 1.0f, c.bHears) << c.pszStep;
  }
  ReleaseAll();
  UserMan::RemovePeep(uPeep);
}

// Leaving a match gives the primary user its bindings back, whatever the
// match did to them; a computer team's user and "no user" are left alone.
TEST_F(UserManFixture, RestoringBindingsSkipsComputerTeamsAndTheNoPeepValue) {
  UserMan::SetOptionQuery(nullptr);
  UserMan::SetSaveHooks(UserMan::SaveHooks{});
  UserMan::SetComputerTeamQuery(&UserManTestTeamOneIsComputer);
  const PeepIndex uPlayer = UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0x6161), 0));
  const PeepIndex uComputer = UserMan::AddGuestPeep();
  ASSERT_NE(uPlayer, UserMan::kInvalidPeep);
  ASSERT_NE(uComputer, UserMan::kInvalidPeep);
  UserMan::SetPeepTeam(uPlayer, 0);
  UserMan::SetPeepTeam(uComputer, 1);
  UserMan::ReloadPeepBindings(uComputer);
  Registry::Press(registry.pKeyboard.Get(), "Up", 1.0f);
  for (PeepIndex uPeep : {uPlayer, uComputer}) {
    ASSERT_EQ(Channel(uPeep, "ZarnUp"), 1.0f);
    UserMan::RemoveBinding(uPeep, "ZarnUp");
    ASSERT_NE(Channel(uPeep, "ZarnUp"), 1.0f);
  }
  QebAssertCapture capture;
  UserMan::RestorePeepBindings(UserMan::kNoPeep);
  UserMan::RestorePeepBindings(uPlayer);
  UserMan::RestorePeepBindings(uComputer);
  EXPECT_EQ(Channel(uPlayer, "ZarnUp"), 1.0f);
  EXPECT_NE(Channel(uComputer, "ZarnUp"), 1.0f);
  EXPECT_EQ(capture.Count(), 0u);
  ReleaseAll();
  UserMan::RemovePeep(uPlayer);
  UserMan::RemovePeep(uComputer);
  UserMan::SetComputerTeamQuery(nullptr);
}

TEST(Sibling, NamesAndOrder) {
  const struct {
    const char* pszName;
    bool bValid;
  } kCases[] = {{"", false},           {"abcdefghijklmnop", true}, {"abcdefghijklmnopq", false}, {" abc", false},
                {"abc\t", false},      {"a%d", false},             {"say \"hi\"", false},        {"Zarn", true},
                {"\xC3\xA9\xC3\xA9", true}};
  for (const auto& c : kCases) EXPECT_EQ(Sibling::IsValidName(c.pszName), c.bValid) << c.pszName;
  const QebPlatform::Gamer gamer = QebPlatform::Gamer::CreateLocal(0x42);
  EXPECT_LT(Sibling(gamer, 0), Sibling(gamer, 5));
  EXPECT_LT(Sibling(gamer, 5), Sibling(gamer, -1));
  EXPECT_NE(Sibling(), Sibling());
  EXPECT_EQ(Sibling(gamer, 1), Sibling(gamer, 1));
  Sibling sibling(gamer, 1);
  QebAssertCapture capture;
  sibling.Clear(3);
  EXPECT_TRUE(sibling.IsValid());
  sibling.Clear(0);
  EXPECT_FALSE(sibling.IsValid());
  EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(UserManFixture, BinderStacksRestoreAndExclusiveModeLastsForItsHolders) {
  const PeepIndex uA = UserMan::AddPeep();
  const PeepIndex uB = UserMan::AddPeep();
  InputBinder* pFirst = UserMan::GetPeepBinder(uA);
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(UserMan::PushBinder(uA, false));
  EXPECT_NE(UserMan::GetPeepBinder(uA), pFirst);
  {
    // A fourth push would drop the first binder: refused.
    QebAssertCapture capture;
    EXPECT_FALSE(UserMan::PushBinder(uA, false));
    EXPECT_EQ(capture.Count(), 1u);
  }
  for (int32_t i = 0; i < 3; ++i) UserMan::PopBinderPlain(uA);
  EXPECT_EQ(UserMan::GetPeepBinder(uA), pFirst);

  UserMan::PushBinder(uA, true);
  UserMan::PushBinder(uB, true);
  UserMan::PopBinder(uA, true, false);
  EXPECT_TRUE(UserMan::IsExclusiveMode());
  UserMan::PopBinder(uB, true, false);
  EXPECT_FALSE(UserMan::IsExclusiveMode());
}

std::map<uint32_t, float> g_UserManTestSunk;
void UserManTestSink(int32_t, uint32_t uChannel, float fValue) { g_UserManTestSunk[uChannel] = fValue; }

// A playback takes a peep over: its recorded channels come from the
// playback's source whatever its binder becomes meanwhile (a turn's start
// gives it its bindings again), and while a playback runs its live keys
// reach the front end's menus but nothing of the match (its targets, its
// in-game GUI user). Popping gives the peep its own binder back.
TEST_F(UserManFixture, APlaybackAloneDrivesThePeepsRecordedChannels) {
  QebPtr<InputDevice> pDevice = new InputDevice("TestPlayback");
  for (uint32_t c = 0; c < InputSystem::GetChannelCount(); ++c) pDevice->AddAction(InputSystem::GetChannelName(c), c);
  QebPtr<InputSource> pPlayback = new InputSource("TestPlayback", pDevice.Get());
  InputSystem::AddSource(pPlayback.Get());
  UserMan::SetUIChannelSink(&UserManTestSink);
  const uint32_t uLeft = static_cast<uint32_t>(InputSystem::FindChannel("ZarnLeft"));
  const uint32_t uNavigate = static_cast<uint32_t>(InputSystem::FindChannel("NavigateUp"));
  ASSERT_TRUE(UserMan::IsRecordedChannel(uLeft));
  ASSERT_FALSE(UserMan::IsRecordedChannel(uNavigate));
  const PeepIndex uPeep = UserMan::AddPeep();
  QebPtr<UserManTestTarget> pTarget = new UserManTestTarget;
  ASSERT_TRUE(UserMan::AddPeepTarget(uPeep, pTarget.Get()));
  const InputBinder* pOwn = UserMan::GetPeepBinder(uPeep);

  EXPECT_FALSE(UserMan::PushPlaybackBinder(uPeep, "NoSuchSource"));
  EXPECT_EQ(UserMan::GetPeepBinder(uPeep), pOwn);
  ASSERT_TRUE(UserMan::PushPlaybackBinder(uPeep, "TestPlayback"));
  EXPECT_TRUE(UserMan::IsPeepInPlayback(uPeep));
  UserMan::SetPlaybackRunning(true);
  pPlayback->SetActionValue(uLeft, 0.5f);
  Registry::Press(registry.pKeyboard.Get(), "Left", 1.0f);
  Registry::Press(registry.pKeyboard.Get(), "Up", 1.0f);
  // The turn's start loads the peep's bindings into its active binder.
  UserMan::ResetPeepBinder(uPeep);
  UserMan::Update();
  EXPECT_FLOAT_EQ(pTarget->m_Values[uLeft], 0.5f);
  EXPECT_EQ(pTarget->m_Values.count(uNavigate), 0u);
  EXPECT_FLOAT_EQ(g_UserManTestSunk[uLeft], 0.5f);
  EXPECT_FLOAT_EQ(g_UserManTestSunk[uNavigate], 1.0f);  // the menus still hear the keys

  // Outside a running playback the peep's other channels reach the match
  // again; its recorded ones stay the playback's while it is pushed.
  UserMan::SetPlaybackRunning(false);
  UserMan::Update();
  EXPECT_FLOAT_EQ(pTarget->m_Values[uNavigate], 1.0f);
  EXPECT_FLOAT_EQ(pTarget->m_Values[uLeft], 0.5f);

  UserMan::PopPlaybackBinder(uPeep);
  EXPECT_FALSE(UserMan::IsPeepInPlayback(uPeep));
  EXPECT_EQ(UserMan::GetPeepBinder(uPeep), pOwn);
  UserMan::Update();
  EXPECT_FLOAT_EQ(pTarget->m_Values[uLeft], 1.0f);
  ReleaseAll();
  UserMan::SetUIChannelSink(nullptr);
  InputSystem::RemoveSource(pPlayback.Get());
  g_UserManTestSunk.clear();
}

// An instant replay shown while a match replay plays the peep pushes its
// own playback over the match replay's: its recorded channels come from the
// instant replay's source while it is pushed, and from the match replay's
// again once it is popped (the match replay still drives the turn after
// the instant replay), until that one is popped too.
TEST_F(UserManFixture, APlaybackPushedOverAnotherGivesThePeepBackToItWhenPopped) {
  QebPtr<InputDevice> pDevice = new InputDevice("TestPlaybacks");
  for (uint32_t c = 0; c < InputSystem::GetChannelCount(); ++c)
    pDevice->AddAction(InputSystem::GetChannelName(c), c);
  QebPtr<InputSource> pMatch = new InputSource("TestMatchReplay", pDevice.Get());
  QebPtr<InputSource> pInstant = new InputSource("TestInstantReplay", pDevice.Get());
  InputSystem::AddSource(pMatch.Get());
  InputSystem::AddSource(pInstant.Get());
  const uint32_t uLeft = static_cast<uint32_t>(InputSystem::FindChannel("ZarnLeft"));
  const PeepIndex uPeep = UserMan::AddPeep();
  QebPtr<UserManTestTarget> pTarget = new UserManTestTarget;
  ASSERT_TRUE(UserMan::AddPeepTarget(uPeep, pTarget.Get()));
  const InputBinder* pOwn = UserMan::GetPeepBinder(uPeep);
  UserMan::SetPlaybackRunning(true);
  pMatch->SetActionValue(uLeft, 0.5f);
  pInstant->SetActionValue(uLeft, 0.25f);
  Registry::Press(registry.pKeyboard.Get(), "Left", 1.0f);

  ASSERT_TRUE(UserMan::PushPlaybackBinder(uPeep, "TestMatchReplay"));
  ASSERT_TRUE(UserMan::PushPlaybackBinder(uPeep, "TestInstantReplay"));
  // The turn's start gives the peep its bindings again meanwhile.
  UserMan::ResetPeepBinder(uPeep);
  const struct {
    const char* pszAfter;
    float fLeft;
  } steps[] = {{"both pushed", 0.25f}, {"the instant replay popped", 0.5f}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.pszAfter);
    EXPECT_TRUE(UserMan::IsPeepInPlayback(uPeep));
    UserMan::Update();
    EXPECT_FLOAT_EQ(pTarget->m_Values[uLeft], step.fLeft);
    UserMan::PopPlaybackBinder(uPeep);
  }
  EXPECT_FALSE(UserMan::IsPeepInPlayback(uPeep));
  EXPECT_EQ(UserMan::GetPeepBinder(uPeep), pOwn);
  UserMan::SetPlaybackRunning(false);
  UserMan::Update();
  EXPECT_FLOAT_EQ(pTarget->m_Values[uLeft], 1.0f);
  // A pop with no playback pushed leaves the peep's own binder.
  UserMan::PopPlaybackBinder(uPeep);
  EXPECT_EQ(UserMan::GetPeepBinder(uPeep), pOwn);
  ReleaseAll();
  InputSystem::RemoveSource(pInstant.Get());
  InputSystem::RemoveSource(pMatch.Get());
}

bool g_bUserManTestPeerMatch = false;

// During a peer-to-peer match a peep without a rival keeps its binders when
// popped; a peep playing a rival, or any peep outside such a match, pops.
TEST_F(UserManFixture, APeerMatchKeepsTheBindersOfAPeepWithoutARival) {
  UserMan::PlatformHooks hooks;
  hooks.pfnIsPeerMatchActive = [] { return g_bUserManTestPeerMatch; };
  UserMan::SetPlatformHooks(hooks);
  const struct {
    bool bPeerMatch;
    uint64_t uRival;
    bool bPopped;
  } kCases[] = {{false, 0, true}, {true, 0, false}, {true, 0x5150, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.uRival);
    const PeepIndex uPeep = UserMan::AddPeep();
    UserMan::SetPeepRivalCode(uPeep, c.uRival);
    const InputBinder* pOwn = UserMan::GetPeepBinder(uPeep);
    ASSERT_TRUE(UserMan::PushBinder(uPeep, false));
    const InputBinder* pPushed = UserMan::GetPeepBinder(uPeep);
    g_bUserManTestPeerMatch = c.bPeerMatch;
    UserMan::PopBinderPlain(uPeep);
    EXPECT_EQ(UserMan::GetPeepBinder(uPeep), c.bPopped ? pOwn : pPushed);
    g_bUserManTestPeerMatch = false;
    UserMan::RemovePeep(uPeep);
  }
  UserMan::SetPlatformHooks(UserMan::PlatformHooks());
}

TEST_F(UserManFixture, AFifthTargetIsRefused) {
  const PeepIndex uPeep = UserMan::AddPeep();
  QebPtr<UserManTestTarget> apTargets[5];
  QebAssertCapture capture;
  for (int32_t i = 0; i < 5; ++i) {
    apTargets[i] = new UserManTestTarget();
    EXPECT_EQ(UserMan::AddPeepTarget(uPeep, apTargets[i].Get()), i < 4) << i;
  }
  EXPECT_EQ(capture.Count(), 1u);
  UserMan::RemovePeepTarget(uPeep, apTargets[1].Get());
  EXPECT_TRUE(UserMan::AddPeepTarget(uPeep, apTargets[4].Get()));
}

// The road a key takes: the source's value, the peep's binder, the update's
// channel output and the peep's any-input values.
TEST_F(UserManFixture, AnUpdateHandsTheBoundValuesOn) {
  const PeepIndex uPeep = UserMan::AddPeep();
  UserMan::ClearPeepBinder(uPeep);
  QebPtr<InputDevice> pDevice = new InputDevice("Test");
  pDevice->AddAction("Push", 0);
  QebPtr<InputSource> pSource = new InputSource("Test", pDevice.Get());
  InputSystem::AddSource(pSource.Get());
  ASSERT_EQ(UserMan::AddGetBinding(uPeep, "ZarnRight", "Test", "Push"), 0);
  QebPtr<UserManTestTarget> pTarget = new UserManTestTarget();
  UserMan::AddPeepTarget(uPeep, pTarget.Get());
  pSource->SetActionValue(0, 1.0f);
  UserMan::UpdatePeep(uPeep);
  EXPECT_FLOAT_EQ(pTarget->m_Values[16], 1.0f);
  EXPECT_TRUE(UserMan::IsPeepAnyInput(uPeep, false));
  EXPECT_TRUE(UserMan::IsPeepAnyInput(uPeep, true));
  EXPECT_TRUE(UserMan::IsAnyInputOnChannel(16));
  // In exclusive mode a peep without the exclusive binder sends nothing but
  // keeps its any-input values.
  const PeepIndex uOther = UserMan::AddPeep();
  UserMan::PushBinder(uOther, true);
  pSource->SetActionValue(0, 0.5f);
  UserMan::UpdatePeep(uPeep);
  EXPECT_FLOAT_EQ(pTarget->m_Values[16], 1.0f);
  EXPECT_TRUE(UserMan::IsPeepAnyInput(uPeep, false));
  UserMan::PopBinder(uOther, true, false);
  UserMan::UpdatePeep(uPeep);
  EXPECT_FLOAT_EQ(pTarget->m_Values[16], 0.5f);
  EXPECT_EQ(UserMan::AddGetBinding(uPeep, "ZarnRight", "NoSource", "Push"), E_FAIL);
}

TEST_F(UserManFixture, ThePulseComesOncePerTenthOfASecond) {
  int32_t iPulses = 0, iFirst = -1;
  for (int32_t i = 0; i < 60; ++i) {
    UserMan::Update(1.0f / 60.0f);
    if (UserMan::IsPulse()) {
      ++iPulses;
      if (iFirst < 0) iFirst = i;
    }
  }
  EXPECT_EQ(iFirst, 1);
  EXPECT_GE(iPulses, 8);
  EXPECT_LE(iPulses, 9);
}

TEST(UserManTexts, SchemesAndLegends) {
  EXPECT_STREQ(UserMan::GetPadLayoutText(1), "FE.PadLayout.Modern");
  EXPECT_STREQ(UserMan::GetControlLegendText(0, 8), "FE.Controls.FireSelect");
  EXPECT_STREQ(UserMan::GetControlLegendText(1, 8), "FE.Controls.Jump");
  EXPECT_STREQ(UserMan::GetControlLegendText(1, 9), "FE.Controls.FireSelect");
  EXPECT_STREQ(UserMan::GetControlLegendText(2, 0), "INVALID LAYOUT");
  EXPECT_FALSE(UserMan::IsRemappable("Pause", UserMan::RCT_Max));
  EXPECT_FALSE(UserMan::IsRemappable(nullptr, UserMan::RCT_Keyboard));
  QebScript::Datum::InitSystem();
  UserMan::SetControlRemapData(
      InputTestSupport::ParseText("ControlRemap = { KeyboardNotRemappableList = { a = Pause; } }").Get());
  EXPECT_FALSE(UserMan::IsRemappable("Pause", UserMan::RCT_Keyboard));
  EXPECT_TRUE(UserMan::IsRemappable("pause", UserMan::RCT_Keyboard));
  EXPECT_TRUE(UserMan::IsRemappable("Pause", UserMan::RCT_GamePad));
  UserMan::SetControlRemapData(nullptr);
  QebScript::Datum::ShutdownSystem();
}


// The controls screen reads a binder's data form: what each channel binds
// on one device, whether a remappable channel lost its key, and putting the
// defaults back.
TEST(UserManControls, BindingTextsUnboundControlsAndRestoredDefaults) {
  QebScript::Datum::InitSystem();
  {
    const QebPtr<QebScript::Datum> pTable = InputTestSupport::ParseText(
        "Binder = {\n"
        "  Key = Get { Source = Keyboard; Action = A; }\n"
        "  Named = Get { Source = Keyboard; Action = Space; }\n"
        "  Axis = Map { Imin = 0.000000; Imax = 1.000000; Omin = 0.000000; Omax = 1.000000;"
        "    Mapper = Get { Source = GamePad0; Action = LeftX; } }\n"
        "  AxisDown = Map { Imin = -1.000000; Imax = 0.000000; Omin = 0.000000; Omax = 1.000000;"
        "    Mapper = Get { Source = GamePad0; Action = LeftX; } }\n"
        "  Both = Xor { MapperA = Get { Source = Keyboard; Action = Return; }"
        "    MapperB = Get { Source = GamePad0; Action = A; } }\n"
        "  Lost = Get { Source = GamePad0; Action = DUPLICATE; }\n"
        "  Empty = Get { Source = Keyboard; Action = \"\"; }\n"
        "}\n");
    ASSERT_NE(pTable, nullptr);
    const struct {
      const char* pszChannel;
      const char* pszDevice;
      bool bResult;
      const char* pszText;
      bool bUnbound;
    } kTexts[] = {
        {"Key", "Keyboard", true, "A", false},
        {"Named", "Keyboard", true, "Gui.Keyboard.Space", false},
        {"Key", "GamePad", false, "", false},
        {"Axis", "GamePad", true, "Gui.GamePad.LeftX.Positive", false},
        {"AxisDown", "GamePad", true, "Gui.GamePad.LeftX.Negative", false},
        {"Both", "Keyboard", true, "Gui.Keyboard.Return", false},
        {"Both", "GamePad", true, "Gui.GamePad.A", false},
        {"Lost", "GamePad", true, "Gui.Control.NoControl", true},
    };
    for (const auto& c : kTexts) {
      std::string strText, strKey;
      bool bUnbound = false, bAxis = false;
      EXPECT_EQ(UserMan::BuildBindingText(pTable->FindChild(c.pszChannel), c.pszDevice, strText, strKey, bUnbound,
                                          bAxis, false),
                c.bResult)
          << c.pszChannel << " on " << c.pszDevice;
      EXPECT_EQ(strText, c.pszText) << c.pszChannel << " on " << c.pszDevice;
      EXPECT_EQ(bUnbound, c.bUnbound) << c.pszChannel;
      EXPECT_FALSE(bAxis) << c.pszChannel;
    }
    // A second binding follows the first after two blanks.
    std::string strText = "A", strKey;
    bool bUnbound = false, bAxis = false;
    UserMan::BuildBindingText(pTable->FindChild("Named"), "Keyboard", strText, strKey, bUnbound, bAxis, false);
    EXPECT_EQ(strText, "A  Gui.Keyboard.Space");

    // A pad key marked as a duplicate is unbound; for the keyboard only an
    // empty key is; a channel that may not be rebound never counts.
    EXPECT_TRUE(UserMan::HasUnboundControl(pTable->FindChild("Lost"), UserMan::RCT_GamePad));
    EXPECT_FALSE(UserMan::HasUnboundControl(pTable->FindChild("Lost"), UserMan::RCT_Keyboard));
    EXPECT_TRUE(UserMan::HasUnboundControl(pTable->FindChild("Empty"), UserMan::RCT_Keyboard));
    EXPECT_FALSE(UserMan::HasUnboundControl(pTable->FindChild("Both"), UserMan::RCT_GamePad));
    UserMan::SetControlRemapData(
        InputTestSupport::ParseText("ControlRemap = { KeyboardNotRemappableList = { a = Empty; } }").Get());
    EXPECT_FALSE(UserMan::HasUnboundControl(pTable->FindChild("Empty"), UserMan::RCT_Keyboard));
    UserMan::SetControlRemapData(nullptr);

    // The defaults come back for one controller type only, ranges with
    // their keys.
    const QebPtr<QebScript::Datum> pDefaults = InputTestSupport::ParseText(
        "Binder = {\n"
        "  Axis = Map { Imin = -1.000000; Imax = 0.000000; Omin = 0.000000; Omax = 1.000000;"
        "    Mapper = Get { Source = GamePad0; Action = RightY; } }\n"
        "  Both = Xor { MapperA = Get { Source = Keyboard; Action = Q; }"
        "    MapperB = Get { Source = GamePad0; Action = B; } }\n"
        "}\n");
    EXPECT_FALSE(UserMan::RestoreDefaultMapping(pTable->FindChild("Axis"), pDefaults->FindChild("Axis"),
                                                UserMan::RCT_GamePad));
    EXPECT_STREQ(pTable->FindChild("Axis")->FindChild("Mapper")->FindChild("Action")->GetValueText(), "RightY");
    EXPECT_STREQ(pTable->FindChild("Axis")->FindChild("Imin")->GetValueText(), "-1.000000");
    UserMan::RestoreDefaultMapping(pTable->FindChild("Both"), pDefaults->FindChild("Both"), UserMan::RCT_Keyboard);
    EXPECT_STREQ(pTable->FindChild("Both")->FindChild("MapperA")->FindChild("Action")->GetValueText(), "Q");
    EXPECT_STREQ(pTable->FindChild("Both")->FindChild("MapperB")->FindChild("Action")->GetValueText(), "A");
    // Trees of another shape are refused with a report, changing nothing.
    QebAssertCapture capture;
    EXPECT_FALSE(UserMan::RestoreDefaultMapping(pTable->FindChild("Key"), pDefaults->FindChild("Both"),
                                                UserMan::RCT_Keyboard));
    EXPECT_STREQ(pTable->FindChild("Key")->FindChild("Action")->GetValueText(), "A");
    EXPECT_FALSE(UserMan::HasUnboundControl(pTable->FindChild("Key"), UserMan::RCT_Max));
    EXPECT_EQ(capture.Count(), 2u);
  }
  {
    UserMan::SetControlRemapData(InputTestSupport::ParseText(
                                     "ControlRemap = { ControlActionShareable = { ZarnUp = 1; CameraUp = 1; }\n"
                                     "  ControlActionShareable = { ZarnDown = 1; }\n"
                                     "  ControlActionShareable = { ZarnUp = 1; NavigateUp = 1; } }")
                                     .Get());
    std::vector<const QebScript::Datum*> groups;
    UserMan::GetShareableActionGroups("ZarnUp", groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_NE(groups[0]->FindChild("CameraUp"), nullptr);
    EXPECT_NE(groups[1]->FindChild("NavigateUp"), nullptr);
    UserMan::GetShareableActionGroups("Pause", groups);
    EXPECT_TRUE(groups.empty());
    UserMan::SetControlRemapData(nullptr);
  }
  QebScript::Datum::ShutdownSystem();
}

}  // namespace

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiHash.h"

namespace {

// The GUI data holds the keyboard's picture only: the keyboard peep gets a
// new item of it each time, the pad peep ("RoroVova2") and bad indices an
// empty handle, reported.
TEST_F(UserManFixture, APeepsPictureItemIsMadeFromItsDevicesDescription) {
  Gui::FoundationInit();
  Gui::DescriptionWriter writer(false);
  writer.ItemHeader(Gui::BaseItemImpl::g_TypeId, Gui::Hash(""), Gui::Hash("RoroVovaPC"), 0x1, 0xFF, 0xFF, 64.0f,
                    64.0f, Gui::Hash(""));
  std::vector<uint8_t> file;
  std::string strWhy;
  ASSERT_TRUE(Gui::WriteDataFile({{Gui::Hash("RoroVovaPC").Value(), writer.Bytes()}}, 0, false, file, strWhy));
  ASSERT_TRUE(Gui::DataLib::LoadImage(file.data(), static_cast<uint32_t>(file.size()), "test"));
  const PeepIndex uKeyboard = UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0x31), 0));
  const PeepIndex uPad = UserMan::AddPadPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0x32), 0));
  ASSERT_NE(uPad, UserMan::kInvalidPeep);
  ASSERT_EQ(UserMan::GetPeep(uPad)->m_PictureName, "RoroVova2");
  {
    Gui::BaseItem first = UserMan::GetPeepPictureItem(uKeyboard);
    Gui::BaseItem second = UserMan::GetPeepPictureItem(uKeyboard);
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_EQ(first.GetName(), Gui::Hash("RoroVovaPC"));
    EXPECT_FALSE(first == second);
    EXPECT_EQ(first->GetRefs(), 1);
  }
  QebAssertCapture capture;
  EXPECT_TRUE(UserMan::GetPeepPictureItem(uPad).IsEmpty());
  EXPECT_TRUE(capture.HasExpression("Invalid gui Item identifier"));
  EXPECT_TRUE(UserMan::GetPeepPictureItem(UserMan::kInvalidPeep).IsEmpty());
  EXPECT_TRUE(capture.HasExpression("uPeepIndex != kInvalidPeep"));
  EXPECT_TRUE(capture.HasExpression("uPeepIndex < kMaxPeeps"));
  capture.Clear();
  EXPECT_TRUE(UserMan::GetPeepPictureItem(UserMan::kMaxPeeps).IsEmpty());
  EXPECT_FALSE(capture.HasExpression("uPeepIndex != kInvalidPeep"));
  EXPECT_TRUE(capture.HasExpression("uPeepIndex < kMaxPeeps"));
  Gui::FoundationShutdown();
}

}  // namespace

// Controller discovery counts a start press once it is let go; a press held
// while discovery was set up must be let go and pressed again.
TEST(UserManStartPressWatchTest, APressCountsWhenLetGoAndOneHeldAtSetUpOnlyAfterARelease) {
  const struct {
    const char* pszCase;
    bool bHeldAtSetUp;
    std::vector<bool> downs;  // the start button at each poll
    std::vector<bool> want;   // the poll's answer
  } kCases[] = {
      {"pressed and let go", false, {false, true, true, false, false}, {false, false, false, true, false}},
      {"held from set-up, let go", true, {true, true, false, false}, {false, false, false, false}},
      {"held from set-up, let go, pressed again", true, {true, false, true, false}, {false, false, false, true}},
      {"never let go", false, {true, true, true}, {false, false, false}},
      {"two presses", false, {true, false, true, false}, {false, true, false, true}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszCase);
    UserMan::StartPressWatch watch;
    watch.Arm(c.bHeldAtSetUp);
    for (size_t i = 0; i < c.downs.size(); ++i) EXPECT_EQ(watch.Poll(c.downs[i]), c.want[i]) << i;
  }
}

// The start screen rebuilds the front end's actions before a claim: a flag
// changed since the actions were registered is set back, no channel is
// added twice, and no peep is primary until the claim makes one.
TEST_F(UserManFixture, RebuildingTheInputActionsRestoresTheirFlagsAndClearsThePrimaryPeep) {
  const int32_t iPause = InputSystem::FindChannel("Pause");
  const int32_t iCancel = InputSystem::FindChannel("Cancel");
  ASSERT_GE(iPause, 0);
  ASSERT_GE(iCancel, 0);
  const int32_t iChannels = static_cast<int32_t>(InputSystem::GetChannelCount());
  UserMan::RegisterAction("Pause", false, false);
  UserMan::RegisterAction("Cancel", true, true);
  const PeepIndex uPeep = UserMan::AddPeep();
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  UserMan::SetPrimaryPeep(uPeep);

  UserMan::RebuildInputActions();

  EXPECT_TRUE(UserMan::IsRecordedChannel(static_cast<uint32_t>(iPause)));
  EXPECT_TRUE(UserMan::IsAnyInputChannel(static_cast<uint32_t>(iPause)));
  EXPECT_FALSE(UserMan::IsRecordedChannel(static_cast<uint32_t>(iCancel)));
  EXPECT_FALSE(UserMan::IsAnyInputChannel(static_cast<uint32_t>(iCancel)));
  EXPECT_EQ(InputSystem::FindChannel("Pause"), iPause);
  EXPECT_EQ(static_cast<int32_t>(InputSystem::GetChannelCount()), iChannels);
  EXPECT_EQ(UserMan::GetPrimaryPeep(), UserMan::kInvalidPeep);
  // The peep itself and its binder stay: only the claim is undone.
  EXPECT_NE(UserMan::GetPeepBinder(uPeep), nullptr);
}

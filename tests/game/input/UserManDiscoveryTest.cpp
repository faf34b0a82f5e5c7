// User discovery: which candidate joins, when, and on which record; the pad
// numbers candidates are given; the platform's pad map moving peeps; the
// peeps of a peer-to-peer match.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/gui/GuiCore.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiText.h"
#include "game/gui/GuiTextItem.h"
#include "game/input/InputBinder.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformRival.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/input/InputTestSupport.h"
#include "tests/qeb/qebplatform/QebPlatformStackSupport.h"

namespace {

using InputTestSupport::Registry;

std::string Name(const char* pszFormat, int32_t n) {
  char sz[32];
  std::snprintf(sz, sizeof(sz), pszFormat, n);
  return sz;
}

// The registry with three connected pads, each with its pointer, and the
// mouse left out unless a test wants it (its "MouseLeft" counts as a
// confirm press at once).
class UserManDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InputSystem::RemoveSource(m_Registry.pMouse.Get());
    m_Pads.push_back(m_Registry.pPad);
    for (int32_t n = 1; n < 3; ++n) {
      QebPtr<InputSource> pPad =
          new InputSource(Name("GamePad%d", n).c_str(), InputSystem::FindDevice("GamePad"));
      QebPtr<InputSource> pPointer =
          new InputSource(Name("Pointer%d", n).c_str(), m_Registry.pPointer->GetDevice());
      InputSystem::AddSource(pPad.Get());
      InputSystem::AddSource(pPointer.Get());
      m_Pads.push_back(pPad);
      m_Pointers.push_back(pPointer);
    }
    for (const QebPtr<InputSource>& p : m_Pads) p->SetState(InputSource::kState_Connected);
    UserMan::ClearPadBindings();
  }
  void TearDown() override {
    UserMan::CancelDiscovery();
    UserMan::ClearPadBindings();
  }
  static void Press(InputSource* pSource, const char* pszAction, float f) {
    Registry::Press(pSource, pszAction, f);
  }
  // The pad screen's discovery polled as the pad's start is pressed and let
  // go; who joined at the last poll.
  static PeepIndex JoinByStart(InputSource* pPad) {
    PeepIndex uJoiner = UserMan::kInvalidPeep;
    for (const float f : {1.0f, 0.0f}) {
      Press(pPad, "Start", f);
      uJoiner = UserMan::GetDiscoveredPeep(0);
    }
    return uJoiner;
  }
  // Polls once per value of the action; the index of the poll that joined
  // (-1 none) and the joiner.
  static int Play(InputSource* pSource, const char* pszAction, const std::vector<float>& values,
                  PeepIndex* pJoiner) {
    for (size_t i = 0; i < values.size(); ++i) {
      Press(pSource, pszAction, values[i]);
      const PeepIndex p = UserMan::DiscoverUser(true);
      if (p != UserMan::kInvalidPeep) {
        *pJoiner = p;
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  Registry m_Registry;
  std::vector<QebPtr<InputSource>> m_Pads;
  std::vector<QebPtr<InputSource>> m_Pointers;
};

TEST_F(UserManDiscoveryTest, CandidatesTakePadsFromZeroAndAStartHeldAtTheStartCountsOnlyWhenPressedAgain) {
  Press(m_Pads[1].Get(), "Start", 1.0f);
  ASSERT_EQ(UserMan::StartDiscovery(true), S_OK);
  EXPECT_TRUE(UserMan::HasDiscoveryBinder());
  for (PeepIndex p = 0; p < 3; ++p) EXPECT_EQ(UserMan::GetPeepPadIndex(p), static_cast<int32_t>(p));
  EXPECT_EQ(UserMan::GetPrimaryPeep(), UserMan::kInvalidPeep);
  PeepIndex uJoiner = UserMan::kInvalidPeep;
  // Let go (clears the held mark), pressed again, let go: joins on the last.
  EXPECT_EQ(Play(m_Pads[1].Get(), "Start", {1.0f, 0.0f, 1.0f, 0.0f}, &uJoiner), 3);
  EXPECT_EQ(uJoiner, 1u);
  EXPECT_TRUE(UserMan::IsPeepActive(1));
  EXPECT_GE(UserMan::MapUserToGui(1), 0);
  EXPECT_EQ(UserMan::GetPrimaryPeep(), 1u);
  EXPECT_FALSE(UserMan::HasDiscoveryBinder());
  EXPECT_EQ(UserMan::GetPeep(1)->m_PictureName, "RoroVova1");
  // The rest are freed by the cancel; the joiner stays.
  UserMan::CancelDiscovery();
  EXPECT_EQ(UserMan::GetPeep(0)->m_Flags, 0u);
  EXPECT_EQ(UserMan::GetPeep(0)->m_PadIndex, -1);
  EXPECT_EQ(UserMan::GetPeep(0)->m_LoginCode, 0xFFFFFFFFull);
  EXPECT_TRUE(UserMan::IsPeepActive(1));
}

// The candidate given a pad (kInvalidPeep none).
PeepIndex CandidateOfPad(int32_t iPad) {
  for (PeepIndex p = 0; p < UserMan::kMaxPeeps; ++p)
    if (!UserMan::IsPeepActive(p) && UserMan::GetPeep(p)->m_Flags != 0 && UserMan::GetPeepPadIndex(p) == iPad)
      return p;
  return UserMan::kInvalidPeep;
}

// The pad discovery screen's controller discovery (mode 0) while the
// keyboard's person is seated: the free records become candidates on pads
// of their own; that person's keys and mouse button (with which the
// screen's own button is pressed) join nobody; a pad's start press and
// release joins its record without making it the primary peep, and
// stopping frees the other candidates. Asking again while it runs changes
// nothing.
TEST_F(UserManDiscoveryTest, ThePadScreensDiscoveryJoinsAPadByItsStartAndStoppingFreesTheRest) {
  InputSystem::AddSource(m_Registry.pMouse.Get());
  const PeepIndex uKeys = UserMan::AddPeep();
  ASSERT_NE(uKeys, UserMan::kInvalidPeep);
  ASSERT_EQ(UserMan::UpdatePadDiscovery(0), 0);
  EXPECT_TRUE(UserMan::IsPadDiscoveryActive());
  for (const float f : {0.0f, 1.0f, 0.0f, 0.0f}) {
    Press(m_Registry.pKeyboard.Get(), "Return", f);
    Press(m_Registry.pKeyboard.Get(), "A", f);
    Press(m_Registry.pMouse.Get(), "MouseLeft", f);
    EXPECT_EQ(UserMan::GetDiscoveredPeep(0), UserMan::kInvalidPeep);
  }
  const PeepIndex uCandidate = CandidateOfPad(2);
  ASSERT_NE(uCandidate, UserMan::kInvalidPeep);
  EXPECT_EQ(UserMan::GetPeep(uCandidate)->m_Flags & 0x5u, 0x5u);  // a candidate with a start action
  EXPECT_EQ(UserMan::UpdatePadDiscovery(0), 0);
  EXPECT_EQ(UserMan::GetPeepPadIndex(uCandidate), 2);
  const PeepIndex uJoiner = JoinByStart(m_Pads[2].Get());
  ASSERT_EQ(uJoiner, uCandidate);
  EXPECT_TRUE(UserMan::IsPeepActive(uJoiner));
  EXPECT_EQ(UserMan::GetPeepPadIndex(uJoiner), 2);
  EXPECT_NE(UserMan::GetPeep(uJoiner)->m_Flags & UserMan::kFlag_PadSeated, 0u);
  EXPECT_EQ(UserMan::GetPrimaryPeep(), UserMan::kInvalidPeep);
  UserMan::StopPadDiscovery();
  EXPECT_FALSE(UserMan::IsPadDiscoveryActive());
  for (PeepIndex p = 0; p < UserMan::kMaxPeeps; ++p) {
    if (p == uKeys || p == uJoiner) continue;
    EXPECT_EQ(UserMan::GetPeep(p)->m_Flags, 0u) << p;
  }
  EXPECT_TRUE(UserMan::IsPeepActive(uKeys));
  EXPECT_TRUE(UserMan::IsPeepActive(uJoiner));
  EXPECT_EQ(UserMan::GetDiscoveredPeep(0), UserMan::kInvalidPeep);
}

// On the start screens (mode 1), whoever holds the keyboard, and on the pad
// discovery screen while nobody's peep does (a pad's person took the start
// screen), a key pressed and let go claims a seat through the keyboard, on
// the record of pad 2; the mouse alone, unpressed, claims nothing (the join
// step's own poll takes its mere presence as a confirm press). The start
// screens' mode makes the joiner the primary peep, the pad screen's does
// not.
TEST_F(UserManDiscoveryTest, AKeyPressedAndLetGoClaimsASeatOnTheStartScreenAndWhileTheKeyboardIsNobodys) {
  InputSystem::AddSource(m_Registry.pMouse.Get());
  // The claim leaves the front end listening to everybody (the join step's
  // own poll would hand it to the primary joiner alone).
  static int s_iActiveUserSets = 0;
  UserMan::FrontEndHooks hooks;
  hooks.pfnSetActiveUser = [](int32_t) { ++s_iActiveUserSets; };
  UserMan::SetFrontEndHooks(hooks);
  struct Case {
    int32_t iMode;
    bool bKeyboardHeld;  // by a person's peep of an earlier claim
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{1, true}}) {
    const int32_t iMode = c.iMode;
    SCOPED_TRACE(testing::Message() << "mode " << iMode << (c.bKeyboardHeld ? ", the keyboard held" : ""));
    UserMan::Clear();
    if (c.bKeyboardHeld) {
      ASSERT_NE(UserMan::AddPeep(), UserMan::kInvalidPeep);
    }
    ASSERT_EQ(UserMan::UpdatePadDiscovery(iMode), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(UserMan::GetDiscoveredPeep(iMode), UserMan::kInvalidPeep);
    Press(m_Registry.pKeyboard.Get(), "Return", 1.0f);
    EXPECT_EQ(UserMan::GetDiscoveredPeep(iMode), UserMan::kInvalidPeep);
    Press(m_Registry.pKeyboard.Get(), "Return", 0.0f);
    const PeepIndex uJoiner = UserMan::GetDiscoveredPeep(iMode);
    ASSERT_NE(uJoiner, UserMan::kInvalidPeep);
    EXPECT_EQ(UserMan::GetPeepPadIndex(uJoiner), 2);
    EXPECT_EQ(UserMan::GetPeep(uJoiner)->m_Flags & UserMan::kFlag_PadSeated, 0u);
    EXPECT_EQ(UserMan::GetPrimaryPeep(), iMode == 1 ? uJoiner : UserMan::kInvalidPeep);
    UserMan::StopPadDiscovery();
  }
  EXPECT_EQ(s_iActiveUserSets, 0);
  UserMan::Clear();
  ASSERT_EQ(UserMan::StartDiscovery(true), S_OK);
  Press(m_Registry.pKeyboard.Get(), "Return", 1.0f);
  UserMan::DiscoverUser(true);
  Press(m_Registry.pKeyboard.Get(), "Return", 0.0f);
  EXPECT_NE(UserMan::DiscoverUser(true), UserMan::kInvalidPeep);
  EXPECT_EQ(s_iActiveUserSets, 1);
  UserMan::SetFrontEndHooks(UserMan::FrontEndHooks());
}

// Set-up that finds no "start" leaves nothing behind, so that the start
// screens' next ask (once a pad or pointer is there) sets it up.
TEST_F(UserManDiscoveryTest, AFailedSetUpLeavesNoCandidateAndTheNextAskSetsItUp) {
  InputSystem::RemoveSource(m_Registry.pPointer.Get());
  for (const QebPtr<InputSource>& p : m_Pointers) InputSystem::RemoveSource(p.Get());
  EXPECT_NE(UserMan::UpdatePadDiscovery(1), 0);
  EXPECT_FALSE(UserMan::IsPadDiscoveryActive());
  for (PeepIndex p = 0; p < UserMan::kMaxPeeps; ++p) EXPECT_EQ(UserMan::GetPeep(p)->m_Flags, 0u) << p;
  InputSystem::AddSource(m_Registry.pPointer.Get());
  EXPECT_EQ(UserMan::UpdatePadDiscovery(1), 0);
  EXPECT_TRUE(UserMan::IsPadDiscoveryActive());
}

// The start screen's claim, then a sign-in that fails: the screen sets its
// discovery up again (the controllers' connections reset first), and the
// same person's second claim, by the same pad's start or the keyboard, takes
// the first claim's record again; no other record is left in use.
TEST_F(UserManDiscoveryTest, AfterAFailedSignInTheSamePersonsSecondClaimTakesTheFirstClaimsRecordAgain) {
  InputSystem::AddSource(m_Registry.pMouse.Get());
  struct Case {
    const char* pszWho;
    InputSource* pSource;
    const char* pszAction;
  };
  for (const Case c : {Case{"pad 1's start", m_Pads[1].Get(), "Start"},
                       Case{"the keyboard's Return", m_Registry.pKeyboard.Get(), "Return"}}) {
    SCOPED_TRACE(c.pszWho);
    UserMan::Clear();
    // The start screen's state 0, then its start press.
    const auto claim = [&c] {
      UserMan::ResetControllerConnections();
      UserMan::RebuildInputActions();
      EXPECT_EQ(UserMan::UpdatePadDiscovery(1), 0);
      PeepIndex uJoiner = UserMan::kInvalidPeep;
      for (const float f : {1.0f, 0.0f}) {
        Press(c.pSource, c.pszAction, f);
        uJoiner = UserMan::GetDiscoveredPeep(1);
      }
      if (uJoiner != UserMan::kInvalidPeep) UserMan::StopPadDiscovery();
      return uJoiner;
    };
    const PeepIndex uFirst = claim();
    ASSERT_NE(uFirst, UserMan::kInvalidPeep);
    const int32_t iPad = UserMan::GetPeepPadIndex(uFirst);
    const PeepIndex uSecond = claim();
    EXPECT_EQ(uSecond, uFirst);
    EXPECT_EQ(UserMan::GetPeepPadIndex(uSecond), iPad);
    EXPECT_EQ(UserMan::GetPrimaryPeep(), uSecond);
    for (PeepIndex p = 0; p < UserMan::kMaxPeeps; ++p) {
      if (p == uSecond) continue;
      EXPECT_EQ(UserMan::GetPeep(p)->m_Flags, 0u) << p;
    }
  }
  UserMan::Clear();
}

// What one channel of the peep's active binder reads now.
float Channel(PeepIndex uPeep, const char* pszChannel) {
  float f = -1.0f;
  EXPECT_EQ(UserMan::GetPeepBinder(uPeep)->GetChannelValueByName(pszChannel, &f), 0) << pszChannel;
  return f;
}

// Two people at one computer: the one who joins by a pad's start plays that
// pad alone, and the keyboard's person no longer plays that pad, also after
// either's bindings are loaded again (as every turn does). Pad 0 is the pad
// the keyboard's peep is bound to by default, so both read it until then.
TEST_F(UserManDiscoveryTest, APadSeatedPeepReadsItsPadAloneAndTheKeyboardsPeepLetsThatPadGo) {
  InputSystem::AddSource(m_Registry.pMouse.Get());
  const PeepIndex uKeys = UserMan::AddPeep();
  ASSERT_NE(uKeys, UserMan::kInvalidPeep);
  Press(m_Pads[0].Get(), "DpadLeft", 1.0f);
  EXPECT_EQ(Channel(uKeys, "ZarnLeft"), 1.0f);  // alone, it plays pad 0 too
  Press(m_Pads[0].Get(), "DpadLeft", 0.0f);
  ASSERT_EQ(UserMan::UpdatePadDiscovery(0), 0);
  const PeepIndex uPad = JoinByStart(m_Pads[0].Get());
  ASSERT_NE(uPad, UserMan::kInvalidPeep);
  ASSERT_EQ(UserMan::GetPeepPadIndex(uPad), 0);
  UserMan::StopPadDiscovery();
  for (int iReload = 0; iReload < 2; ++iReload) {
    SCOPED_TRACE(iReload ? "after both binders were reset" : "at the join");
    struct Case {
      InputSource* pSource;
      const char* pszAction;
      const char* pszChannel;
      float fKeys, fPad;
    };
    const Case cases[] = {
        {m_Registry.pKeyboard.Get(), "Left", "ZarnLeft", 1.0f, 0.0f},
        {m_Registry.pKeyboard.Get(), "Space", "ZarnFireWeapon", 1.0f, 0.0f},
        {m_Registry.pMouse.Get(), "MouseLeft", "TargetSelect", 1.0f, 0.0f},
        {m_Pads[0].Get(), "DpadLeft", "ZarnLeft", 0.0f, 1.0f},
        {m_Pads[0].Get(), "A", "ZarnFireWeapon", 0.0f, 1.0f},
        {m_Pads[0].Get(), "LeftX", "ZarnRight", 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
      Press(c.pSource, c.pszAction, 1.0f);
      EXPECT_EQ(Channel(uKeys, c.pszChannel), c.fKeys) << c.pszAction;
      EXPECT_EQ(Channel(uPad, c.pszChannel), c.fPad) << c.pszAction;
      Press(c.pSource, c.pszAction, 0.0f);
    }
    UserMan::ResetPeepBinder(uKeys);
    UserMan::ResetPeepBinder(uPad);
  }
}

// One person who joined by a pad, with nobody at the keyboard, keeps the
// keyboard as well.
TEST_F(UserManDiscoveryTest, ALonePadSeatedPeepStillReadsTheKeyboard) {
  ASSERT_EQ(UserMan::UpdatePadDiscovery(0), 0);
  const PeepIndex uPad = JoinByStart(m_Pads[1].Get());
  ASSERT_EQ(uPad, 1u);
  UserMan::StopPadDiscovery();
  UserMan::ResetPeepBinder(uPad);
  for (InputSource* pSource : {m_Registry.pKeyboard.Get(), m_Pads[1].Get()}) {
    Press(pSource, pSource == m_Pads[1].Get() ? "DpadLeft" : "Left", 1.0f);
    EXPECT_EQ(Channel(uPad, "ZarnLeft"), 1.0f) << pSource->GetName();
    Press(pSource, pSource == m_Pads[1].Get() ? "DpadLeft" : "Left", 0.0f);
  }
}

TEST_F(UserManDiscoveryTest, AKeyHeldAtTheStartMustBeLetGoAndAKeyJoinTakesTheRecordOfPadTwo) {
  Press(m_Registry.pKeyboard.Get(), "Space", 1.0f);
  ASSERT_EQ(UserMan::StartDiscovery(false), S_OK);
  uint32_t uSpace = 0;
  ASSERT_TRUE(SUCCEEDED(m_Registry.pKeyboard->FindActionByName("Space", &uSpace)));
  EXPECT_EQ(UserMan::GetDiscoveryKeySlot(0), static_cast<int32_t>(uSpace));
  PeepIndex uJoiner = UserMan::kInvalidPeep;
  EXPECT_EQ(Play(m_Registry.pKeyboard.Get(), "Space", {1.0f, 1.0f}, &uJoiner), -1);
  EXPECT_EQ(Play(m_Registry.pKeyboard.Get(), "Space", {0.0f}, &uJoiner), -1);  // let go: nothing yet
  EXPECT_EQ(UserMan::GetDiscoveryKeySlot(0), -1);
  // A key pressed and let go joins, through the keyboard: the record of
  // pad 2 takes it, whoever saw it first.
  EXPECT_EQ(Play(m_Registry.pKeyboard.Get(), "X", {1.0f, 0.0f}, &uJoiner), 1);
  EXPECT_EQ(uJoiner, 2u);
  EXPECT_EQ(UserMan::GetPeepPadIndex(uJoiner), 2);
  EXPECT_FALSE(UserMan::IsPeepActive(0));
}

TEST_F(UserManDiscoveryTest, AMouseAndKeyboardCandidateIsConfirmedOnItsSecondPoll) {
  InputSystem::AddSource(m_Registry.pMouse.Get());
  ASSERT_EQ(UserMan::StartDiscovery(false), S_OK);
  PeepIndex uJoiner = UserMan::DiscoverUser(false);
  // The first poll sees the mouse (the confirm mark); the keyboard's "A"
  // at 0 joins at the latest on the next.
  if (uJoiner == UserMan::kInvalidPeep) {
    EXPECT_NE(UserMan::GetPeep(0)->m_Flags & 0x80u, 0u);
    uJoiner = UserMan::DiscoverUser(false);
  }
  EXPECT_EQ(uJoiner, 2u);  // the keyboard path
}

// A join clears the GUI's user-name layer and hides it.
TEST_F(UserManDiscoveryTest, AJoinClearsAndHidesTheGuisUserNameLayer) {
  Gui::Init(Gui::InitParams());
  Gui::TextItem userName = Gui::GetUserNameRoot();
  ASSERT_TRUE(userName.Get() != nullptr);
  userName.SetText(Gui::Text("Somebody"));
  userName.SetFlags(0x1, 0);
  ASSERT_EQ(UserMan::UpdatePadDiscovery(0), 0);
  EXPECT_EQ(JoinByStart(m_Pads[1].Get()), 1u);
  EXPECT_EQ(userName->GetFlags() & 0x1u, 0u);
  EXPECT_STREQ(userName.GetText().c_str(), "");
  UserMan::StopPadDiscovery();
  userName = Gui::TextItem();
  UserMan::Clear();
  Gui::Shutdown();
  Gui::FoundationShutdown();
}

TEST_F(UserManDiscoveryTest, AnInvitedPadJoinsWithoutInput) {
  UserMan::PadBinding entry;
  entry.uGamerCode = 0x77;
  entry.nPadIndex = 1;
  entry.bInvitePending = true;
  UserMan::GetInstance();
  const_cast<std::vector<UserMan::PadBinding>&>(UserMan::GetPadBindings()).push_back(entry);
  ASSERT_EQ(UserMan::StartDiscovery(false), S_OK);
  EXPECT_EQ(UserMan::DiscoverUser(false), 1u);
  // The map's gamer is not among the portal's gamers: the peep keeps no
  // profile and shows the PC picture.
  EXPECT_EQ(UserMan::GetPeep(1)->m_PictureName, "RoroVovaPC");
}

TEST_F(UserManDiscoveryTest, WithoutAStartActionDiscoveryFailsAndBuildsNoBinder) {
  // No pointer sources: the candidates get no bindings, so none reads a
  // device with "start".
  InputSystem::RemoveSource(m_Registry.pPointer.Get());
  for (const QebPtr<InputSource>& p : m_Pointers) InputSystem::RemoveSource(p.Get());
  EXPECT_EQ(UserMan::StartDiscovery(false), E_FAIL);
  EXPECT_FALSE(UserMan::HasDiscoveryBinder());
  EXPECT_EQ(UserMan::DiscoverUser(false), UserMan::kInvalidPeep);
}

TEST_F(UserManDiscoveryTest, PadNumbersSkipMissingDisconnectedAndHeldPads) {
  m_Pads[0]->SetState(InputSource::kState_NotConnected);
  EXPECT_EQ(UserMan::AllocatePadIndex(), 1);
  EXPECT_EQ(UserMan::CountConnectedPads(), 2u);
  EXPECT_TRUE(UserMan::IsAnyPadConnected());
  const PeepIndex p = UserMan::AddPeep();
  ASSERT_NE(p, UserMan::kInvalidPeep);
  UserMan::SetPeep(p, true, Sibling());
  UserMan::Peep* pHolder = const_cast<UserMan::Peep*>(UserMan::GetPeep(p));
  pHolder->m_PadIndex = 1;
  // The keyboard's person sitting on pad 1 lets a candidate have it; a
  // person seated by that pad's start holds it.
  EXPECT_EQ(UserMan::AllocatePadIndex(), 1);
  pHolder->m_Flags |= UserMan::kFlag_PadSeated;
  EXPECT_EQ(UserMan::AllocatePadIndex(), 2);
  m_Pads[2]->SetState(InputSource::kState_NotConnected);
  // No connected pad is free: the first number no record holds (pad 3
  // does not exist, but no record holds it).
  const int32_t n = UserMan::AllocatePadIndex();
  EXPECT_NE(n, 1);
  EXPECT_GE(n, 0);
  EXPECT_LT(n, 10);
  for (const QebPtr<InputSource>& pPad : m_Pads) pPad->SetState(InputSource::kState_NotConnected);
  EXPECT_FALSE(UserMan::IsAnyPadConnected());
  UserMan::RemovePeep(p);
}

TEST_F(UserManDiscoveryTest, TheSameCandidatesJoinTheSamePadsOnEveryRun) {
  std::vector<int32_t> runs[2];
  for (std::vector<int32_t>& run : runs) {
    UserMan::Clear();
    ASSERT_EQ(UserMan::StartDiscovery(false), S_OK);
    for (PeepIndex p = 0; p < UserMan::kMaxPeeps; ++p) run.push_back(UserMan::GetPeepPadIndex(p));
    UserMan::CancelDiscovery();
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(runs[0][0], 0);
}

// The platform's pad map, fed as the platform feeds it.
class UserManPadMapTest : public UserManDiscoveryTest {
 protected:
  void SetUp() override {
    UserManDiscoveryTest::SetUp();
    QebScript::Datum::InitSystem();
    m_pStack = new QebPlatformTest::OfflineStack("store_user_id = 0x1234;\n");
    UserMan::Clear();
    s_pMatron = &m_pStack->m_Matron;
    UserMan::PlatformHooks hooks;
    hooks.pfnGetMatron = [] { return s_pMatron; };
    UserMan::SetPlatformHooks(hooks);
    UserMan::FrontEndHooks frontEnd;
    frontEnd.pfnGetActiveUser = [] { return s_iFrontEndUser; };
    UserMan::SetFrontEndHooks(frontEnd);
    // The portal's own entry for its signed-in gamer is taken and dropped.
    ASSERT_TRUE(m_pStack->Open(false));
    UserMan::ProcessPadBindings(m_pStack->m_Matron);
    UserMan::ClearPadBindings();
  }
  void TearDown() override {
    UserMan::SetPlatformHooks(UserMan::PlatformHooks());
    UserMan::SetFrontEndHooks(UserMan::FrontEndHooks());
    UserMan::Clear();
    s_pMatron = nullptr;
    delete m_pStack;
    UserManDiscoveryTest::TearDown();
  }
  void Binding(const char* pszOperation, uint64_t uGamer, uint32_t uPad, uint32_t uSibling) {
    QebPlatform::Docket docket = m_pStack->m_Matron.CreateDocket("PadBinding");
    docket.SetUint64("GamerCode", uGamer);
    docket.SetString("Operation", pszOperation);
    docket.SetUint32("PadIndex", uPad);
    docket.SetUint32("ArgUint", uSibling);
    QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page = docket.GetImpl();
    docket = QebPlatform::Docket();
    m_pStack->m_Matron.GetImpl()->GetSwitch()->PostMain(page);
    m_pStack->m_Matron.Update();
    UserMan::ProcessPadBindings(m_pStack->m_Matron);
  }
  static Sibling Sib(uint64_t uGamer, int32_t iIndex) {
    return Sibling(QebPlatform::Gamer::CreateLocal(uGamer), iIndex);
  }
  // Whether every binding node of the peep's binder that reads a pad reads
  // that one.
  static bool ReadsPad(PeepIndex uPeep, const char* pszPad) {
    std::vector<InputSource*> sources;
    UserMan::GetPeepBinder(uPeep)->CollectSources(sources);
    bool bFound = false;
    for (const InputSource* p : sources) {
      if (std::string(p->GetName()).rfind("GamePad", 0) != 0) continue;
      if (std::string(p->GetName()) != pszPad) return false;
      bFound = true;
    }
    return bFound;
  }

  QebPlatformTest::OfflineStack* m_pStack = nullptr;
  static inline QebPlatform::Matron* s_pMatron = nullptr;
  static inline int32_t s_iFrontEndUser = -1;
};

// A peep's controller events go to the platform under its profile; a
// refresh (as leaving a session ends) sends the last event of each peep whose
// controller is connected again, and nothing for one that is not.
TEST_F(UserManPadMapTest, ARefreshSendsTheLastEventOfEachConnectedControllerAgain) {
  static std::vector<std::string> s_Sent;
  s_Sent.clear();
  UserMan::PlatformHooks hooks;
  hooks.pfnGetMatron = [] { return s_pMatron; };
  hooks.pfnSendToPortal = [](QebPlatform::Docket& docket) {
    s_Sent.push_back(InputTestSupport::ControllerConnectionText(docket));
  };
  UserMan::SetPlatformHooks(hooks);
  const PeepIndex uPeep = UserMan::AddPadPeepForSibling(Sib(0x31, 0));
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  InputSource* pPad = InputTestSupport::PadOfPeep(uPeep);
  ASSERT_NE(pPad, nullptr);
  UserMan::RefreshControllerConnections();
  EXPECT_TRUE(s_Sent.empty());  // no event yet: not connected
  pPad->ReportConnected(true);
  pPad->RecordConnectionEvent(3);
  UserMan::Update(1.0f / 60.0f);
  ASSERT_EQ(s_Sent, std::vector<std::string>{"49 connected reassigned 3"});
  UserMan::RefreshControllerConnections();
  EXPECT_EQ(s_Sent, (std::vector<std::string>{"49 connected reassigned 3", "49 connected reassigned 3"}));
  s_Sent.clear();
  pPad->ReportConnected(false);
  UserMan::Update(1.0f / 60.0f);
  EXPECT_EQ(s_Sent, std::vector<std::string>{"49 -1"});
  UserMan::RefreshControllerConnections();
  EXPECT_EQ(s_Sent.size(), 1u);
}

TEST_F(UserManPadMapTest, RemoveTakesTheGamersOtherPeepsWithTheirGuestsAndTheFirstEntry) {
  const PeepIndex uPrimary = UserMan::AddPeepForSibling(Sib(0x10, 0));
  UserMan::SetPrimaryPeep(uPrimary);
  const PeepIndex uSecond = UserMan::AddPeepForSibling(Sib(0x20, 0));
  const PeepIndex uGuest = UserMan::AddGuestPeep(Sib(0x20, 0));
  ASSERT_NE(uGuest, UserMan::kInvalidPeep);
  Binding("Insert", 0x20, 1, 0);
  Binding("Insert", 0x20, 2, 0);
  ASSERT_EQ(UserMan::GetPadBindings().size(), 2u);
  s_iFrontEndUser = UserMan::MapUserToGui(uSecond);
  Binding("Remove", 0x20, 0, 0);
  EXPECT_FALSE(UserMan::IsPeepActive(uSecond));
  EXPECT_FALSE(UserMan::IsPeepActive(uGuest));
  EXPECT_TRUE(UserMan::IsPeepActive(uPrimary));
  ASSERT_EQ(UserMan::GetPadBindings().size(), 1u);
  EXPECT_EQ(UserMan::GetPadBindings()[0].nPadIndex, 2);  // the first entry went
  // The primary peep's gamer is never removed by it.
  Binding("Insert", 0x10, 0, 0);
  Binding("Remove", 0x10, 0, 0);
  EXPECT_TRUE(UserMan::IsPeepActive(uPrimary));
}

TEST_F(UserManPadMapTest, UpdateMovesAPeepAndItsGuestsToTheNewPadAndKeepsThePicture) {
  const PeepIndex uHost = UserMan::AddPadPeepForSibling(Sib(0x30, 0));
  const PeepIndex uGuest = UserMan::AddGuestPeep(Sib(0x30, 0));
  ASSERT_NE(uGuest, UserMan::kInvalidPeep);
  UserMan::CopyBindingsToGuest(uHost, uGuest);
  const std::string picture = UserMan::GetPeep(uHost)->m_PictureName;
  ASSERT_TRUE(ReadsPad(uHost, "GamePad0"));  // its bindings were made on pad 0
  Binding("Insert", 0x30, 0xFFFFFFFFu, 0);
  Binding("Update", 0x30, 1, 0);
  EXPECT_EQ(UserMan::GetPeepPadIndex(uHost), 1);
  EXPECT_EQ(UserMan::GetPeepLoginCode(uHost), 1u);
  EXPECT_TRUE(ReadsPad(uHost, "GamePad1"));
  EXPECT_EQ(UserMan::GetPeepPadIndex(uGuest), 1);
  EXPECT_EQ(UserMan::GetPeep(uHost)->m_PictureName, picture);
  // A pad that does not exist moves nothing; an unknown operation is
  // reported and the reconciliation still runs.
  QebAssertCapture asserts;
  Binding("Update", 0x30, 7, 0);
  EXPECT_EQ(UserMan::GetPeepPadIndex(uHost), 1);
  Binding("Swap", 0x30, 0, 0);
  EXPECT_TRUE(asserts.HasExpression("false"));
  Binding("Update", 0x30, 0, 0);
  EXPECT_TRUE(ReadsPad(uHost, "GamePad0"));
  // Pad numbers far out of range are only compared, never indexed.
  Binding("Update", 0x30, 0x7FFFFFF0u, 0);
  Binding("Insert", 0x31, 0x80000000u, 0);
  UserMan::Update();
  EXPECT_EQ(UserMan::GetPeepPadIndex(uHost), 0);
}

// A peep added for a gamer the map already has on a pad reads that pad from
// its first tick: the add reconciles with the map itself. The pad peep's
// picture follows its pad, a profile's peep keeps the PC picture, and a
// guest takes its host's pad.
TEST_F(UserManPadMapTest, AnAddedPeepTakesThePadTheMapNamesAtOnce) {
  Binding("Insert", 0x40, 1, 0);
  Binding("Insert", 0x41, 0, 0);
  const PeepIndex uPad = UserMan::AddPadPeepForSibling(Sib(0x40, 0));
  ASSERT_NE(uPad, UserMan::kInvalidPeep);
  EXPECT_EQ(UserMan::GetPeepPadIndex(uPad), 1);
  EXPECT_EQ(UserMan::GetPeepLoginCode(uPad), 1u);
  EXPECT_TRUE(ReadsPad(uPad, "GamePad1"));
  EXPECT_EQ(UserMan::GetPeep(uPad)->m_PictureName, "RoroVova1");
  const PeepIndex uGuest = UserMan::AddGuestPeep(Sib(0x40, 0));
  ASSERT_NE(uGuest, UserMan::kInvalidPeep);
  EXPECT_EQ(UserMan::GetPeepPadIndex(uGuest), 1);
  EXPECT_EQ(UserMan::GetPeep(uGuest)->m_PictureName, "RoroVovaPC");
  const PeepIndex uProfile = UserMan::AddPeepForSibling(Sib(0x41, 0));
  ASSERT_NE(uProfile, UserMan::kInvalidPeep);
  EXPECT_EQ(UserMan::GetPeepPadIndex(uProfile), 0);
  EXPECT_TRUE(ReadsPad(uProfile, "GamePad0"));
  EXPECT_EQ(UserMan::GetPeep(uProfile)->m_PictureName, "RoroVovaPC");
}

TEST_F(UserManPadMapTest, ConfabRivalsGoToTheirGamersPeepsAndRemoteRivalsGetTheirOwn) {
  QebAssertCapture asserts;
  const PeepIndex uLocal = UserMan::AddPeepForSibling(Sib(0x40, 0));
  const QebPlatform::Gamer local = QebPlatform::Gamer::CreateLocal(0x40);
  const std::vector<QebPlatform::Rival> rivals = {
      QebPlatform::Rival(9, 0x40, true, local, XtsString("Me")),
      QebPlatform::Rival(9, 0x41, true, QebPlatform::Gamer::CreateLocal(0x41), XtsString("NoPeep")),
      QebPlatform::Rival(9, 0x50, false, QebPlatform::Gamer(), XtsString("Remote")),
  };
  UserMan::SyncLocalRivals(rivals);
  EXPECT_EQ(UserMan::GetPeepRivalCode(uLocal), 0x40u);
  EXPECT_TRUE(asserts.HasExpression("uPeepIndex != kMaxPeeps"));
  EXPECT_EQ(UserMan::GetPeepForRival(0x50), UserMan::kInvalidPeep);
  UserMan::SyncConfabRivals(rivals);
  const PeepIndex uRemote = UserMan::GetPeepForRival(0x50);
  ASSERT_NE(uRemote, UserMan::kInvalidPeep);
  EXPECT_EQ(UserMan::GetPeep(uRemote)->m_PictureName, "RoroVovaPC");
  UserMan::SyncConfabRivals(rivals);  // once only
  uint32_t uActive = 0;
  PeepIndex aPeeps[UserMan::kMaxPeeps];
  UserMan::GetActivePeeps(aPeeps, &uActive);
  EXPECT_EQ(uActive, 2u);
  UserMan::EndConfabPeeps(QebPlatform::Confab());
  EXPECT_FALSE(UserMan::IsPeepActive(uRemote));
  EXPECT_TRUE(UserMan::IsPeepActive(uLocal));
  EXPECT_EQ(UserMan::GetPeepRivalCode(uLocal), 0u);
  // RemoveRemotePeeps keeps the local rivals.
  UserMan::SyncConfabRivals(rivals);
  UserMan::RemoveRemotePeeps(QebPlatform::Confab());
  EXPECT_EQ(UserMan::GetPeepForRival(0x50), UserMan::kInvalidPeep);
  EXPECT_EQ(UserMan::GetPeepRivalCode(uLocal), 0x40u);
}

}  // namespace

/*
 * Runs a PadInteractionMan as a child task and checks what reaches the rumble output, the player's
 * vibration option, the match snapshot and the handle looked up for a team. Adding the manager to
 * the root task initialises it, so the fixture's tests get theirs from Make. Rumble time passes
 * only through LogicUpdate calls, and effects are read back from the QebRumbleOutput singleton.
 * That output, NUI_Cache, MatchSpec and UserMan are shared by the whole process, so the tests
 * reset what they touch. The team lookup is static and is tested without a manager.
 */
#include "game/frontend/PadInteractionMan.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/app/InGameTime.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/tasktree/BaseManager.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xinput/QebRumbleOutput.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

class PadInteractionManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class manager outlives the fixture, so from the second test on the class is already
    // registered and must not be added again.
    if (Qebmo::GetInstance()->FindClass(CLSID_PadInteractionMan) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&PadInteractionMan::c_class);
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    m_pRoot = new BaseManager;
    m_pTaskMan->SetRoot(m_pRoot.Get());
  }
  void TearDown() override {
    // The root is detached from the task manager before either reference is dropped. The hooks are
    // cleared because a manager installs its pad hook in InGameTime, and MatchSpec is closed for
    // the test that opens one.
    m_pTaskMan->RemoveRoot();
    m_pRoot = nullptr;
    m_pTaskMan = nullptr;
    InGameTime::SetHooks(InGameTime::Hooks());
    MatchSpec::Kill();
  }
  QebPtr<PadInteractionMan> Make() {
    IXUnknown* pObject = QebCreateObject(CLSID_PadInteractionMan);
    // Both static_casts are unchecked. The object comes back as a plain IXUnknown pointer, and
    // going through IXSerializable picks the base from which the address of the full object is
    // worked out.
    QebPtr<PadInteractionMan> pPad(static_cast<PadInteractionMan*>(static_cast<IXSerializable*>(pObject)));
    m_pRoot->AddChild(pPad.Get());  // initialises it
    return pPad;
  }
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<TaskObject> m_pRoot;
};

TEST_F(PadInteractionManTest, RumblesGoToTheRumbleOutputAndTheCameraSetsTheViewScale) {
  QebRumbleOutput& out = QebRumbleOutput::Instance();
  out.Reset();
  QebPtr<PadInteractionMan> pPad = Make();
  ASSERT_EQ(PadInteractionMan::GetInstance(), pPad.Get());
  EXPECT_TRUE(pPad->IsInitialised());
  EXPECT_EQ(pPad->GetViewScale(), 1.0f);
  // A timed rumble (strengths past 255 count as 255) runs for its time in
  // ticks of the manager; one without a time for a tick.
  const int32_t iTimed = pPad->RequestRumble(10.0f, 20.0f, 300, 40, 0.1f, 0.0f, 0.0f, -1);
  ASSERT_GE(iTimed, 0);
  EXPECT_EQ(out.GetMix(), (QebRumbleOutput::Mix{255, 40}));
  // With both strengths at 0 there is nothing to play, so no handle is given in spite of the one
  // second asked for.
  EXPECT_EQ(pPad->RequestRumble(0.0f, 0.0f, 0, 0, 1.0f, 0.0f, 0.0f, -1), PadInteractionMan::kNoEffect);
  ASSERT_GE(pPad->RequestRumble(0.0f, 0.0f, 1, 1, 0.0f, 0.0f, 0.0f, -1), 0);
  EXPECT_EQ(out.GetRunningCount(), 2u);
  // One update ends the rumble without a time and leaves the timed one running. Six more make
  // seven in all, enough for 0.1 s, which is six ticks of 1/60 s. The argument is 0, so it is the
  // updates that count.
  pPad->LogicUpdate(0.0f);
  EXPECT_EQ(out.GetRunningCount(), 1u);
  for (int i = 0; i < 6; ++i) pPad->LogicUpdate(0.0f);
  EXPECT_EQ(out.GetRunningCount(), 0u);
  // A held rumble follows its position until it is stopped.
  const int32_t iHeld = pPad->StartPersistentRumble(0.0f, 0.0f, 30, 60, 100.0f, 200.0f, 2);
  ASSERT_GE(iHeld, 0);
  // Two seconds' worth of ticks do not end a held rumble; its handle still works afterwards.
  for (int i = 0; i < 120; ++i) pPad->LogicUpdate(0.0f);
  EXPECT_TRUE(pPad->UpdatePersistentRumble(iHeld, 150.0f, 0.0f));
  // Full strength holds up to distance 100 and fades to nothing at 200. At 150 the factor is (200
  // - 150) / (200 - 100) = 0.5, which turns 30 and 60 into 15 and 30.
  EXPECT_EQ(out.GetMix(), (QebRumbleOutput::Mix{15, 30}));
  pPad->StopPersistentRumble(iHeld);
  // A stopped handle is no longer known, and the update reports that by returning false.
  EXPECT_FALSE(pPad->UpdatePersistentRumble(iHeld, 0.0f, 0.0f));
  // The player's switch.
  pPad->SetRumbleEnabled(false);
  EXPECT_EQ(pPad->StartPersistentRumble(0.0f, 0.0f, 30, 60, 0.0f, 0.0f, 0), PadInteractionMan::kNoEffect);
  pPad->SetRumbleEnabled(true);
  ASSERT_GE(pPad->StartPersistentRumble(0.0f, 0.0f, 30, 60, 0.0f, 0.0f, 0), 0);
  pPad->StopAllEffects();
  EXPECT_EQ(out.GetRunningCount(), 0u);
  out.Reset();
  pPad->SetViewScale(2.0f, 4.0f);
  // The scale is the first argument divided by the second: 2 / 4 = 0.5.
  EXPECT_EQ(pPad->GetViewScale(), 0.5f);
  // The clock's pad hook is installed and reaches the manager.
  ASSERT_NE(InGameTime::GetHooks().pfnSetPadPaused, nullptr);
  InGameTime::Pause();
  InGameTime::Unpause();

  QebAssertCapture capture;
  QebPtr<PadInteractionMan> pSecond(new PadInteractionMan);
  EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
  // The rejected second manager must leave the instance pointer to the first when it goes.
  pSecond = nullptr;
  EXPECT_EQ(PadInteractionMan::GetInstance(), pPad.Get());
}

TEST_F(PadInteractionManTest, ThePlayersVibrationOptionHoldsFromTheManagersStartAndWheneverItIsApplied) {
  QebRumbleOutput& out = QebRumbleOutput::Instance();
  out.Reset();
  // Drops any cache left from before, so that the option is read at its default.
  NUI_Cache::Destroy();
  NUI_Cache* pCache = NUI_Cache::Create();
  ASSERT_NE(pCache, nullptr);
  EXPECT_TRUE(pCache->GetOptions().m_bRumble);  // on unless the player turns it off
  // Applied with no manager: nothing to tell, the output keeps its switch.
  pCache->GetOptions().m_bRumble = false;
  pCache->ApplyPadOptions();
  EXPECT_TRUE(out.IsEnabled());
  // A manager starting (the front end's, a match's) takes the option.
  QebPtr<PadInteractionMan> pPad = Make();
  EXPECT_FALSE(out.IsEnabled());
  EXPECT_EQ(pPad->StartPersistentRumble(0.0f, 0.0f, 30, 60, 0.0f, 0.0f, 0), PadInteractionMan::kNoEffect);
  // The option changed on the settings screen and applied, each way.
  const struct {
    bool bOption;
    // Whether a rumble can be started after the option is applied. The output starts switched off
    // here, and the repeated first step shows that applying the same value twice changes nothing.
    bool bFelt;
  } steps[] = {{true, true}, {true, true}, {false, false}, {true, true}};
  for (const auto& s : steps) {
    pCache->GetOptions().m_bRumble = s.bOption;
    pCache->ApplyPadOptions();
    EXPECT_EQ(out.IsEnabled(), s.bFelt);
    const int32_t iHandle = pPad->StartPersistentRumble(0.0f, 0.0f, 30, 60, 0.0f, 0.0f, 0);
    // A refused rumble returns a negative handle, so the sign alone tells the two outcomes apart.
    EXPECT_EQ(iHandle >= 0, s.bFelt);
    pPad->StopAllEffects();
  }
  NUI_Cache::Destroy();
  out.Reset();
}

TEST_F(PadInteractionManTest, ALocalMatchSnapshotsOneByteAndANetworkGameNone) {
  QebPtr<PadInteractionMan> pPad = Make();
  ASSERT_TRUE(pPad->HasLogicalData());
  const uint32_t uSize = pPad->GetDataSize();
  ASSERT_GE(uSize, 1u);
  // The buffer is filled with a non-zero pattern so that the 0 found in the first byte must have
  // been written by SaveData.
  std::vector<uint8_t> saved(uSize, 0xCD);
  EXPECT_EQ(pPad->SaveData(saved.data()), uSize);
  EXPECT_EQ(saved[0], 0);
  EXPECT_EQ(pPad->RestoreData(saved.data()), uSize);
  uint32_t uDiff = 0;
  EXPECT_EQ(pPad->CompareData(saved.data(), saved.data(), &uDiff, 0), uSize);
  EXPECT_EQ(pPad->GetDataMemberName(0), "m_LogicalState");
  // The root and pPad each hold the manager. Both have to let go before Make runs again, or the
  // second manager would be constructed while the first is still the instance.
  TaskMan::RemoveChild(m_pRoot.Get(), pPad.Get());
  pPad = nullptr;

  matchspec_test::OpenRepairedForEdit();
  // Set before the new manager is made. In a network game save, restore and compare all handle 0
  // bytes, and the buffer keeps its first value.
  MatchSpec::SetIsNetworkGame(true);
  MatchSpecDebug::EndHack();
  pPad = Make();
  EXPECT_FALSE(pPad->HasLogicalData());
  EXPECT_EQ(pPad->GetDataSize(), 0u);
  uint8_t aBuffer[4] = {1, 2, 3, 4};
  EXPECT_EQ(pPad->SaveData(aBuffer), 0u);
  EXPECT_EQ(pPad->RestoreData(aBuffer), 0u);
  EXPECT_EQ(pPad->CompareData(aBuffer, aBuffer, &uDiff, 0), 0u);
  EXPECT_EQ(aBuffer[0], 1);
  TaskMan::RemoveChild(m_pRoot.Get(), pPad.Get());
}

}  // namespace

// A team's platform handle is the gamer code of the peep that controls it
// (its host's for a guest) while that peep is active; otherwise, and for a
// team past 5 (reported), all one-bits.
TEST(PadInteractionManHandleTest, ATeamsHandleIsItsActivePeepsGamerCode) {
  UserMan::Clear();
  const Sibling host(QebPlatform::Gamer::CreateLocal(0xABCD), 0);
  UserMan::SetPeep(0, true, host);
  UserMan::SetPeepTeam(0, 2);
  const PeepIndex uGuest = UserMan::AddGuestPeep(host);
  ASSERT_NE(uGuest, UserMan::kInvalidPeep);
  UserMan::SetPeepTeam(uGuest, 4);
  UserMan::SetPeep(5, false, Sibling(QebPlatform::Gamer::CreateLocal(0x5555), 5));
  UserMan::SetPeepTeam(5, 1);
  // Team 2 has the host and team 4 the guest, who answers with the host's code. Team 1 has only
  // the inactive peep 5, and team 0 has nobody, so both give all one-bits.
  const struct {
    uint32_t uTeam;
    uint64_t uHandle;
  } kCases[] = {{2, 0xABCD}, {4, 0xABCD}, {1, ~0ull}, {0, ~0ull}};
  for (const auto& c : kCases) EXPECT_EQ(PadInteractionMan::GetTeamPlatformHandle(c.uTeam), c.uHandle) << c.uTeam;
  // Created after the loop, so it covers just the call with 6, the first index past the last team.
  QebAssertCapture capture;
  EXPECT_EQ(PadInteractionMan::GetTeamPlatformHandle(6), ~0ull);
  EXPECT_TRUE(capture.HasExpression("uTeamIndex < MAX_TEAMS"));
  UserMan::Clear();
}

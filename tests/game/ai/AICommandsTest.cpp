// The turn plan's commands without a world: the command sequence each
// equipment group's shot builds, the later shots of the shotguns, the
// hesitation of committed fire presses, and the time limits of the
// planning commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ai/AICommands.h"
#include "game/ai/AIDebug.h"
#include "game/ai/AIMan.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIProcessor.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AIZarnMan.h"
#include "game/app/GameOptions.h"
#include "game/equipment/EquipEnum.h"
#include "game/input/InputSystem.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

using namespace EquipEnum;

// A function-local static, because the trace hook is a plain function and has no object to write
// to. The tests share it, so SetUp() empties it.
std::vector<std::string>& Trace() {
  static std::vector<std::string> s;
  return s;
}
// Copies the text, so psz need not outlive the call.
void TraceSink(const char* psz) { Trace().push_back(psz); }

class AICommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Qebmo::GetInstance()->FindClass(CLSID_AIMan) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&AIMan::c_class);
    // Channels and the class registration outlast a single test, so both are added only when the
    // lookup fails.
    for (const char* pszName :
         {"ZarnLeft", "ZarnRight", "ZarnUp", "ZarnDown", "ZarnFireWeapon", "ZarnJumpSecondary",
          "ZarnJumpPrimary", "FuseNext", "Cancel", "TargetSelect", "ZarnEnterExitVehicle"})
      if (InputSystem::FindChannel(pszName) < 0) InputSystem::AddChannel(pszName);
    Trace().clear();
    // The former hook is kept and put back in TearDown(), so tests outside this fixture do not
    // write to this trace.
    m_pOldHook = AIDebug::SetTraceHook(&TraceSink);
    m_pStats = new BaseTurnStats;
    // Team 0 is the current one, and it is also the team that Create() gives an AI character.
    m_pStats->SetCurrentTeamIndex(0);
    Create(20);
  }
  void TearDown() override {
    AIDebug::SetTraceHook(m_pOldHook);
    AIMan::Destroy();
    m_pStats = nullptr;
    MatchSpec::Kill();
    GameOptions::Release();
  }
  // The manager for a match whose turns last uTurnSecs.
  void Create(uint8_t uTurnSecs) {
    // The old manager goes first, which lets a test call this again for another turn length, as
    // the time limit test does with 10 seconds after SetUp() used 20.
    AIMan::Destroy();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    MatchSpec::SetTeamZarnCount(0, 1);
    MatchSpec::SetTeamZarnCount(1, 1);
    MatchSpec::SetTeamAICharacter(0, "Tapezarn");
    MatchSpec::SetTurnTimeSecs(uTurnSecs);
    MatchSpecDebug::EndHack();
    // The edits to the match are finished and locked before the manager is created, so it starts
    // from the final settings.
    MatchSpec::LockMatch();
    m_pAI = AIMan::Create();
    ASSERT_NE(m_pAI, nullptr);
  }
  AIProcessor& Processor() { return m_pAI->GetProcessor(); }
  AIShotMan& Shots() { return *Processor().GetShotMan(); }
  // The whole plan in run order.
  std::vector<int32_t> Plan() {
    // Peek(0) is the top of the stack, which runs next, and Peek(-k) lies k places below it. The
    // vector therefore starts with the next command, and back() is the one that runs last.
    std::vector<int32_t> v;
    const AICommandStack& s = Processor().GetStack();
    for (int32_t k = 0; k < s.Count(); ++k) v.push_back(s.Peek(-k));
    return v;
  }
  // The shot manager chooses a shot of the equipment from the start node
  // (in the vehicle given), and the plan is to take it.
  void ChooseShot(int32_t iEquip, bool bVariablePower, int32_t iVehicle = -1) {
    // Drops what an earlier shot left on the stack, so that Plan() shows only what follows from
    // this one.
    Processor().Abort();
    // Starts a search whose first node has index 0; the shot below names that node as its launch
    // point.
    Processor().GetNodeMan()->StartSearch(0.0f, 0.0f, -1, iVehicle, 0.0f, 0.0f);
    AIShot shot;
    shot.Reset();
    Shots().AssignShotID(shot);
    shot.EquipID = iEquip;
    shot.bVariablePower = bVariablePower ? 1 : 0;
    shot.uLaunchStartNode = 0;
    shot.iLandingNode = -1;
    shot.uFacing = 1;
    shot.fAimAngle = 45.0f;
    shot.fPower = 0.5f;
    shot.fScore = 10.0f;
    ASSERT_TRUE(Shots().AddShotResult(shot));
    Shots().ChooseShot(true);
    // Ends only this helper when it fails, as does the other ASSERT here; the calling test goes
    // on.
    ASSERT_NE(Shots().GetSelectedShot(), nullptr);
  }
  // One pass of the acting path with the command on top.
  void Act(int32_t iCommand) {
    // A command that builds a plan is replaced by its sequence in this one pass, and none of the
    // new commands has run yet. That is why Plan() can be compared with the full sequence directly
    // afterwards.
    Processor().PushCommand(iCommand, "test");
    Processor().RealtimeUpdate();
  }

  QebAssertCapture m_Asserts;
  AIDebug::TraceHook m_pOldHook = nullptr;
  QebPtr<BaseTurnStats> m_pStats;
  AIMan* m_pAI = nullptr;
};

TEST_F(AICommandsTest, EachEquipmentGroupTakesItsShotWithItsOwnSequence) {
  struct Case {
    const char* pszName;
    int32_t iEquip;
    bool bVariablePower;
    int32_t iVehicle;
    std::vector<int32_t> plan;
  };
  // The groups differ after the equipment is selected: variable power ends in a power-up, fixed
  // power in a press, one update and a release. The mortar waits before its aim, the air strike
  // sets a direction and target instead of aiming, and skip go holds the button for three updates
  // on foot but never presses it in a vehicle.
  const Case kCases[] = {
      {"variable-power bazooka",
       kEquip_Bazooka,
       true,
       -1,
       {kAICommand_Move_ShotWalk, kAICommand_Shot_SelectEquip, kAICommand_Shot_SetFuseTime,
        kAICommand_Shot_FaceShotDirection, kAICommand_Shot_Aim, kAICommand_Shot_PowerUp,
        kAICommand_Wait_EquipDeployed, kAICommand_Wait_OneUpdate, kAICommand_Think_RetreatQuick}},
      {"static mortar: a pause before the aim",
       kEquip_StaticMortarGun,
       true,
       -1,
       {kAICommand_Move_ShotWalk, kAICommand_Shot_SelectEquip, kAICommand_Shot_SetFuseTime,
        kAICommand_Shot_FaceShotDirection, kAICommand_Wait_OneSecond, kAICommand_Wait_OneUpdate,
        kAICommand_Wait_OneSecond, kAICommand_Shot_Aim, kAICommand_Shot_PowerUp,
        kAICommand_Wait_EquipDeployed, kAICommand_Wait_OneUpdate, kAICommand_Think_RetreatQuick}},
      {"fixed-power grenade: one tick of fire",
       kEquip_Grenade,
       false,
       -1,
       {kAICommand_Move_ShotWalk, kAICommand_Shot_SelectEquip, kAICommand_Shot_SetFuseTime,
        kAICommand_Shot_FaceShotDirection, kAICommand_Shot_Aim, kAICommand_Pad_PressFireBtn,
        kAICommand_Wait_OneUpdate, kAICommand_Pad_ReleaseFireBtn, kAICommand_Wait_EquipDeployed,
        kAICommand_Wait_OneUpdate, kAICommand_Think_RetreatQuick}},
      {"skip go on foot",
       kEquip_SkipGo,
       false,
       -1,
       {kAICommand_Move_ShotWalk, kAICommand_Shot_SelectEquip, kAICommand_Wait_OneSecond,
        kAICommand_Pad_PressFireBtn, kAICommand_Wait_OneUpdate, kAICommand_Wait_OneUpdate,
        kAICommand_Wait_OneUpdate, kAICommand_Pad_ReleaseFireBtn}},
      {"skip go in a vehicle: selected, not fired",
       kEquip_SkipGo,
       false,
       3,
       {kAICommand_Move_ShotWalk, kAICommand_Shot_SelectEquip}},
      {"air strike",
       kEquip_AirStrike,
       false,
       -1,
       {kAICommand_Move_ShotWalk, kAICommand_Shot_SelectEquip, kAICommand_Shot_SetAirRaidDirection,
        kAICommand_Shot_Target, kAICommand_Wait_OneSecond, kAICommand_Wait_OneSecond,
        kAICommand_Pad_PressTargetSelect, kAICommand_Wait_OneUpdate, kAICommand_Wait_OneUpdate,
        kAICommand_Wait_OneUpdate, kAICommand_Pad_ReleaseTargetSelect, kAICommand_Wait_EquipDeployed,
        kAICommand_Think_RetreatQuick}},
  };
  for (const Case& c : kCases) {
    // Names the case in the failure text, since all cases share the same checks.
    SCOPED_TRACE(c.pszName);
    ChooseShot(c.iEquip, c.bVariablePower, c.iVehicle);
    Act(kAICommand_Shot_TakeShot);
    EXPECT_EQ(Plan(), c.plan);
    EXPECT_TRUE(Processor().IsShotCommitted());
  }
  // The count runs on over all six cases, so the Abort() in ChooseShot() does not reset it, and
  // skip go in a vehicle counts as well.
  EXPECT_EQ(Processor().GetShotsTaken(), 6u);
}

TEST_F(AICommandsTest, ShotgunsFireTwiceAndTheTripleShotgunThriceAdvancingTheTurnState) {
  ChooseShot(kEquip_Shotgun, false);
  Act(kAICommand_Shot_TakeShot);
  // The first shot leaves the request for the next one at the bottom of the stack, so it runs only
  // after the rest of the sequence.
  EXPECT_EQ(Plan().back(), kAICommand_Shot_TakeNextShot);
  EXPECT_EQ(Shots().GetTurnState(), AIShotMan::kFirstShot);
  EXPECT_FLOAT_EQ(Processor().GetShotTestDeadline(), 0.0f);
  // The second shot is planned again from where the creature stands, then
  // fired in the final state, and the creature retreats.
  ChooseShot(kEquip_Shotgun, false);
  Act(kAICommand_Shot_TakeNextShot);
  EXPECT_EQ(Shots().GetTurnState(), AIShotMan::kFinalShot);
  // The part common to the later shots: a new search comes first, and there is no equipment or
  // fuse step as there is in the first shot.
  const std::vector<int32_t> kLater = {kAICommand_Think_FindNextShot,     kAICommand_Move_ShotWalk,
                                       kAICommand_Shot_FaceShotDirection, kAICommand_Shot_Aim,
                                       kAICommand_Wait_OneSecond,         kAICommand_Pad_PressFireBtn,
                                       kAICommand_Wait_OneUpdate,         kAICommand_Pad_ReleaseFireBtn};
  // Used twice: for the second shot of the shotgun and for the third shot of the triple shotgun,
  // since both end the turn with a retreat.
  std::vector<int32_t> final = kLater;
  final.push_back(kAICommand_Wait_EquipDeployed);
  final.push_back(kAICommand_Think_RetreatFull);
  EXPECT_EQ(Plan(), final);
  ChooseShot(kEquip_Shotgun, false);
  Act(kAICommand_Shot_TakeFinalShot);
  // The plain shotgun has no third shot, so the command leaves nothing behind.
  EXPECT_TRUE(Plan().empty());

  ChooseShot(kEquip_TripleBarrelShotgun, false);
  // The shotgun part above left the state at kFinalShot, so it is set back by hand before a new
  // first shot.
  Shots().SetTurnState(AIShotMan::kFirstShot);
  Act(kAICommand_Shot_TakeShot);
  EXPECT_EQ(Plan().back(), kAICommand_Shot_TakeNextShot);
  ChooseShot(kEquip_TripleBarrelShotgun, false);
  Act(kAICommand_Shot_TakeNextShot);
  // The same command that brought the shotgun to kFinalShot brings the triple shotgun only to
  // kNextShot, because one more shot is to come.
  EXPECT_EQ(Shots().GetTurnState(), AIShotMan::kNextShot);
  std::vector<int32_t> next = kLater;
  // Instead of a retreat, the sequence waits for the creature to be idle and in its turn, then
  // asks for the final shot.
  next.push_back(kAICommand_Wait_ZarnIdle);
  next.push_back(kAICommand_Wait_InTurn);
  next.push_back(kAICommand_Shot_TakeFinalShot);
  EXPECT_EQ(Plan(), next);
  ChooseShot(kEquip_TripleBarrelShotgun, false);
  Act(kAICommand_Shot_TakeFinalShot);
  EXPECT_EQ(Shots().GetTurnState(), AIShotMan::kFinalShot);
  EXPECT_EQ(Plan(), final);
}

TEST_F(AICommandsTest, UnsupportedEquipmentIsTracedAndThePlanIsMadeAgain) {
  // Puts the processor in its turn before the shot is refused, as the new plan is expected during
  // a turn.
  Processor().SetInTurn(true);
  ChooseShot(kEquip_Girder, false);
  Act(kAICommand_Shot_TakeShot);
  bool bTraced = false;
  // The whole trace is searched, because other lines may have been written around this one.
  for (const std::string& s : Trace())
    bTraced = bTraced || s == "AI tried to use an UNSUPPORTED equip! -- Girder[14]";
  EXPECT_TRUE(bTraced);
  // Exactly one new plan after the single pass of Act(): wait until idle, search again, then take
  // the shot found.
  EXPECT_EQ(Processor().GetPlansRedone(), 1u);
  EXPECT_EQ(Plan(), (std::vector<int32_t>{kAICommand_Wait_ZarnIdle, kAICommand_Think_FindBestShot,
                                          kAICommand_Shot_TakeShot}));
  // The refused shot must not be counted as taken.
  EXPECT_EQ(Processor().GetShotsTaken(), 0u);
}

TEST_F(AICommandsTest, CommittedFirePressesHesitateHalfASecondOnlyWithMoreThanFiveSecondsLeft) {
  struct Case {
    bool bCommitted;
    float fTurnLeft;
    uint32_t uMinPasses, uMaxPasses;
  };
  // At 60 passes a second, half a second is 30 passes, and one more does the press, which gives
  // 31; 32 leaves room for rounding in the summed time. Exactly 5.0 seconds left is not more than
  // five, so that case presses in its first pass.
  const Case kCases[] = {{true, 10.0f, 31, 32}, {true, 5.0f, 1, 1}, {false, 10.0f, 1, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.bCommitted << " " << c.fTurnLeft);
    ChooseShot(kEquip_Bazooka, true);
    // Choosing a shot does not commit to it; taking it does. The last case skips this step and
    // must press at once although 10 seconds are left.
    if (c.bCommitted) Act(kAICommand_Shot_TakeShot);
    m_pStats->SetTurnTime(c.fTurnLeft);
    // The commands of the plan stay below the press. Comparing with this height ends the loop when
    // the press itself is done, before any of them runs.
    const int32_t iBelow = Processor().GetStack().Count();
    Processor().PushCommand(kAICommand_Pad_PressFireBtn, "test");
    uint32_t uPasses = 0;
    // The limit of 100 passes turns a press that never finishes into a failed check instead of an
    // endless loop.
    while (Processor().GetStack().Count() > iBelow && uPasses < 100) {
      Processor().RealtimeUpdate();
      ++uPasses;
    }
    EXPECT_GE(uPasses, c.uMinPasses);
    EXPECT_LE(uPasses, c.uMaxPasses);
    // The button is still held when the command ends; releasing it is a separate command.
    EXPECT_EQ(Processor().GetZarnMan()->GetInputValue(AIZarnMan::kInput_FireWeapon), 1.0f);
  }
}

TEST_F(AICommandsTest, TheSearchGetsTheTurnLeftLessOneAndAHalfSecondsAndNoneWithoutAMoveBudget) {
  Create(10);
  // 8 s of a 10 s turn gone: half a second of moves.
  for (int i = 0; i < 8 * 60; ++i) Processor().RealtimeUpdate();
  // 10 seconds less the 8 gone less 1.5 held back leaves 0.5. The tolerance covers the rounding of
  // 480 added time steps.
  EXPECT_NEAR(Processor().GetRemainingMoveTime("test", -1.0f), 0.5f, 1e-3f);
  struct Case {
    bool bPlayerInControl;
    float fBudget;
    float fLimit;
  };
  // A character that may not think about moves (MoveThinkingSecs 0) never
  // moves before its shot while the player is in control.
  const Case kCases[] = {{true, 0.0f, 0.0f}, {false, 0.0f, 0.5f}, {true, 2.0f, 0.5f}};
  // Only the first case gives 0: the player is in control and the budget is 0. Changing either of
  // the two brings the limit back to the 0.5 seconds worked out above.
  for (const Case& c : kCases) {
    m_pStats->SetPlayerInControl(c.bPlayerInControl);
    m_pStats->SetTurnTime(10.0f);
    // Cleared for each case, so that no deadline carries over from the one before.
    Processor().SetShotTestDeadline(0.0f);
    Processor().SetMoveThinkingBudget(c.fBudget);
    Processor().PushCommand(kAICommand_Think_Search, "test");
    m_pAI->LogicalUpdate(0.0f);
    EXPECT_NEAR(Processor().GetNodeMan()->GetMoveTimeLimit(), c.fLimit, 1e-3f)
        << c.bPlayerInControl << " " << c.fBudget;
    // The search command must finish and leave the stack within the one logical update.
    EXPECT_TRUE(Processor().GetStack().IsEmpty());
  }
  // Picking equipment sets the shot-testing deadline from the longest move.
  Processor().GetNodeMan()->StartSearch(0.0f, 0.0f, -1, -1, 0.0f, 0.0f);
  // The new node gets index 1 because StartSearch() has already made node 0. Its move time of 1.25
  // seconds is the longest in this search.
  ASSERT_EQ(
      Processor().GetNodeMan()->AddNode(40.0f, 0.0f, 0, 1, 1.25f, -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f, 0.0f, 1, -1),
      1);
  Processor().PushCommand(kAICommand_Think_PickEquip, "test");
  m_pAI->LogicalUpdate(0.0f);
  // The longest move of 1.25 seconds plus 3.5 puts the deadline at 4.75.
  EXPECT_FLOAT_EQ(Processor().GetShotTestDeadline(), 1.25f + 3.5f);
}

}  // namespace

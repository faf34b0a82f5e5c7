// The movement planner away from a match: its node weights, the test
// queues and the simulations that serve them, the node table's limits,
// the hazards that tests report and the choice of a destination.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AINodeSearchJob.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/app/GameOptions.h"
#include "game/match/BaseTurnStats.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "game/world/PhysicsEntity.h"
#include "tests/game/ai/AIShotTestWorld.h"
#include "tests/game/equipment/EquipTestSupport.h"

namespace {

QebPtr<QebScript::Datum> NodeTweaks(const std::string& text) {
  return QebScript::Datum::Parse("test", text.data(), text.data() + text.size());
}

// Five blocks; block 2 is the fallback of the others.
std::string FiveBlocks(const std::string& b0, const std::string& b1, const std::string& b2,
                       const std::string& b3 = "", const std::string& b4 = "") {
  return "Root = { L0 = {" + b0 + "} L1 = {" + b1 + "} L2 = {" + b2 + "} L3 = {" + b3 + "} L4 = {" + b4 +
         "} }";
}

class AINodeManTest : public ::testing::Test {
 protected:
  void SetUp() override { GameOptions::Create(); }
  void TearDown() override { GameOptions::Release(); }
  // Every test kind the planner gives simulation iSim, in order.
  static std::vector<std::pair<int32_t, int32_t>> DrainTests(AINodeMan& nodes, int32_t iSim) {
    std::vector<std::pair<int32_t, int32_t>> v;
    for (;;) {
      int32_t iNode = 0, iKind = 0;
      nodes.NextTest(iNode, iKind, iSim);
      if (iNode == AINodeMan::kInvalidAINodeID) break;
      v.emplace_back(iNode, iKind);
    }
    return v;
  }
  QebAssertCapture m_Asserts;
};

TEST_F(AINodeManTest, TheShippedFileGivesEveryLevelEveryNodeKeyThroughItsThirdBlock) {
  equiptest::MountScripts();
  QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Load(AINodeMan::kCpuCharacterPath);
  ASSERT_TRUE(pRoot);
  ASSERT_GE(pRoot->GetChildCount(), 5u);
  const QebScript::Datum* pFallback = pRoot->GetChild(2u);
  for (uint32_t k = 0; k < AINodeScore::kNumReadKeys; ++k) {
    const char* pszKey = AINodeScore::kKeyNames[AINodeScore::kReadOrder[k]];
    EXPECT_NE(pFallback->FindChild(pszKey), nullptr) << pszKey;
  }
  AINodeMan nodes;
  // Stronger characters think longer about where to go.
  EXPECT_LT(nodes.GetTweaks(0)[AINodeScore::kMoveThinkingSecs],
            nodes.GetTweaks(4)[AINodeScore::kMoveThinkingSecs]);
  EXPECT_GT(nodes.GetTweaks(2)[AINodeScore::kMoveThinkingSecs], 0.0f);
}

TEST_F(AINodeManTest, ALevelTakesAMissingKeyFromTheThirdBlockAndNeverFromAnother) {
  AINodeMan nodes(
      NodeTweaks(FiveBlocks("CloseToMineScore = -7;", "", "CloseToMineScore = -50; OverheadCoverScore = 20;",
                            "OverheadCoverScore = 3;"))
          .Get());
  const uint32_t kMine = AINodeScore::kCloseToMineScore, kCover = AINodeScore::kOverheadCoverScore;
  EXPECT_EQ(nodes.GetTweaks(0)[kMine], -7.0f);
  EXPECT_EQ(nodes.GetTweaks(1)[kMine], -50.0f);  // not level 0's value
  for (uint32_t level : {0u, 1u, 2u, 4u}) EXPECT_EQ(nodes.GetTweaks(level)[kCover], 20.0f) << level;
  EXPECT_EQ(nodes.GetTweaks(3)[kCover], 3.0f);
  // Keys in no block stay 0; the slots without a key are never written.
  EXPECT_EQ(nodes.GetTweaks(3)[AINodeScore::kMechSlamMaxDist], 0.0f);
  EXPECT_EQ(nodes.GetTweaks(2)[AINodeScore::kUnderwaterScore], 0.0f);
  EXPECT_FALSE(m_Asserts.HasExpression("CpuCharacter"));
}

TEST_F(AINodeManTest, OutOfRangeChancesAndFlightLimitsAreHeldToTheirBounds) {
  struct Case {
    const char* pszBlock;
    float fChance;
    uint32_t uLand, uStart;
  };
  const Case kCases[] = {
      {"JetPackToCrateChance = 1.5; MaxFlyLandNodes = 20; MaxFlyStartNodes = 9;", 1.0f, 16u, 8u},
      {"JetPackToCrateChance = -0.2; MaxFlyLandNodes = -3; MaxFlyStartNodes = -1;", 0.0f, 16u, 8u},
      {"JetPackToCrateChance = 0.25; MaxFlyLandNodes = 6.9; MaxFlyStartNodes = 2;", 0.25f, 6u, 2u},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszBlock);
    // Without a computer team on turn the third block's level is read.
    AINodeMan nodes(NodeTweaks(FiveBlocks("", "", c.pszBlock)).Get());
    EXPECT_EQ(nodes.GetTweaks(2)[AINodeScore::kJetPackToCrateChance], c.fChance);
    EXPECT_EQ(nodes.GetMaxFlyLandNodes(), c.uLand);
    EXPECT_EQ(nodes.GetMaxFlyStartNodes(), c.uStart);
  }
}

TEST_F(AINodeManTest, AFileWithFewerThanFiveBlocksIsReportedAndReadNoFurtherThanItGoes) {
  {
    AINodeMan nodes(
        NodeTweaks("Root = { A = { CloseToMineScore = -1; } B = { CloseToMineScore = -2; } }").Get());
    EXPECT_TRUE(m_Asserts.HasExpression("CpuCharacter needs five blocks"));
    // No third block: nothing to fall back on.
    EXPECT_EQ(nodes.GetTweaks(0)[AINodeScore::kCloseToMineScore], -1.0f);
    EXPECT_EQ(nodes.GetTweaks(1)[AINodeScore::kCloseToMineScore], -2.0f);
    EXPECT_EQ(nodes.GetTweaks(4)[AINodeScore::kCloseToMineScore], 0.0f);
  }
  m_Asserts.Clear();
  AINodeMan nodes(NodeTweaks("Root = { A = {} B = {} C = { CloseToMineScore = -3; } }").Get());
  EXPECT_TRUE(m_Asserts.HasExpression("CpuCharacter needs five blocks"));
  EXPECT_EQ(nodes.GetTweaks(3)[AINodeScore::kCloseToMineScore], -3.0f);
  EXPECT_EQ(nodes.GetTweaks(4)[AINodeScore::kCloseToMineScore], -3.0f);
}

TEST_F(AINodeManTest, ALimitOfZeroGivesTheStartNodeAloneAndItsTestsComeOutInSlotOrder) {
  AIShotMan shots(false, 1);
  AINodeMan nodes(nullptr);
  EXPECT_TRUE(nodes.StartSearch(40.0f, 10.0f, -1, -1, 0.0f, 0.0f));
  ASSERT_EQ(nodes.GetNumNodes(), 1u);
  EXPECT_EQ(nodes.GetKind(0), AINodeMan::kNone);
  EXPECT_EQ(nodes.GetParent(0), AINodeMan::kInvalidAINodeID);
  EXPECT_EQ(nodes.GetFacing(0), 2);
  // Walks (slot 4) before jumps (slot 5) before flips (slot 6).
  using P = std::pair<int32_t, int32_t>;
  const std::vector<P> kFirstShot = {{0, AINodeMan::kWalkLeft}, {0, AINodeMan::kWalkRight},
                                     {0, AINodeMan::kJumpLeft}, {0, AINodeMan::kJumpRight},
                                     {0, AINodeMan::kFlipLeft}, {0, AINodeMan::kFlipRight}};
  EXPECT_EQ(DrainTests(nodes, 0), kFirstShot);
  // In the retreat, jumps go before walks.
  shots.SetTurnState(AIShotMan::kRetreat);
  nodes.StartSearch(40.0f, 10.0f, -1, -1, 0.0f, 0.0f);
  nodes.QueueTest(0, AINodeMan::kExitVehicle);
  nodes.QueueTest(0, AINodeMan::kFlyLand);
  nodes.QueueTest(0, AINodeMan::kEnterVehicle);  // never queued
  const std::vector<P> kRetreat = {{0, AINodeMan::kExitVehicle}, {0, AINodeMan::kFlyLand},
                                   {0, AINodeMan::kJumpLeft},    {0, AINodeMan::kJumpRight},
                                   {0, AINodeMan::kWalkLeft},    {0, AINodeMan::kWalkRight},
                                   {0, AINodeMan::kFlipLeft},    {0, AINodeMan::kFlipRight}};
  EXPECT_EQ(DrainTests(nodes, 0), kRetreat);
}

TEST_F(AINodeManTest, TheFirstSimulationsServeMovesOnFootAndTheOthersMovesInVehicles) {
  struct Case {
    uint32_t uSims;
    int32_t iVehicleSims;
    uint32_t aRanges[4];
    bool bReported;
  };
  const Case kCases[] = {
      {4, 1, {0, 0, 1, 4}, false}, {4, 2, {0, 1, 2, 4}, false},
      {4, 4, {0, 0, 1, 4}, true},                                // not below the simulation count
      {4, 0, {0, 0, 1, 4}, true},                                // no simulation would serve tests on foot
      {4, -2, {0, 0, 1, 4}, true}, {1, 1, {0, 0, 0, 0}, false},  // one simulation serves both groups
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.uSims << " " << c.iVehicleSims);
    m_Asserts.Clear();
    GameOptions::SetUint("AIMaxSimulations.Traversal", c.uSims);
    GameOptions::SetInt("AIVehicleTraversalSims", c.iVehicleSims);
    AISimulationManager sims;
    AINodeMan nodes(nullptr);
    EXPECT_EQ(nodes.GetNumSearchJobs(), c.uSims);
    for (uint32_t u = 0; u < 4; ++u) EXPECT_EQ(nodes.GetSimRange(u), c.aRanges[u]) << u;
    EXPECT_EQ(m_Asserts.HasExpression("AIVehicleTraversalSims"), c.bReported);
    // A start node on foot: its tests go to the first group alone.
    nodes.StartSearch(0.0f, 0.0f, -1, -1, 0.0f, 0.0f);
    if (c.uSims > 1) {
      EXPECT_TRUE(DrainTests(nodes, static_cast<int32_t>(c.uSims) - 1).empty());
    }
    EXPECT_EQ(DrainTests(nodes, 0).size(), 6u);
  }
}

TEST_F(AINodeManTest, TheTableHoldsOneHundredAndSixtyNodesAndRefusesTheNext) {
  AINodeMan nodes(nullptr);
  nodes.StartSearch(0.0f, 0.0f, -1, -1, 0.0f, 0.0f);
  for (uint32_t i = 1; i < AINodeMan::kMaxNodes; ++i)
    ASSERT_EQ(
        nodes.AddNode(100.0f * static_cast<float>(i), 0.0f, static_cast<int32_t>(i) - 1,
                      AINodeMan::kWalkRight, 0.5f, -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f, 0.0f, 1, 0),
        static_cast<int32_t>(i));
  EXPECT_EQ(nodes.GetNumNodes(), AINodeMan::kMaxNodes);
  EXPECT_EQ(nodes.AddNode(0.0f, 500.0f, 0, AINodeMan::kJumpLeft, 0.5f, -1.0f, 0, -1, -1, 0.0f, false, false,
                          0.0f, 0.0f, 0, 0),
            AINodeMan::kInvalidAINodeID);
  // Path times add up along the chain; the longest is the last node's.
  EXPECT_FLOAT_EQ(nodes.GetPathTime(159), 159 * 0.5f);
  EXPECT_FLOAT_EQ(nodes.GetLongestMoveTime(), 159 * 0.5f);
  // Accessors outside the table answer their defaults.
  EXPECT_EQ(nodes.GetKind(160), AINodeMan::kNone);
  EXPECT_EQ(nodes.GetPathTime(-1), -1.0f);
  EXPECT_TRUE(nodes.GetSpareFlag(200));
  EXPECT_FALSE(nodes.GetSpareFlag(3));
}

// What a test met on its way (the flags it brings to its node): a mine
// that would go off there, flames or a sentry gun that would fire keep any
// node away but the start node; a drum does not.
TEST_F(AINodeManTest, AMineThatWouldGoOffRefusesEveryNodeButTheStartNode) {
  struct Case {
    const char* pszWhat;
    uint32_t uFlag;
    bool bRefused;
  };
  const Case kCases[] = {{"a mine that would go off", AINodeMan::kProx_Mine, true},
                         {"flames", AINodeMan::kProx_Flames, true},
                         {"a sentry gun that would fire", AINodeMan::kProx_SentryGun, true},
                         {"a drum", AINodeMan::kProx_Barrel, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    AINodeMan nodes(nullptr);
    // The start node (the first of the table) is kept, and carries it.
    ASSERT_EQ(nodes.AddNode(0.0f, 0.0f, AINodeMan::kInvalidAINodeID, AINodeMan::kNone, 0.0f, -1.0f, c.uFlag,
                            -1, -1, 0.0f, false, false, 0.0f, 0.0f, 2, -1),
              0);
    EXPECT_EQ(nodes.GetNode(0)->m_ProximityFlags & c.uFlag, c.uFlag);
    const int32_t iNode = nodes.AddNode(100.0f, 0.0f, 0, AINodeMan::kWalkRight, 0.5f, -1.0f, c.uFlag, -1, -1,
                                        0.0f, false, false, 0.0f, 0.0f, 1, -1);
    EXPECT_EQ(iNode, c.bRefused ? AINodeMan::kInvalidAINodeID : 1);
    EXPECT_EQ(nodes.GetNumNodes(), c.bRefused ? 1u : 2u);
  }
}

TEST_F(AINodeManTest, ATestThatEndsUnderWaterTaintsItsNodeAndThePathBackWithinItsReach) {
  AINodeMan nodes(
      NodeTweaks(FiveBlocks("", "", "DangerOfDrowningMoveMaxDist = 100; DangerOfFallingMaxDist = 50;"))
          .Get());
  nodes.StartSearch(0.0f, 0.0f, -1, -1, 0.0f, 0.0f);
  const auto add = [&](float x, int32_t iParent) {
    return nodes.AddNode(x, 0.0f, iParent, AINodeMan::kWalkRight, 0.5f, -1.0f, 0, -1, -1, 0.0f, false, false,
                         0.0f, 0.0f, 1, 0);
  };
  const int32_t a = add(80.0f, 0), b = add(110.0f, a);  // 0 <-80-> a <-30-> b
  nodes.RecordTestHazards(static_cast<uint32_t>(b), 1);
  EXPECT_FLOAT_EQ(nodes.GetNode(b)->m_DrowningDanger, 1.0f);
  EXPECT_FLOAT_EQ(nodes.GetNode(a)->m_DrowningDanger, 0.7f);
  EXPECT_FLOAT_EQ(nodes.GetNode(0)->m_DrowningDanger, 0.0f);  // 110 back: out of reach
  EXPECT_EQ(nodes.GetNode(b)->m_HazardFlags, 1);
  // A fall spreads over its own reach; the same flags again spread nothing.
  nodes.RecordTestHazards(static_cast<uint32_t>(a), 4);
  EXPECT_FLOAT_EQ(nodes.GetNode(a)->m_FallingDanger, 1.0f);
  EXPECT_FLOAT_EQ(nodes.GetNode(0)->m_FallingDanger, 0.0f);
  const_cast<AINode*>(nodes.GetNode(a))->m_FallingDanger = 0.25f;
  nodes.RecordTestHazards(static_cast<uint32_t>(a), 5);
  nodes.RecordTestHazards(static_cast<uint32_t>(a), 5);
  EXPECT_FLOAT_EQ(nodes.GetNode(a)->m_FallingDanger, 1.0f);
  const_cast<AINode*>(nodes.GetNode(a))->m_FallingDanger = 0.25f;
  nodes.RecordTestHazards(static_cast<uint32_t>(a), 5);
  EXPECT_FLOAT_EQ(nodes.GetNode(a)->m_FallingDanger, 0.25f);
}

TEST_F(AINodeManTest, ANodeNearTheWaterLineIsInDangerOfDrowningEvenWithNoDistanceToRise) {
  QebPtr<BaseTurnStats> pTurn = new BaseTurnStats;
  pTurn->SetWaterLevel(100.0f, false);
  struct Case {
    const char* pszBlock;
    float y, fDanger;
  };
  const Case kCases[] = {
      {"DangerOfDrowningWaterLevelMaxDist = 60;", 100.0f, 1.0f},  // at the line
      {"DangerOfDrowningWaterLevelMaxDist = 60;", 130.0f, 0.5f},
      {"DangerOfDrowningWaterLevelMaxDist = 60;", 160.0f, 0.0f},  // the distance above it
      {"DangerOfDrowningWaterLevelMaxDist = 60;", 161.0f, 0.0f},  // higher: left as it was
      {"DangerOfDrowningWaterLevelMaxDist = 0;", 100.0f, 1.0f},   // no division by zero
      {"DangerOfDrowningWaterLevelMaxDist = -5;", 90.0f, 1.0f},
      {"DangerOfDrowningWaterLevelMaxDist = 0;", 101.0f, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.pszBlock << " y " << c.y);
    AINodeMan nodes(NodeTweaks(FiveBlocks("", "", c.pszBlock)).Get());
    nodes.StartSearch(0.0f, c.y, -1, -1, 0.0f, 0.0f);
    nodes.RecordTestHazards(0, 0);
    EXPECT_FLOAT_EQ(nodes.GetNode(0)->m_DrowningDanger, c.fDanger);
  }
}

TEST_F(AINodeManTest, TheBestGroundNodeIsTheDestinationAndTheEarliestWinsATie) {
  AINodeMan nodes(nullptr);
  nodes.StartSearch(0.0f, 0.0f, -1, -1, 0.0f, 0.0f);
  const auto add = [&](float x, int32_t iKind, float fTotal) {
    const int32_t i =
        nodes.AddNode(x, 0.0f, 0, iKind, 0.5f, -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f, 0.0f, 1, 0);
    const_cast<AINode*>(nodes.GetNode(i))->m_TotalScore = fTotal;
    return i;
  };
  const_cast<AINode*>(nodes.GetNode(0))->m_TotalScore = 1.0f;
  add(100.0f, AINodeMan::kFlyUp, 50.0f);  // a flight never is the destination
  const int32_t iFirst = add(200.0f, AINodeMan::kJumpRight, 5.0f);
  add(300.0f, AINodeMan::kWalkLeft, 5.0f);
  EXPECT_EQ(nodes.ChooseDestinationNode(), iFirst);
  // Scoring rewrites every total from the node's own terms: with no
  // weights every node scores 0 and the start node stays.
  nodes.ScoreNodes();
  EXPECT_EQ(nodes.ChooseDestinationNode(), 0);
}

TEST_F(AINodeManTest, ProximityTermsWeighWhatLiesNearANode) {
  AINodeMan nodes(
      NodeTweaks(FiveBlocks("", "",
                            "CloseToBarrelScore = -20; CloseToMineScore = -50; CloseToFlameScore = -40; "
                            "CloseToMagnetScore = 10; HealthCrateScore = 30; WeaponCrateScore = 25; "
                            "DangerOfDrowningScore = -100; ParachutesUsedScore = -5;"))
          .Get());
  nodes.StartSearch(0.0f, 0.0f, -1, -1, 0.0f, 0.0f);
  AINode& n = *const_cast<AINode*>(nodes.GetNode(0));
  n.m_ProximityFlags = AINodeMan::kProx_Barrel | AINodeMan::kProx_MagnetOn | AINodeMan::kProx_WeaponCrate;
  n.m_DrowningDanger = 0.5f;
  n.m_ParachutesUsed = 2;
  nodes.ScoreNodes();
  EXPECT_FLOAT_EQ(n.m_Details[AINodeScore::kCloseToBarrelScore], -20.0f);
  EXPECT_FLOAT_EQ(n.m_Details[AINodeScore::kCloseToMagnetScore], -10.0f);
  EXPECT_FLOAT_EQ(n.m_Details[AINodeScore::kDangerOfDrowningScore], -50.0f);
  EXPECT_FLOAT_EQ(n.m_Details[AINodeScore::kParachutesUsedScore], -10.0f);
  EXPECT_FLOAT_EQ(n.m_Details[AINodeScore::kCloseToMineScore], 0.0f);
  // Crates count where the creature goes to fetch them, not here.
  EXPECT_FLOAT_EQ(n.m_Details[AINodeScore::kWeaponCrateScore], 0.0f);
  EXPECT_FLOAT_EQ(n.m_TotalScore, -90.0f);
  nodes.ScoreFullRetreat();
  EXPECT_FLOAT_EQ(n.m_Details[AINodeScore::kWeaponCrateScore], 25.0f);
}

TEST_F(AINodeManTest, ACratePathThatNeedsTheJetPackSurvivesOnlyWhenNoCrateIsWithinWalkingReach) {
  QebPtr<AIInfluenceMap> pMap = new AIInfluenceMap;  // the roll's random stream
  struct Case {
    const char* pszChance;
    bool bWalkableCrate;
    bool bJetPathKept;
  };
  const Case kCases[] = {
      {"1.5", false, true},    // acts as 1: every roll is below it
      {"-0.2", false, false},  // acts as 0: no roll is below it
      {"1.0", true, false},    // a crate on foot wins, whatever the chance
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.pszChance << " " << c.bWalkableCrate);
    AINodeMan nodes(NodeTweaks(FiveBlocks("", "",
                                          std::string("WeaponCrateScore = 25; MaxFlyStartNodes = 8; "
                                                      "MaxFlyLandNodes = 16; JetPackToCrateChance = ") +
                                              c.pszChance + ";"))
                        .Get());
    nodes.StartSearch(0.0f, 0.0f, -1, -1, 0.0f, 0.0f);
    const auto add = [&](float x, int32_t iParent, int32_t iKind) {
      return nodes.AddNode(x, 0.0f, iParent, iKind, 0.5f, -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f, 0.0f, 1,
                           0);
    };
    // A jet-pack flight lands beside a crate; its next node is past it.
    const int32_t iTakeOff = add(0.0f, 0, AINodeMan::kFlyStart);
    const int32_t iLanded = add(300.0f, iTakeOff, AINodeMan::kFlyLand);
    const int32_t iBeyond = add(360.0f, iLanded, AINodeMan::kWalkRight);
    const_cast<AINode*>(nodes.GetNode(iLanded))->m_ProximityFlags = AINodeMan::kProx_WeaponCrate;
    ASSERT_EQ(nodes.GetJetPacksUsed(iLanded), 1u);
    int32_t iWalked = -1;
    if (c.bWalkableCrate) {
      iWalked = add(-60.0f, 0, AINodeMan::kWalkLeft);
      const_cast<AINode*>(nodes.GetNode(iWalked))->m_ProximityFlags = AINodeMan::kProx_WeaponCrate;
    }
    nodes.ScoreCrateWalk();
    // The node past the crate counts the crate on its way there.
    EXPECT_FLOAT_EQ(nodes.GetNode(iBeyond)->m_Details[AINodeScore::kWeaponCrateScore], 25.0f);
    EXPECT_FLOAT_EQ(nodes.GetNode(iLanded)->m_TotalScore, c.bJetPathKept ? 25.0f : 0.0f);
    EXPECT_FLOAT_EQ(nodes.GetNode(iBeyond)->m_TotalScore, c.bJetPathKept ? 25.0f : 0.0f);
    if (iWalked != -1) {
      EXPECT_FLOAT_EQ(nodes.GetNode(iWalked)->m_TotalScore, 25.0f);
      EXPECT_EQ(nodes.ChooseDestinationNode(), iWalked);
    }
  }
}

// A mech jumping at its slam targets: a target is hit in the step that
// crosses (or touches) its edge, the target's half width plus half the
// mech's width plus 5 short of it on the side it is jumped at (beyond it
// for a left jump, its centre for none), unless the target stands above
// the mech. Targets are taken in order and the first one already hit, or
// the first empty slot, ends the walk.
TEST(AINodeSearchSlamTargets, AStepThatCrossesATargetsEdgeMarksItAndTheWalkStopsAtTheFirstHitOrEmptySlot) {
  struct Case {
    const char* what;
    int32_t aSide[2];
    float aX[2];
    float fPrevX, fX, fTargetY;
    float fEarlierHit;  // hit time already on target 0 (-1 none)
    int32_t iFirst, iLast;
  };
  // Width 20 and a mech 30 wide: the edge lies 30 from the target.
  const Case kCases[] = {
      {"crossed to the right", {1, -1}, {100.0f, 0.0f}, 60.0f, 75.0f, 0.0f, -1.0f, 0, 0},
      {"short of the edge", {1, -1}, {100.0f, 0.0f}, 60.0f, 65.0f, 0.0f, -1.0f, -1, -1},
      {"touching the edge", {1, -1}, {100.0f, 0.0f}, 60.0f, 70.0f, 0.0f, -1.0f, 0, 0},
      {"target above the mech", {1, -1}, {100.0f, 0.0f}, 60.0f, 75.0f, 10.0f, -1.0f, -1, -1},
      {"crossed to the left", {0, -1}, {-100.0f, 0.0f}, -60.0f, -75.0f, 0.0f, -1.0f, 0, 0},
      {"no side: the centre", {2, -1}, {100.0f, 0.0f}, 95.0f, 105.0f, 0.0f, -1.0f, 0, 0},
      {"two crossed at once", {1, 1}, {100.0f, 200.0f}, 60.0f, 180.0f, 0.0f, -1.0f, 0, 1},
      {"only the farther crossed", {1, 1}, {100.0f, 200.0f}, 150.0f, 180.0f, 0.0f, -1.0f, 1, 1},
      {"the first already hit", {1, 1}, {100.0f, 200.0f}, 150.0f, 180.0f, 0.0f, 0.5f, -1, -1},
  };
  for (const Case& c : kCases) {
    AINodeSlamTarget targets[4];
    for (AINodeSlamTarget& t : targets) t.Reset();
    float afX[4] = {}, afY[4] = {}, afW[4] = {};
    for (int32_t i = 0; i < 2; ++i) {
      if (c.aSide[i] == -1) continue;
      targets[i].m_TargetId = i;
      targets[i].m_Side = c.aSide[i];
      afX[i] = c.aX[i];
      afY[i] = c.fTargetY;
      afW[i] = 20.0f;
    }
    targets[0].m_HitTime = c.fEarlierHit;
    int32_t iLast = 99;
    EXPECT_EQ(AINodeSearchJob::MarkSlamHits(targets, afX, afY, afW, c.fPrevX, c.fX, 0.0f, 30.0f, 1.25f, iLast), c.iFirst)
        << c.what;
    EXPECT_EQ(iLast, c.iLast) << c.what;
    for (int32_t i = 0; i < 2; ++i) {
      const bool bMarked = c.iFirst != -1 && i >= c.iFirst && i <= c.iLast;
      const float fExpected = bMarked ? 1.25f : (i == 0 ? c.fEarlierHit : -1.0f);
      EXPECT_EQ(targets[i].m_HitTime, fExpected) << c.what << " target " << i;
    }
  }
}

// The log's list of a node's score terms: the terms that are not 0, in
// slot order, named by their keys; a list too long for its buffer is cut
// and still ends there.
TEST(AINodeScoreDetails, TheLoggedTermsAreTheSlotsThatAreNotZeroByKeyCutToTheBuffer) {
  AINodeScore details{};
  details[AINodeScore::kVehicleSafeOccupantBonus] = 15.0f;
  details[AINodeScore::kSuddenDeathRiskScore] = -0.25f;
  struct Case {
    uint32_t uSize;
    const char* pszWant;
  };
  const Case kCases[] = {
      {200, "SuddenDeathRiskScore -0.25, VehicleSafeOccupantBonus 15.00"},
      {30, "SuddenDeathRiskScore -0.25, V"},  // cut in the second term
      {12, "SuddenDeath"},                    // cut in the first
      {1, ""},
  };
  for (const Case& c : kCases) {
    char sz[256];
    std::memset(sz, 'x', sizeof(sz));
    AINodeMan::FormatScoreDetails(details.m_Slots, sz, c.uSize);
    EXPECT_STREQ(sz, c.pszWant) << c.uSize;
    EXPECT_EQ(sz[c.uSize], 'x') << "written past the buffer of " << c.uSize;
  }
  const AINodeScore none{};
  char sz[8] = "x";
  AINodeMan::FormatScoreDetails(none.m_Slots, sz, sizeof(sz));
  EXPECT_STREQ(sz, "");
}

// The sudden-death risk of a height: 1 - t / 480, t being the turns of
// rising water (15 s each) the height is worth plus the round time; none
// without rising water or without a round clock (-1), whatever the height.
TEST(AINodeSuddenDeath, TheRiskFallsWithTheTurnsTheWaterNeedsAndIsNoneWithoutRisingWaterOrRoundClock) {
  struct Case {
    const char* pszWhat;
    uint32_t uRise;  // the match's water rise setting; 2 rises 50 a turn here
    float fRoundTime, y, fRisk;
  };
  const Case kCases[] = {
      {"at the water line", 2, 120.0f, 0.0f, 0.75f},
      {"below it: no height", 2, 120.0f, -30.0f, 0.75f},
      {"two turns of water above it", 2, 120.0f, 100.0f, 0.6875f},
      {"twenty turns above it", 2, 120.0f, 1000.0f, 0.125f},
      {"out of reach of the round", 2, 120.0f, 1200.0f, 0.0f},
      {"far out of reach", 2, 120.0f, 5000.0f, 0.0f},
      {"no rising water", 0, 120.0f, 0.0f, 0.0f},
      {"no round clock", 2, -1.0f, 0.0f, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    ai_shot_test::ShotWorld world(1, 1, 1);
    world.SetRisingWater(c.uRise, 50.0f, 0.0f);
    world.m_pRound->SetRoundTime(c.fRoundTime);
    EXPECT_FLOAT_EQ(AINodeMan::GetSuddenDeathRisk(c.y), c.fRisk);
  }
}

// A crate whose alliance can be set, as a crate dropped for one alliance.
class AllianceCrate : public physics_world_test::WorldTestEntity {
 public:
  int32_t GetAlliance() override { return m_Alliance; }
  int32_t m_Alliance = -1;
};

// What lies at a place, in the match's world: a crate underfoot of another
// alliance counts as a drum (and a crate of none or the team's own is no
// drum); flames there keep every node but the start node away.
TEST(AINodeProximity, ACrateOfAnotherAllianceIsADrumAndFlamesRefuseEveryNodeButTheStart) {
  struct Case {
    const char* pszWhat;
    int32_t iType, iAlliance;
    uint32_t uFlag;
    bool bRefused;
  };
  const Case kCases[] = {
      {"a crate of the other alliance", TaskType_Crate, 1, AINodeMan::kProx_Barrel, false},
      {"a crate of the team's own alliance", TaskType_Crate, 0, 0u, false},
      {"a crate of no alliance", TaskType_Crate, -1, 0u, false},
      {"an oil drum", TaskType_OilDrum, -1, AINodeMan::kProx_Barrel, false},
      {"flames", TaskType_Flames, -1, AINodeMan::kProx_Flames, true},
      {"barrel flames", TaskType_BarrelFlames, -1, AINodeMan::kProx_Flames, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    ai_shot_test::ShotWorld world(1, 1, 1);
    world.Place(0, 0.0f, 12.0f);
    world.Place(1, 600.0f, 12.0f);
    AIShotMan shots(false, 1);
    AINodeMan nodes;
    world.StartTurn(shots, nodes);
    const float kX = 200.0f, kY = 12.0f;
    QebPtr<AllianceCrate> pThing = new AllianceCrate;
    pThing->m_Alliance = c.iAlliance;
    pThing->Place(c.iType, CollisionMask_SmallBox, kX, -kY, 0);
    pThing->SetCollisionActive(true);
    uint32_t uFlags = 0;
    int32_t iZarn = 0;
    nodes.ScanProximity(kX, kY, 0.0f, false, uFlags, iZarn, -1);
    EXPECT_EQ(uFlags, c.uFlag);
    EXPECT_EQ(iZarn, -1);
    // A node there, reached by a walk from the start node.
    nodes.StartSearch(0.0f, kY, -1, -1, 0.0f, 0.0f);
    const int32_t iNode =
        nodes.AddNode(kX, kY, 0, AINodeMan::kWalkRight, 0.5f, -1.0f, 0, -1, -1, 0.0f, false, false, 0.0f, 0.0f, 1, -1);
    if (c.bRefused) {
      EXPECT_EQ(iNode, AINodeMan::kInvalidAINodeID);
    } else {
      ASSERT_EQ(iNode, 1);
      EXPECT_EQ(nodes.GetNode(iNode)->m_ProximityFlags & c.uFlag, c.uFlag);
    }
    // The start node stands wherever the creature is.
    EXPECT_TRUE(nodes.StartSearch(kX, kY, -1, -1, 0.0f, 0.0f));
    ASSERT_EQ(nodes.GetNumNodes(), 1u);
    EXPECT_EQ(nodes.GetNode(0)->m_ProximityFlags & c.uFlag, c.uFlag);
    pThing->SetCollisionActive(false);
  }
}

// The flags of a scan are the union of what lies within reach, however
// many entities of a type there are and in whatever order they lie: one
// in reach sets its bit though others of its type lie out of reach, and a
// bit that one type has set never hides another type's.
TEST(AINodeProximity, TheFlagsAreTheUnionOfEveryTypeWithinReachWhateverTheOrder) {
  struct Thing {
    int32_t iType;
    float x;
    int32_t iAlliance;  // a crate's (-1 none)
  };
  struct Case {
    const char* pszWhat;
    std::vector<Thing> things;
    uint32_t uFlags;
  };
  constexpr float kFar = 2000.0f;
  const Case kCases[] = {
      {"drums out of reach before one within", {{TaskType_OilDrum, kFar, -1}, {TaskType_OilDrum, 5.0f, -1},
                                                 {TaskType_OilDrum, 10.0f, -1}}, AINodeMan::kProx_Barrel},
      {"everything out of reach", {{TaskType_OilDrum, kFar, -1}, {TaskType_Dynamite, -kFar, -1},
                                   {TaskType_Flames, kFar, -1}}, 0u},
      {"barrel flames and flames share a bit", {{TaskType_BarrelFlames, 8.0f, -1}, {TaskType_Flames, kFar, -1},
                                                {TaskType_Flames, 8.0f, -1}}, AINodeMan::kProx_Flames},
      {"a foreign crate underfoot, a drum, dynamite behind one out of reach",
       {{TaskType_Crate, 0.0f, 1}, {TaskType_OilDrum, 5.0f, -1}, {TaskType_Dynamite, kFar, -1},
        {TaskType_Dynamite, 5.0f, -1}},
       AINodeMan::kProx_Barrel | AINodeMan::kProx_Dynamite},
      {"each type once among many", {{TaskType_Dynamite, 6.0f, -1}, {TaskType_Flames, 7.0f, -1},
                                     {TaskType_OilDrum, 8.0f, -1}, {TaskType_Dynamite, 9.0f, -1},
                                     {TaskType_Flames, 10.0f, -1}, {TaskType_OilDrum, 11.0f, -1}},
       AINodeMan::kProx_Barrel | AINodeMan::kProx_Flames | AINodeMan::kProx_Dynamite},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    ai_shot_test::ShotWorld world(1, 1, 1);
    world.Place(0, -600.0f, 12.0f);
    world.Place(1, 600.0f, 12.0f);
    AIShotMan shots(false, 1);
    AINodeMan nodes;
    world.StartTurn(shots, nodes);
    const float kY = 12.0f;
    std::vector<QebPtr<AllianceCrate>> placed;
    for (const Thing& t : c.things) {
      placed.push_back(new AllianceCrate);
      placed.back()->m_Alliance = t.iAlliance;
      placed.back()->Place(t.iType, CollisionMask_SmallBox, t.x, -kY, 0);
      placed.back()->SetCollisionActive(true);
    }
    uint32_t uFlags = 0;
    int32_t iZarn = 0;
    nodes.ScanProximity(0.0f, kY, 0.0f, false, uFlags, iZarn, -1);
    EXPECT_EQ(uFlags, c.uFlags);
    EXPECT_EQ(iZarn, -1);
    for (auto& p : placed) p->SetCollisionActive(false);
  }
}

}  // namespace

// Ranked points: the awards file, the stake and the award of a match, the
// placements and the load from the "Ranked" board.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetDcDetect.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

class NetRankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    NetRank::Reset();
    NetLeaderboards::GetInstance()->Reset();
  }
  void TearDown() override {
    NetRank::Reset();
    NetRank::ClearTables();
    NetLeaderboards::GetInstance()->Reset();
    QebScript::Datum::ShutdownSystem();
  }
  // Reads the awards from the text of a file.
  static void Read(const std::string& strText) {
    const QebPtr<QebScript::Datum> root = QebScript::Datum::Parse("RankAwards.txt", strText.data(),
                                                                  strText.data() + strText.size());
    ASSERT_TRUE(root) << strText;
    NetRank::ReadAwards(root.Get());
  }
  static std::string Placements(int iCount) {
    std::string strText = "PlacementTable = { ";
    for (int i = 1; i <= iCount; ++i) strText += "RankPlacement" + std::to_string(i) + " = " + std::to_string(1000 - 100 * i) + "; ";
    return strText + "} ";
  }
  static std::string Icons(int iCount, size_t uLongAt = 99) {
    std::string strText = "PlacementIconTable = { ";
    for (int i = 0; i < iCount; ++i) {
      const std::string strName = static_cast<size_t>(i) == uLongAt ? std::string(64, 'x') : "Icon" + std::to_string(i);
      strText += "RankPlacementIcon" + std::to_string(i) + " = \"" + strName + "\"; ";
    }
    return strText + "} ";
  }
  // Loaded with these points.
  static void Loaded(int32_t iPoints) {
    NetRank::SetPoints(iPoints);
    NetRank::SetState(NetRank::kState_Ready);
  }
};

TEST_F(NetRankTest, TheStakeIsTheWorstAwardAndTheAwardGivesItBack) {
  Read("RankAwards = { Ranked2Player = { Position1 = 5; Position2 = -4; }\n"
       "Ranked4Player = { Position1 = 3; Position2 = 0; Position3 = -1; Position4 = -2; } }");
  EXPECT_EQ(NetRank::GetAward(1, 1), 3);
  EXPECT_EQ(NetRank::GetAward(1, 4), -2);
  EXPECT_EQ(NetRank::GetAward(1, 5), 0);  // positions without an entry give 0
  EXPECT_EQ(NetRank::GetAward(0, 2), -4);

  // Points 0: the stake charges nothing, and fourth place gives 0.
  Loaded(0);
  NetRank::ApplyEntryStake(1);
  EXPECT_EQ(NetRank::GetPoints(), 0);
  EXPECT_EQ(NetRank::GetPendingStake(), 0);
  NetRank::AwardPoints(1, 4, false);
  EXPECT_EQ(NetRank::GetPoints(), 0);

  // Points 10: 8 with a stake of 2 at entry, 13 after a win ...
  Loaded(10);
  NetRank::ApplyEntryStake(1);
  EXPECT_EQ(NetRank::GetPoints(), 8);
  EXPECT_EQ(NetRank::GetPendingStake(), 2);
  EXPECT_EQ(NetRank::GetPlacement(true), NetRank::PlacementOf(10));
  // ... uploaded as "Points" to "Ranked" each time.
  EXPECT_EQ(NetLeaderboards::GetInstance()->GetPendingWrite().strBoard, "Ranked");
  EXPECT_EQ(NetLeaderboards::GetInstance()->GetPendingWrite().strColumn, "Points");
  EXPECT_EQ(NetLeaderboards::GetInstance()->GetPendingWrite().iValue, 8);
  NetRank::AwardPoints(1, 1, false);
  EXPECT_EQ(NetRank::GetPoints(), 13);
  EXPECT_EQ(NetRank::GetPendingStake(), 0);
  EXPECT_EQ(NetLeaderboards::GetInstance()->GetPendingWrite().iValue, 13);
  // ... and a match left without its award keeps the stake.
  Loaded(10);
  NetRank::ApplyEntryStake(1);
  EXPECT_EQ(NetRank::GetPoints(), 8);
  // No award: the stake comes back, nothing more.
  NetRank::AwardPoints(1, 1, true);
  EXPECT_EQ(NetRank::GetPoints(), 10);

  // Not loaded: nothing is charged and nothing is uploaded.
  NetLeaderboards::GetInstance()->Reset();
  NetRank::Reset();
  NetRank::SetPoints(10);
  NetRank::ApplyEntryStake(1);
  EXPECT_EQ(NetRank::GetPoints(), 10);
  EXPECT_TRUE(NetLeaderboards::GetInstance()->GetPendingWrite().strBoard.empty());
  // Bad arguments are reported and clear the stake.
  QebAssertCapture asserts;
  Loaded(10);
  NetRank::ApplyEntryStake(1);
  NetRank::AwardPoints(2, 1, false);
  EXPECT_TRUE(asserts.HasExpression("Invalid gameType"));
  EXPECT_EQ(NetRank::GetPendingStake(), 0);
  NetRank::AwardPoints(1, 7, false);
  EXPECT_TRUE(asserts.HasExpression("Invalid position (1-6)"));
  EXPECT_EQ(NetRank::GetPoints(), 8);
}

TEST_F(NetRankTest, PlacementsFollowTheThresholdsAndIconsTheirTable) {
  Read("RankAwards = { " + Placements(10) + Icons(11) + " }");
  EXPECT_EQ(NetRank::GetThreshold(3), 700);
  Loaded(700);  // the third threshold, below the second
  EXPECT_EQ(NetRank::GetPlacement(false), 3u);
  EXPECT_EQ(NetRank::GetNextPlacementThreshold(), 800);
  Loaded(5000);
  EXPECT_EQ(NetRank::GetPlacement(false), 1u);
  EXPECT_EQ(NetRank::GetNextPlacementThreshold(), 0);
  Loaded(0);
  EXPECT_EQ(NetRank::GetPlacement(false), 10u);  // the last threshold is 0
  EXPECT_STREQ(NetRank::GetPlacementIcon(3), "Icon3");
  EXPECT_STREQ(NetRank::GetPlacementIcon(11), "Icon0");
  // Acknowledged points compare by placement once loaded.
  Loaded(850);
  NetRank::SetAcknowledgedPoints(650);
  EXPECT_EQ(NetRank::ComparePlacement(), 1);
  NetRank::SetAcknowledgedPoints(950);
  EXPECT_EQ(NetRank::ComparePlacement(), 2);
  NetRank::AcknowledgePoints();
  EXPECT_EQ(NetRank::GetAcknowledgedPoints(), 850);
  EXPECT_EQ(NetRank::ComparePlacement(), 0);
  EXPECT_TRUE(NetRank::MarkPointsSeen());
  NetRank::SetState(NetRank::kState_NotLoaded);
  EXPECT_EQ(NetRank::ComparePlacement(), 0);
  EXPECT_FALSE(NetRank::MarkPointsSeen());
  // Negative points are reported and held as 0.
  QebAssertCapture asserts;
  NetRank::SetPoints(-5);
  EXPECT_TRUE(asserts.HasExpression("Rank points should be a non-negative number"));
  EXPECT_EQ(NetRank::GetPoints(), 0);
}

TEST_F(NetRankTest, AnAwardKeepsTheBestPlacementReachedInTheProfile) {
  // Thresholds 900, 800, ... 0 (placement 1 from 900 points); a
  // two-player ranked match gives the winner 100 points and takes 100 from
  // the loser.
  Read("RankAwards = { Ranked2Player = { Position1 = 100; Position2 = -100; } " + Placements(10) + Icons(11) + " }");
  ProfileMan profiles;
  profiles.SetCurrentProfile(std::make_unique<PlayerProfile>(1, 1));
  const PlayerProfile& profile = *profiles.GetWebProfile();
  ASSERT_EQ(profile.GetHighestRank(), 10u);  // the starting rank
  struct Step {
    int32_t iPoints;  // before the match
    int32_t iPosition;
    uint32_t uBest;  // the profile's best placement after it
  };
  const Step steps[] = {
      {650, 1, 3},  // 750 points: placement 3, better than the start's 10
      {750, 2, 3},  // 650: placement 4, worse: the best stays
      {850, 2, 3},  // 750: placement 3 again, no better
      {750, 1, 2},  // 850: placement 2
      {0, 2, 2},    // held at 0 points: placement 10
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.iPoints);
    Loaded(step.iPoints);
    NetRank::ApplyEntryStake(0);
    NetRank::AwardPoints(0, step.iPosition, false);
    EXPECT_EQ(profile.GetHighestRank(), step.uBest);
  }
  // Not loaded, an award changes neither the points nor the best.
  NetRank::SetState(NetRank::kState_NotLoaded);
  NetRank::SetPoints(950);
  NetRank::AwardPoints(0, 1, false);
  EXPECT_EQ(profile.GetHighestRank(), 2u);
  // Without the player's profile the award is still counted.
  profiles.SetCurrentProfile(nullptr);
  Loaded(850);
  NetRank::AwardPoints(0, 1, false);
  EXPECT_EQ(NetRank::GetPoints(), 950);
}

TEST_F(NetRankTest, AwardsFilesWithTheWrongCountsOrLongNamesAreNotReadAndAMissingOneLeavesZeros) {
  struct Case {
    const char* pszWhat;
    std::string strText;
    const char* pszReport;
    bool bPlacements, bIcons;
  };
  const Case cases[] = {
      {"complete", "RankAwards = { " + Placements(10) + Icons(11) + " Other = { X = 1; } }", nullptr, true, true},
      {"nine placements", "RankAwards = { " + Placements(9) + Icons(11) + " }", "Wrong number of placements", false,
       true},
      {"ten icons", "RankAwards = { " + Placements(10) + Icons(10) + " }", "Wrong number of placements", true, false},
      {"a long icon", "RankAwards = { " + Placements(10) + Icons(11, 4) + " }", "Invalid placement icon name", true,
       true},
      {"a misnamed award", "RankAwards = { Ranked2Player = { Position1 = 2; Third = 4; } }",
       "Failed to read rank award for position", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    QebAssertCapture asserts;
    Read(c.strText);
    if (c.pszReport != nullptr)
      EXPECT_TRUE(asserts.HasExpression(c.pszReport));
    else
      EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_EQ(NetRank::GetThreshold(1), c.bPlacements ? 900 : 0);
    EXPECT_STREQ(NetRank::GetPlacementIcon(10), c.bIcons ? "Icon10" : "");
  }
  // The long name alone was not stored.
  Read("RankAwards = { " + Icons(11, 4) + " }");
  EXPECT_STREQ(NetRank::GetPlacementIcon(4), "");
  EXPECT_STREQ(NetRank::GetPlacementIcon(5), "Icon5");
  // The misnamed award kept the one it could read.
  Read("RankAwards = { Ranked2Player = { Position1 = 2; Third = 4; } }");
  EXPECT_EQ(NetRank::GetAward(0, 1), 2);
  EXPECT_EQ(NetRank::GetAward(0, 2), 0);

  QebAssertCapture asserts;
  EXPECT_FALSE(NetRank::LoadAwards("scripts:/scripts/NoSuchRankAwards.txt"));
  EXPECT_TRUE(asserts.HasExpression("Failed to load RankAwards.txt."));
  EXPECT_EQ(NetRank::GetThreshold(1), 0);
  EXPECT_STREQ(NetRank::GetPlacementIcon(0), "");
}

TEST_F(NetRankTest, ALoadAsksForTheRankedBoardAroundThePlayerOnceAProfileIsThere) {
  QebPtr<NetRank> pRank = new NetRank;
  NetRank& rank = *pRank;
  rank.Initialise();
  ProfileMan profiles;
  NetRank::RequestLoad();
  EXPECT_EQ(NetRank::GetState(), NetRank::kState_RefreshRequested);
  rank.LogicalUpdate(0.0f);
  EXPECT_EQ(NetRank::GetState(), NetRank::kState_RefreshRequested);  // no profile yet
  profiles.SetCurrentProfile(std::make_unique<PlayerProfile>(1, 1));
  rank.LogicalUpdate(0.0f);
  // Without access the read only asks for it: the load waits to ask again.
  EXPECT_EQ(NetLeaderboards::GetInstance()->GetRequestedBoard(), "Ranked");
  EXPECT_EQ(NetLeaderboards::GetInstance()->GetRequestedFilter(), "MyScore");
  EXPECT_EQ(NetRank::GetState(), NetRank::kState_Retry);
  // Without a platform the access request ends at once, refused: asked again.
  NetLeaderboards::GetInstance()->Update();
  rank.LogicalUpdate(0.0f);
  EXPECT_EQ(NetRank::GetState(), NetRank::kState_RefreshRequested);
  // A read that ends in an error leaves the points unknown (not 0).
  NetRank::SetPoints(40);
  NetRank::SetState(NetRank::kState_Requesting);
  NetLeaderboards::GetInstance()->SetStatus(NetLeaderboards::kError_Failed, 0);
  rank.LogicalUpdate(0.0f);
  EXPECT_EQ(NetRank::GetState(), NetRank::kState_NotLoaded);
  EXPECT_EQ(NetRank::GetPoints(), 40);
  NetLeaderboards::GetInstance()->SetStatus(0, 0);
  // A load asked for while loaded starts a new one.
  NetRank::SetState(NetRank::kState_Ready);
  NetRank::RequestLoad();
  EXPECT_EQ(NetRank::GetState(), NetRank::kState_RefreshRequested);
  // The task's death returns it to not loaded.
  rank.End();
  EXPECT_EQ(NetRank::GetState(), NetRank::kState_NotLoaded);
  // A second service is reported.
  QebAssertCapture asserts;
  { QebPtr<NetRank> pSecond = new NetRank; }
  EXPECT_TRUE(asserts.HasExpression("c_pTheInstance == 0"));
}

// A network match's ranked report: prepared when the result is recorded,
// sent once match tracking gives its verdict, dropped where nothing could
// ever give one. Tracking fails at once here (no confab runs), and a
// failed ranked two-player match costs its second place's award.
TEST_F(NetRankTest, TheRankedReportWaitsForTrackingsVerdictAndAFailedMatchTakesItsLoss) {
  Read("RankAwards = { Ranked2Player = { Position1 = 5; Position2 = -4; }\n"
       "Ranked4Player = { Position1 = 3; Position2 = 0; Position3 = -1; Position4 = -2; } }");
  MatchSpec::Initialise();
  MatchSpec::SetNumTeams(2);
  Platform::SetConfab(QebPlatform::Confab());
  QebPtr<NetSetup> pNet(new NetSetup);
  struct Row {
    const char* pszCase;
    bool bNetworkGame;
    uint32_t uLobbyType;
    bool bTracking;
    bool bRankService;
    bool bVerdict;        // tracking has failed by the report
    bool bPendingAfter;
    int32_t iPointsAfter;  // from 10
  } const kRows[] = {
      {"a local game prepares nothing", false, NetSetup::kLobbyType_RankedTwoPlayer, true, true, true, false, 10},
      {"no verdict yet: kept pending", true, NetSetup::kLobbyType_RankedTwoPlayer, true, true, false, true, 10},
      {"failed, ranked two players: second place", true, NetSetup::kLobbyType_RankedTwoPlayer, true, true, true, false, 6},
      {"failed, ranked four players: fourth place", true, NetSetup::kLobbyType_RankedFourPlayer, true, true, true, false, 8},
      {"failed, a public lobby: no points", true, NetSetup::kLobbyType_Public, true, true, true, false, 10},
      {"no tracking: dropped", true, NetSetup::kLobbyType_RankedTwoPlayer, false, true, false, false, 10},
      {"no rank service: dropped", true, NetSetup::kLobbyType_RankedTwoPlayer, true, false, true, false, 10},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    MatchSpec::SetIsNetworkGame(row.bNetworkGame);
    QebPtr<NetDcDetect> pTracking(row.bTracking ? new NetDcDetect : nullptr);
    QebPtr<NetRank> pRank(row.bRankService ? new NetRank : nullptr);
    Loaded(10);
    if (pTracking && row.bVerdict) {
      pTracking->StartTracking(1);
      pTracking->LogicalUpdate(0.0f);
      ASSERT_EQ(pTracking->GetResult(), NetDcDetect::kResult_Failed);
    }
    pNet->SetLobbyKind(row.uLobbyType);
    pNet->PrepareRankReport();
    EXPECT_EQ(pNet->IsRankReportPending(), row.bNetworkGame);
    if (row.bNetworkGame) {
      const int32_t iType = row.uLobbyType == NetSetup::kLobbyType_RankedTwoPlayer    ? 0
                            : row.uLobbyType == NetSetup::kLobbyType_RankedFourPlayer ? 1
                                                                                      : -1;
      EXPECT_EQ(pNet->GetRankReportType(), iType);
      EXPECT_EQ(pNet->GetRankReportResult(), 0) << "no round statistics: no result of this device's";
    }
    EXPECT_EQ(pNet->UpdateRankSubmission(), row.bPendingAfter);
    EXPECT_EQ(pNet->IsRankReportPending(), row.bPendingAfter);
    EXPECT_EQ(NetRank::GetPoints(), row.iPointsAfter);
    // A second call sends nothing more.
    pNet->ReportMatchEnd();
    EXPECT_EQ(NetRank::GetPoints(), row.iPointsAfter);
  }
  MatchSpec::SetIsNetworkGame(false);
}

}  // namespace

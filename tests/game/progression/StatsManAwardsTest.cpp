/*
 * Follows turn statistics on their way to the awards: turns are added to team records,
 * ComputeAwards finds the candidate team and value for an award, multiplies the value by that
 * award's bias to get a weight, and ranks the results by weight. The fixture supplies what this
 * needs, a StatsMan, a locked match and a live TeamLogic. The later tests call the static weight,
 * name and bias functions directly, or start a StatsMan of their own against a temporary script
 * directory. Biases are static and outlive a StatsMan, so a test that changes one has to leave it
 * at 1 for the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/progression/StatsMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// Three teams, each its own alliance, a team logic, and the biases at 1.
class StatsManAwardsTest : public ::testing::Test {
 protected:
  // The match spec can be edited only between OpenRepairedForEdit and the EndHack and LockMatch
  // pair, so the team layout goes in between. TeamLogic is made last, when the match it works on
  // is complete.
  void SetUp() override {
    for (uint32_t k = 0; k < StatsMan::kNumTeamStats; ++k) StatsMan::SetAwardBias(k, 1.0f);
    m_pStats = new StatsMan;
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(3);
    MatchSpec::SetNumAlliances(3);
    for (uint32_t t = 0; t < 3; ++t) {
      MatchSpec::SetTeamZarnCount(t, 1);
      MatchSpec::SetNumAllianceTeams(t, 1);
      // Slot 0 of alliance t holds team t, so no two teams are allied.
      MatchSpec::SetAllianceTeam(t, 0, t);
    }
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    m_pTeams = new TeamLogic;
  }
  // Both managers are released while the match spec still exists. The biases are reset here as
  // well because some tests leave one changed, such as the coward's 3 or the medic's -1, and tests
  // outside this fixture read the same static values.
  void TearDown() override {
    m_pTeams = nullptr;
    m_pStats = nullptr;
    if (MatchSpec::IsAlive()) MatchSpec::Kill();
    for (uint32_t k = 0; k < StatsMan::kNumTeamStats; ++k) StatsMan::SetAwardBias(k, 1.0f);
  }

  // Adds a finished turn straight to a team's record, passing by the manager's own current turn.
  // Statistics not listed stay at zero, and one listed twice would keep its last value.
  void AddTurn(uint32_t uTeam, std::initializer_list<std::pair<uint32_t, uint32_t>> stats) {
    TeamStats turn;
    for (const auto& [uStat, uValue] : stats) turn.m_auStats[uStat] = uValue;
    m_pStats->AddTurnToTeam(uTeam, turn);
  }

  QebPtr<StatsMan> m_pStats;
  QebPtr<TeamLogic> m_pTeams;
};

// Team 1's figures come to -170, which is held modulo 2^32 as 4294967126. Read as unsigned, that
// is far above anything team 0 reaches with 500 seconds, so the negative score wins the award and
// also becomes team 1's heaviest.
TEST_F(StatsManAwardsTest, BoringWrapsRoundInUnsignedArithmeticAndTakesTheAward) {
  AddTurn(1, {{TeamStats::kTurnSeconds, 30}, {TeamStats::kTurnsSkipped, 2}, {TeamStats::kDamage, 100}});
  AddTurn(0, {{TeamStats::kTurnSeconds, 500}});
  m_pStats->ComputeAwards();
  const AwardResult& boring = m_pStats->GetAwardCandidate(StatsMan::kTeamBoring);
  EXPECT_EQ(boring.m_Team, 1);
  EXPECT_EQ(boring.m_Value, 4294967296u - 170u);
  EXPECT_EQ(m_pStats->GetBestAwardForTeam(1), StatsMan::kTeamBoring);
  ASSERT_GT(m_pStats->GetAwardResultCount(), 0u);
  EXPECT_EQ(m_pStats->GetAwardResult(0).m_Award, StatsMan::kTeamBoring);  // the largest weight ranks first
}

// 90 / 3 and 60 / 2 both give 30, so the tie is exact, and team 0 keeps the award because an equal
// value does not displace the candidate already found. Team 2 has the most damage but no shots to
// divide by.
TEST_F(StatsManAwardsTest, AccurateAndCowardShareOneQuotientAndTiesGoToTheLowerTeam) {
  AddTurn(0, {{TeamStats::kDamage, 90}, {TeamStats::kShotsFired, 3}});
  AddTurn(1, {{TeamStats::kDamage, 60}, {TeamStats::kShotsFired, 2}});
  AddTurn(2, {{TeamStats::kDamage, 500}});  // never fired: no quotient
  // The bias changes the weight and leaves the value alone: both awards still report 30, while the
  // coward's weight becomes 30 * 3 = 90.
  StatsMan::SetAwardBias(StatsMan::kTeamCoward, 3.0f);
  m_pStats->ComputeAwards();
  for (int32_t iAward : {StatsMan::kTeamAccurate, StatsMan::kTeamCoward}) {
    EXPECT_EQ(m_pStats->GetAwardCandidate(iAward).m_Team, 0) << iAward;
    EXPECT_EQ(m_pStats->GetAwardCandidate(iAward).m_Value, 30u) << iAward;
  }
  EXPECT_EQ(m_pStats->GetAwardCandidate(StatsMan::kTeamCoward).m_Weighted, 90u);
}

// Team 2 leads in kills and damage but has surrendered by the time ComputeAwards runs, so the
// award passes to team 1 with a value of 10. Its statistics remain in its record; it is the team's
// standing that rules it out.
TEST_F(StatsManAwardsTest, TeamOfTheMatchNeedsATeamInPlayAndCandidatesKeepTheirHighest) {
  AddTurn(2, {{TeamStats::kKills, 5}, {TeamStats::kDamage, 200}});
  AddTurn(1, {{TeamStats::kKills, 1}, {TeamStats::kDamage, 10}});
  m_pTeams->Surrender(2, "test");
  m_pStats->ComputeAwards();
  EXPECT_EQ(m_pStats->GetAwardCandidate(StatsMan::kTeamOfTheMatch).m_Team, 1);
  EXPECT_EQ(m_pStats->GetAwardCandidate(StatsMan::kTeamOfTheMatch).m_Value, 10u);
  EXPECT_EQ(m_pStats->GetAwardCandidate(StatsMan::kTeamGreedy).m_Team, -1);  // 0 never takes a 0 candidate
}

TEST_F(StatsManAwardsTest, WithoutTeamLogicNoTeamTakesAnAward) {
  AddTurn(0, {{TeamStats::kKills, 3}, {TeamStats::kCratesCollected, 4}});
  // Releases the fixture's TeamLogic before the awards are asked for. The crates and kills added
  // above would otherwise earn team 0 something. Assigning null again in TearDown does nothing.
  m_pTeams = nullptr;
  for (uint32_t t = 0; t < 3; ++t) EXPECT_EQ(m_pStats->GetBestAwardForTeam(t), StatsMan::kTeamInvalid);
  EXPECT_EQ(m_pStats->GetAwardResultCount(), 0u);
}

// The medic's weight is 2 * -1 = -2, which as unsigned is 0xFFFFFFFE and so sorts ahead of the 9
// ropes and the 4 crates. Team 0 holds both of those awards, and its best is the heavier one, the
// ropes.
TEST_F(StatsManAwardsTest, NegativeBiasSortsFirstAndTheExchangeSortOrdersByWeight) {
  AddTurn(0, {{TeamStats::kCratesCollected, 4}, {TeamStats::kRopesFired, 9}});
  AddTurn(1, {{TeamStats::kHealthCratesCollected, 2}});
  StatsMan::SetAwardBias(StatsMan::kTeamMedic, -1.0f);
  m_pStats->ComputeAwards();
  // Three statistics were filled, so there are three results; an award that found no candidate
  // adds no entry to the list.
  ASSERT_EQ(m_pStats->GetAwardResultCount(), 3u);
  EXPECT_EQ(m_pStats->GetAwardResult(0).m_Award, StatsMan::kTeamMedic);
  EXPECT_EQ(m_pStats->GetAwardResult(0).m_Weighted, 0xFFFFFFFEu);
  EXPECT_EQ(m_pStats->GetAwardResult(1).m_Award, StatsMan::kTeamProRoper);
  EXPECT_EQ(m_pStats->GetAwardResult(2).m_Award, StatsMan::kTeamGreedy);
  EXPECT_EQ(m_pStats->GetBestAwardForTeam(0), StatsMan::kTeamProRoper);
}

// The results screen's view of each team: the image and key of its best
// award, and the no-award image and a blank key, without a report, for a
// team that took none.
TEST_F(StatsManAwardsTest, EachTeamShowsItsBestAwardOrTheNoAwardImage) {
  AddTurn(0, {{TeamStats::kKills, 3}, {TeamStats::kDamage, 100}});
  QebAssertCapture capture;
  uint16_t uImage = 0;
  XString key;
  // No ComputeAwards call comes before this one: adding the turn and asking for the display is
  // enough to get the award.
  m_pStats->GetTeamAwardDisplay(0, uImage, key);
  EXPECT_EQ(uImage, 452u);
  EXPECT_STREQ(key.c_str(), "Stat.Award.ZarnOfMatch");
  // Team 1 exists but took nothing, 5 is the last team record, and 6 and UINT32_MAX lie past the
  // records. The key still holds team 0's text on the first pass, so the blank result shows that
  // it is cleared and not just left alone.
  for (uint32_t uTeam : {1u, 5u, 6u, UINT32_MAX}) {
    m_pStats->GetTeamAwardDisplay(uTeam, uImage, key);
    EXPECT_EQ(uImage, 141u) << uTeam;
    EXPECT_STREQ(key.c_str(), "") << uTeam;
  }
  // Looking up a text key for kTeamInvalid reports this expression, so its absence shows that a
  // team without an award is dealt with before any such lookup.
  EXPECT_FALSE(capture.HasExpression("Award != kTeamInvalid"));
}

// A snapshot restore brings the team records back and works the awards out
// from them again; an unchanged block compares equal.
TEST_F(StatsManAwardsTest, ARestoredSnapshotRecomputesTheAwards) {
  AddTurn(1, {{TeamStats::kCratesCollected, 4}});
  std::vector<uint8_t> saved(m_pStats->GetDataSize(), 0);
  m_pStats->SaveData(saved.data());
  {
    QebAssertCapture capture;  // no awards file here
    m_pStats->Initialize();
  }
  // Initialize has emptied the team records and the candidates, so what is found after the restore
  // can come only from the saved block.
  EXPECT_EQ(m_pStats->GetAwardCandidate(StatsMan::kTeamGreedy).m_Team, -1);
  m_pStats->RestoreData(saved.data());
  // Has to follow RestoreData, since the awards are worked out from the team records and those
  // must be back first.
  m_pStats->PostRestoreSnapshot();
  EXPECT_EQ(m_pStats->GetAwardCandidate(StatsMan::kTeamGreedy).m_Team, 1);
  EXPECT_EQ(m_pStats->GetAwardCandidate(StatsMan::kTeamGreedy).m_Value, 4u);
  std::vector<uint8_t> again(saved.size(), 0);
  m_pStats->SaveData(again.data());
  // The same counter is passed to both comparisons. It is checked to be 0 after the first, so a
  // value above 0 after the second comes from the changed byte.
  uint32_t uDifferences = 0;
  m_pStats->CompareData(saved.data(), again.data(), &uDifferences, 0);
  EXPECT_EQ(uDifferences, 0u);
  again[4] ^= 1;  // the turn record's friendly damage
  m_pStats->CompareData(saved.data(), again.data(), &uDifferences, 0);
  EXPECT_GT(uDifferences, 0u);
}

// The product is limited to the signed 64-bit range and then cut to its low 32 bits. INT64_MAX
// therefore becomes 0xFFFFFFFF, the heaviest weight, while INT64_MIN becomes 0, so a hugely
// negative product weighs nothing although a small one such as -2 weighs almost the maximum.
TEST(StatsManAwardsWeightTest, WeightsAreUnsignedAndNeverOutOfRange) {
  struct Case {
    uint32_t uValue;
    float fBias;
    uint32_t uExpected;
  };
  const Case aCases[] = {
      {0xFFFFFFFEu, 0.5f, 0xFFFFFFFEu},                                  // passes unweighted
      {100u, 1.5f, 150u},                                                 // truncated product
      {10u, 0.25f, 2u},                                                   // toward zero
      {2u, -1.0f, 0xFFFFFFFEu},                                           // negative: large unsigned
      {100u, std::numeric_limits<float>::quiet_NaN(), 0u},                // NaN weighs nothing
      {4000000000u, 1e30f, static_cast<uint32_t>(INT64_MAX)},             // clamped at the top
      {4000000000u, -1e30f, static_cast<uint32_t>(static_cast<uint64_t>(INT64_MIN))},
      {7u, std::numeric_limits<float>::infinity(), static_cast<uint32_t>(INT64_MAX)},
  };
  for (const Case& c : aCases) EXPECT_EQ(StatsMan::WeightValue(c.uValue, c.fBias), c.uExpected) << c.uValue << " " << c.fBias;
}

TEST(StatsManAwardsNamesTest, NamesImagesAndTextKeys) {
  EXPECT_STREQ(StatsMan::GetAwardName(0), "kTeamOfTheMatch");
  EXPECT_STREQ(StatsMan::GetAwardName(16), "kTeamMedic");
  EXPECT_STREQ(StatsMan::GetAwardName(17), "Unknown Award");
  EXPECT_STREQ(StatsMan::GetAwardName(-1), "Unknown Award");
  EXPECT_EQ(StatsMan::GetAwardImageId(0), 452u);
  XString key;
  StatsMan::GetAwardTextKey(0, key);
  EXPECT_STREQ(key.c_str(), "Stat.Award.ZarnOfMatch");
  // Names out of range were answered above with a fixed text. Images and text keys out of range
  // also raise a report, so the capture has to be in place before they are asked for.
  QebAssertCapture capture;
  EXPECT_EQ(StatsMan::GetAwardImageId(17), StatsMan::kNoAwardImageId);
  EXPECT_TRUE(capture.HasExpression("Award != kNumTeamStats"));
  // The key still holds the text of award 0, so the blank string below shows that a failed lookup
  // clears it.
  StatsMan::GetAwardTextKey(-1, key);
  EXPECT_TRUE(capture.HasExpression("Award != kTeamInvalid"));
  EXPECT_STREQ(key.c_str(), "");
}

TEST(StatsManAwardsBiasTest, TheShippedBiasFileNamesEveryAwardAndMissingBlocksKeepTheirBias) {
  // The test reads the real data file, so this variable has to name the root of the source tree;
  // without it the test fails and is not skipped.
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  ASSERT_NE(pszSource, nullptr);
  std::ifstream file(std::string(pszSource) + "/data/Scripts/Awards.txt");
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  const std::string strText = text.str();
  QebPtr<QebScript::Datum> pTree =
      QebScript::Datum::Parse("Awards.txt", strText.c_str(), strText.c_str() + strText.size());
  ASSERT_TRUE(pTree);
  // A value the file does not contain, so that reading back 1 shows the file's bias was stored
  // over it.
  StatsMan::SetAwardBias(3, 7.0f);
  EXPECT_EQ(StatsMan::LoadAwardBiases(pTree.Get()), 17u);
  EXPECT_EQ(StatsMan::GetAwardBias(3), 1.0f);

  // One award has a bias, one has an empty block and the rest have no block. The count returned is
  // of biases taken, here 1, and award 16 keeps the 4 it was given because its block holds no
  // bias.
  const char kPartial[] = "Awards = { kTeamBoring = { bias = 2.5; } kTeamMedic = { } }\n";
  QebPtr<QebScript::Datum> pPartial = QebScript::Datum::Parse("Awards.txt", kPartial, kPartial + std::strlen(kPartial));
  ASSERT_TRUE(pPartial);
  StatsMan::SetAwardBias(16, 4.0f);
  QebAssertCapture capture;
  EXPECT_EQ(StatsMan::LoadAwardBiases(pPartial.Get()), 1u);
  EXPECT_TRUE(capture.HasExpression("pAwardData != NULL && \"Failed to find award data!\""));
  EXPECT_EQ(StatsMan::GetAwardBias(1), 2.5f);
  EXPECT_EQ(StatsMan::GetAwardBias(16), 4.0f);
  // These tests have no fixture to reset the static biases. Award 3 needs no reset, as the full
  // file already put it back to 1.
  StatsMan::SetAwardBias(1, 1.0f);
  StatsMan::SetAwardBias(16, 1.0f);
}

}  // namespace

namespace {

// The statistics manager reads the award biases from the boot scripts when
// it starts: without the file it says so and keeps the biases it has; with
// it, the file's biases take effect.
TEST(StatsManAwardsBiasTest, InitializeReadsTheBiasFileOrReportsItsAbsence) {
  namespace fs = std::filesystem;
  // A known starting value, so that the check after the failed load can tell a kept bias from a
  // changed one.
  StatsMan::SetAwardBias(StatsMan::kTeamBoring, 1.0f);
  {
    QebAssertCapture capture;
    QebPtr<StatsMan> pStats = new StatsMan;
    pStats->Initialize();
    EXPECT_TRUE(capture.HasExpression("Failed to load /Scripts/Awards.txt!"));
    EXPECT_EQ(StatsMan::GetAwardBias(StatsMan::kTeamBoring), 1.0f);
  }
  const fs::path root = fs::temp_directory_path() / "StatsManAwardsBiasTest";
  // Clears whatever an interrupted earlier run may have left behind.
  fs::remove_all(root);
  fs::create_directories(root / "Scripts");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before Initialize opens it.
  std::ofstream(root / "Scripts" / "Awards.txt") << "Awards = { kTeamBoring = { bias = 3.0; } }\n";
  IXStorage* pFiles = QebGetDefaultFileSystem();
  // Holds the old default file system while another stands in its place; the Release near the end
  // balances this reference.
  pFiles->AddRef();
  QebPtr<XMultiStorage> pRoot = XMultiStorage::Create();
  pRoot->AddStorage(pFiles);
  // Points the boot scripts alias at the temporary directory, with the original file system still
  // doing the reading. The path needs its closing slash because the file's relative path is
  // appended to it.
  pRoot->AddAlias("bootScripts", (root.string() + "/").c_str(), pFiles);
  QebSetDefaultFileSystem(pRoot.Get());
  {
    QebAssertCapture capture;
    QebPtr<StatsMan> pStats = new StatsMan;
    pStats->Initialize();
    EXPECT_FALSE(capture.HasExpression("Failed to load /Scripts/Awards.txt!"));
    EXPECT_EQ(StatsMan::GetAwardBias(StatsMan::kTeamBoring), 3.0f);
  }
  // The original goes back as the default before the extra reference is dropped, so it is held
  // throughout.
  QebSetDefaultFileSystem(pFiles);
  pFiles->Release();
  StatsMan::SetAwardBias(StatsMan::kTeamBoring, 1.0f);
  fs::remove_all(root);
}

}  // namespace

/*
 * Feeds the level profiler made-up frame times and checks its histogram, its statistics, the
 * database they are folded into and the line fitted across levels. A level runs from BeginLevel
 * through recorded samples to EndLevel, which computes the statistics and, for a known mission
 * with enough frames, folds them into that mission's record and writes the file. The database
 * path, mission source and assert hook are set from outside the profiler, so the fixture installs
 * them before creating it and puts them back afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/matchspec/MatchSpec.h"
#include "game/profiler/LevelProfiler.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/XFileSystemStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace {

namespace fs = std::filesystem;

// A global, because the profiler takes its mission source as a plain function pointer that cannot
// carry state.
int32_t g_iMission = 0;
int32_t Mission() { return g_iMission; }

std::vector<std::string> g_Asserts;
// Keeps only the expression text, so a test can expect a report and compare it like any other
// value.
void CaptureAssert(const char*, const char*, int32_t, const char* pszExpression) {
  g_Asserts.push_back(pszExpression);
}

class LevelProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time from sharing a database.
    file = fs::temp_directory_path() / ("qeb_profiledb_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove(file);
    LevelProfiler::SetDatabaseFile(file.string());
    LevelProfiler::SetMissionIdSource(&Mission);
    previous = QebSetAssertHook(&CaptureAssert);
    g_Asserts.clear();
    p = LevelProfiler::Create();
  }
  void TearDown() override {
    LevelProfiler::Destroy();
    QebSetAssertHook(previous);
    LevelProfiler::SetDatabaseFile(LevelProfiler::kDatabaseName);
    LevelProfiler::SetMissionIdSource(nullptr);
    fs::remove(file);
  }

  // Plays a level of n frames, each of the given total microseconds.
  void Play(int32_t mission, uint32_t n, uint64_t us) {
    g_iMission = mission;
    p->BeginLevel();
    // Splitting by subtraction keeps the total exact for odd values: 2001 becomes 1000 and 1001.
    for (uint32_t i = 0; i < n; ++i) p->RecordSample(us / 2, us - us / 2);
    p->EndLevel();
  }

  std::vector<uint8_t> ReadFile() const {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  fs::path file;
  LevelProfiler* p = nullptr;
  QebAssertHook previous = nullptr;
};

TEST_F(LevelProfilerTest, SingletonReportsASecondCreation) {
  EXPECT_EQ(LevelProfiler::GetInstance(), p);
  // A second Create hands back the existing instance and reports it, so callers still get a usable
  // pointer.
  EXPECT_EQ(LevelProfiler::Create(), p);
  ASSERT_EQ(g_Asserts.size(), 1u);
  EXPECT_EQ(g_Asserts[0], "c_pTheInstance == 0");
}

TEST_F(LevelProfilerTest, BucketsRoundToATenthOfAMillisecondAndOverflowAt199) {
  g_iMission = 0;
  p->BeginLevel();
  p->RecordSample(100, 149);    // 2.49 -> bucket 2 (0.1 ms steps of 100 us)
  p->RecordSample(100, 150);    // 2.5 + 0.5 -> bucket 3
  // 19850 us is 198.5 steps, which rounds up to the last bucket by itself. The next sample, 1000
  // steps, gets there only by being capped.
  p->RecordSample(9925, 9925);  // 19.85 ms -> bucket 199
  p->RecordSample(50000, 50000);
  EXPECT_EQ(p->GetBucket(2), 1u);
  EXPECT_EQ(p->GetBucket(3), 1u);
  EXPECT_EQ(p->GetBucket(199), 2u);
  p->EndLevel();
  EXPECT_EQ(p->GetFrames(), 4u);
  // Two of the four frames are in the last bucket, whether they were capped or not.
  EXPECT_FLOAT_EQ(p->GetStatistic(LevelProfiler::kOverflow), 0.5f);
  EXPECT_FLOAT_EQ(p->GetStatistic(5 + LevelProfiler::kOverflow), 0.5f);
}

TEST_F(LevelProfilerTest, StatisticsOfAKnownHistogram) {
  // Mission 0 belongs to no record, so the statistics can be checked without a database being
  // written.
  g_iMission = 0;
  p->BeginLevel();
  // 100 samples: 90 at bucket 10, 5 at 20, 4 at 30, 1 at 40.
  for (int i = 0; i < 90; ++i) p->RecordSample(500, 500);
  for (int i = 0; i < 5; ++i) p->RecordSample(1000, 1000);
  for (int i = 0; i < 4; ++i) p->RecordSample(1500, 1500);
  p->RecordSample(2000, 2000);
  p->EndLevel();
  // c95 = 95 falls in bucket 30 (f = 95), c99 = 99 in bucket 30 as well.
  EXPECT_NEAR(p->GetStatistic(LevelProfiler::kMean), 0.1f * (900 + 100 + 120 + 40) / 100.0f, 1e-5f);
  // The running totals are 90, 95, 99 and 100. The 95th percentile passes over bucket 20, whose
  // total only equals 95, whereas the 99th is still taken from bucket 30, whose total equals 99.
  // The band between them is the four frames of bucket 30.
  EXPECT_NEAR(p->GetStatistic(LevelProfiler::kPercentile95), 3.0f, 1e-5f);
  EXPECT_NEAR(p->GetStatistic(LevelProfiler::kPercentile99), 3.0f, 1e-5f);
  EXPECT_NEAR(p->GetStatistic(LevelProfiler::kBandMean), 3.0f, 1e-5f);
  EXPECT_FLOAT_EQ(p->GetStatistic(LevelProfiler::kOverflow), 0.0f);
}

TEST_F(LevelProfilerTest, BandSpanningBuckets) {
  g_iMission = 0;
  p->BeginLevel();
  // 200 samples: c95 = 190, c99 = 198. 188 at bucket 10, 6 at 20, 6 at 30.
  for (int i = 0; i < 188; ++i) p->RecordSample(500, 500);
  for (int i = 0; i < 6; ++i) p->RecordSample(1000, 1000);
  for (int i = 0; i < 6; ++i) p->RecordSample(1500, 1500);
  p->EndLevel();
  // The running totals are 188, 194 and 200, so 190 is reached in bucket 20 and 198 in bucket 30.
  EXPECT_NEAR(p->GetStatistic(LevelProfiler::kPercentile95), 2.0f, 1e-5f);
  EXPECT_NEAR(p->GetStatistic(LevelProfiler::kPercentile99), 3.0f, 1e-5f);
  // band: bucket 20 holds 190..193 (4), bucket 30 holds 194..197 (4) -> mean 2.5 ms
  EXPECT_NEAR(p->GetStatistic(LevelProfiler::kBandMean), 0.1f * (20 * 4 + 30 * 4) / 8.0f, 1e-5f);
}

TEST_F(LevelProfilerTest, ShortLevelsAndUnknownMissionsChangeNothing) {
  // One frame short of the minimum: mission 3 would use record 2, which must stay empty, and no
  // file may appear.
  Play(3, LevelProfiler::kMinFrames - 1, 1000);
  EXPECT_EQ(p->GetLevel(2).uRounds, 0u);
  EXPECT_FALSE(fs::exists(file));
  // Valid missions run from 1 to 20, so 0 and 21 lie just outside on either side. Their frames are
  // still counted; only the folding is skipped.
  Play(0, LevelProfiler::kMinFrames, 1000);
  Play(21, LevelProfiler::kMinFrames, 1000);
  EXPECT_EQ(p->GetFrames(), LevelProfiler::kMinFrames);
  EXPECT_FALSE(fs::exists(file));
  for (int i = 0; i < LevelProfiler::kLevels; ++i) EXPECT_EQ(p->GetLevel(i).uRounds, 0u);
}

TEST_F(LevelProfilerTest, FoldingWritesTheDatabaseAsLittleEndianRecords) {
  Play(2, 4000, 1000);
  Play(2, 6000, 3000);
  const LevelProfiler::LevelRecord& r = p->GetLevel(1);
  EXPECT_EQ(r.uRounds, 2u);
  // Rounds carry equal weight however long they were: (4000 + 6000) / 2 = 5000 frames, and
  // likewise a mean of 2 ms rather than the 2.2 ms that weighting by frames would give.
  EXPECT_EQ(r.iFrames, 5000);
  EXPECT_NEAR(r.afStats[LevelProfiler::kMean], 2.0f, 1e-4f);  // (1.0 + 3.0) / 2
  std::vector<uint8_t> bytes = ReadFile();
  ASSERT_EQ(bytes.size(), 960u);
  // A record takes 48 bytes, 20 of them make 960, and mission 2 is record 1. Frames are at offset
  // 0, rounds at 4 and the statistics from 8 on.
  const uint8_t* rec = bytes.data() + 48;
  EXPECT_EQ(rec[0] | rec[1] << 8 | rec[2] << 16 | rec[3] << 24, 5000);
  EXPECT_EQ(rec[4], 2);
  // Built from single bytes, so the check does not depend on the byte order of the machine. The
  // cast keeps the top byte from being shifted into the sign bit of an int.
  uint32_t bits = rec[8] | rec[9] << 8 | rec[10] << 16 | static_cast<uint32_t>(rec[11]) << 24;
  float mean;
  std::memcpy(&mean, &bits, 4);
  EXPECT_FLOAT_EQ(mean, r.afStats[0]);
  for (float f : r.afStats) EXPECT_FALSE(std::isnan(f));

  // A new profiler reads the database back.
  LevelProfiler::Destroy();
  p = LevelProfiler::Create();
  g_iMission = 2;
  // The new instance is asked for its table only after BeginLevel, by which time the database has
  // been read.
  p->BeginLevel();
  EXPECT_TRUE(p->AreComparisonLevelsLoaded());
  EXPECT_EQ(p->GetLevel(1).iFrames, 5000);
  EXPECT_FLOAT_EQ(p->GetPosition(), 10.0f);  // the only level scores 10
}

TEST_F(LevelProfilerTest, FitNeedsSixLevelsAndDistinctScores) {
  float pos, target;
  int32_t needed;
  for (int level = 1; level <= 5; ++level) Play(level, 4000, 1000 * level);
  EXPECT_EQ(p->GetUsableLevels(), 5u);
  EXPECT_TRUE(p->IsFitValid());
  // The fit over five levels is valid in itself, but a result is withheld until six are usable.
  // The call then gives the number still missing and a position of -1.
  EXPECT_FALSE(p->GetResult(pos, target, needed));
  EXPECT_EQ(needed, 1);
  EXPECT_FLOAT_EQ(pos, -1.0f);
  Play(6, 4000, 6000);
  EXPECT_TRUE(p->GetResult(pos, target, needed));
  EXPECT_EQ(needed, 0);
  // Band means rise by 1 ms per level, scores by 2: gradient 0.5 ms per point.
  EXPECT_NEAR(p->GetGradient(), 0.5f, 1e-3f);
  EXPECT_NEAR(pos, 10.0f, 1e-3f);
  EXPECT_NEAR(p->GetScore(0), 0.0f, 1e-4f);
  // Mission 7 was never played, and -1 marks a level without a score.
  EXPECT_FLOAT_EQ(p->GetScore(6), -1.0f);
}

TEST_F(LevelProfilerTest, EqualBandMeansScoreTenAndLeaveTheFitInvalid) {
  for (int level = 1; level <= 3; ++level) Play(level, 4000, 2000);
  for (int level = 0; level < 3; ++level) EXPECT_FLOAT_EQ(p->GetScore(level), 10.0f);
  // Equal scores leave no spread to fit a line through, so there is no gradient.
  EXPECT_FALSE(p->IsFitValid());
  float pos, target;
  int32_t needed;
  EXPECT_FALSE(p->GetResult(pos, target, needed));
  EXPECT_EQ(needed, 3);
}

TEST_F(LevelProfilerTest, DamagedDatabasesAreNotUsed) {
  {
    std::ofstream out(file, std::ios::binary);
    out << std::string(100, 'x');  // short
  }
  g_iMission = 1;
  p->BeginLevel();
  // The flag is set although the file was refused, so it tells that loading has been done, not
  // that the table holds data.
  EXPECT_TRUE(p->AreComparisonLevelsLoaded());
  EXPECT_EQ(p->GetLevel(0).uRounds, 0u);
  EXPECT_FALSE(g_Asserts.empty());

  std::vector<uint8_t> bytes(960, 0);
  const uint32_t nanBits = 0x7FC00000u;
  // Offset 8 is the first statistic of record 0; a single NaN is enough to have the whole table
  // refused.
  std::memcpy(bytes.data() + 8, &nanBits, 4);
  LevelProfiler::LevelRecord levels[LevelProfiler::kLevels] = {};
  // A value put there beforehand shows whether a refused load has touched the caller's table.
  levels[0].uRounds = 9;
  EXPECT_FALSE(LevelProfiler::FromBytes(bytes.data(), 960, levels));
  EXPECT_EQ(levels[0].uRounds, 9u);  // unchanged
  EXPECT_FALSE(LevelProfiler::FromBytes(bytes.data(), 959, levels));
}

// A database of huge (finite) band means overflows the fit: there is no
// result rather than one of infinities, and the file written back still
// loads.
TEST_F(LevelProfilerTest, ExtremeDatabaseValuesGiveNoResultAndStayLoadable) {
  LevelProfiler::LevelRecord levels[LevelProfiler::kLevels] = {};
  for (int i = 0; i < LevelProfiler::kLevels; ++i) {
    levels[i].iFrames = 5000;
    levels[i].uRounds = 1;
    // Single values stay below the largest float, about 3.4e38, but the sum of just two of the
    // large ones exceeds it.
    for (int s = 0; s < LevelProfiler::kStatistics; ++s) levels[i].afStats[s] = (i % 2 ? 3.0e38f : 1.0e30f) + s;
  }
  uint8_t bytes[LevelProfiler::kDatabaseBytes];
  LevelProfiler::ToBytes(levels, bytes);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
  // Only record 0 is folded again; the other records go back into the file with their extreme
  // values.
  Play(1, 4000, 1000);
  float pos = 0.0f, target = 0.0f;
  int32_t needed = 0;
  EXPECT_FALSE(p->GetResult(pos, target, needed));
  const std::vector<uint8_t> written = ReadFile();
  ASSERT_EQ(written.size(), LevelProfiler::kDatabaseBytes);
  LevelProfiler::LevelRecord back[LevelProfiler::kLevels] = {};
  // Loading refuses NaN, so success here shows that the overflow did not reach the stored
  // statistics.
  EXPECT_TRUE(LevelProfiler::FromBytes(written.data(), static_cast<uint32_t>(written.size()), back));
}

TEST_F(LevelProfilerTest, SectionsAreTimedOnlyWhileActive) {
  // Before BeginLevel the profiler is inactive, and section calls have no effect.
  p->StartSection1();
  p->EndSection1();
  p->StartSection2();
  p->EndSection2();
  g_iMission = 0;
  p->BeginLevel();
  p->StartSection1();
  p->EndSection1();
  p->StartSection2();
  p->EndSection2();
  p->SetPaused(true);
  p->StartSection1();
  p->EndSection1();
  p->StartSection2();
  p->EndSection2();
  p->SetPaused(false);
  p->EndSection2();  // no start: nothing recorded
  p->EndLevel();
  // Of the section pairs above, only the one inside the level and outside the pause makes a frame.
  // The lone end adds none.
  EXPECT_EQ(p->GetFrames(), 1u);
  EXPECT_FALSE(p->IsActive());
}

// The database is "common:/ProfileDB_0" of the root storage, and the level
// is the MatchSpec's MissionID.
TEST_F(LevelProfilerTest, DefaultsUseTheRootStorageAndTheMatchMissionId) {
  const fs::path common = file.string() + "_common";
  fs::create_directories(common);
  QebPtr<XMultiStorage> root(new XMultiStorage());
  QebPtr<XFileSystemStorage> disk(new XFileSystemStorage());
  ASSERT_EQ(root->AddStorage(disk), S_OK);
  ASSERT_EQ(root->AddAlias("common", common.c_str(), nullptr), S_OK);
  QebSetDefaultFileSystem(root);
  // The fixture pointed the profiler at a temporary file and a mission source of its own; both go
  // back to their defaults here, so that the root storage and the match are used.
  LevelProfiler::SetDatabaseFile(LevelProfiler::kDatabaseName);
  LevelProfiler::SetMissionIdSource(nullptr);

  // No match is set up: no MissionID, nothing folded.
  MatchSpec::Kill();
  EXPECT_EQ(LevelProfiler::MatchMissionId(), 0);
  p->BeginLevel();
  // Enough frames to be folded, so the missing file can only be due to the missing MissionID.
  for (uint32_t i = 0; i < LevelProfiler::kMinFrames; ++i) p->RecordSample(500, 500);
  p->EndLevel();
  EXPECT_FALSE(fs::exists(common / "ProfileDB_0"));

  // A locked match with MissionID 4 folds into record 3 of the database.
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  // The MissionID is set while the match is open, then the match is repaired and locked before it
  // is read.
  MatchSpec::SetMissionID(4);
  QebPtr<QebScript::Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  MatchSpec::LockMatch();
  EXPECT_EQ(LevelProfiler::MatchMissionId(), 4);
  p->BeginLevel();
  for (uint32_t i = 0; i < LevelProfiler::kMinFrames; ++i) p->RecordSample(500, 500);
  p->EndLevel();
  MatchSpec::Kill();
  EXPECT_EQ(p->GetLevel(3).uRounds, 1u);
  ASSERT_TRUE(fs::exists(common / "ProfileDB_0"));
  EXPECT_EQ(fs::file_size(common / "ProfileDB_0"), 960u);

  // A database with bytes after the table is reported but still used.
  {
    std::ofstream out(common / "ProfileDB_0", std::ios::binary | std::ios::app);
    out << "tail";
  }
  // A fresh instance is needed to have the lengthened file read again. The reports are cleared
  // after creating it, so the list compared below holds only those of the load.
  LevelProfiler::Destroy();
  p = LevelProfiler::Create();
  g_Asserts.clear();
  p->BeginLevel();
  EXPECT_TRUE(p->AreComparisonLevelsLoaded());
  EXPECT_EQ(p->GetLevel(3).uRounds, 1u);
  EXPECT_EQ(g_Asserts, (std::vector<std::string>{"inFile.eof()"}));

  // The default storage is released before its folder is deleted, so later tests do not resolve
  // paths into it.
  QebReleaseDefaultFileSystem();
  std::error_code ec;
  // The overload with an error code does not throw, so a failed clean-up does not fail the test.
  fs::remove_all(common, ec);
}

// A database that cannot be written is reported and the table is kept.
TEST_F(LevelProfilerTest, AnUnwritableDatabaseIsReported) {
  // Nothing exists at the file path, so the folders below it are missing too and opening the
  // database for writing fails.
  LevelProfiler::SetDatabaseFile((file / "no" / "such" / "folder" / "ProfileDB_0").string());
  Play(5, LevelProfiler::kMinFrames, 1000);
  // The fold is already in memory when the write fails, and it is not undone.
  EXPECT_EQ(p->GetLevel(4).uRounds, 1u);
  EXPECT_NE(std::find(g_Asserts.begin(), g_Asserts.end(), "!outFile.fail()"), g_Asserts.end());
}

}  // namespace

/*
 * Checks the message spool by itself: which levels it keeps, where it stops recording, how nested
 * starts share it and that several threads can report at once. The spool is one shared store, so
 * each test runs between the fixture's start and stop, and the last stop empties it. A test that
 * uses up the fixture's start must start the spool again before TearDown.
 */
#include "qeb/qebscript/Spool.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "qeb/xbase/XString.h"

using QebScript::Spool;

namespace {

class SpoolTest : public ::testing::Test {
 protected:
  void SetUp() override { Spool::Start(); }
  void TearDown() override { Spool::Stop(); }
};

TEST_F(SpoolTest, SixtyThirdFailureFillsTheStopLine) {
  const uint32_t base = Spool::GetCount();
  ASSERT_EQ(base, 0u);
  for (int i = 0; i < 62; ++i) Spool::Report(0, "failure %d\n", i);
  EXPECT_EQ(Spool::GetCount(), 62u);
  EXPECT_FALSE(Spool::IsFull());
  EXPECT_STREQ(Spool::Get(61).c_str(), "failure 61\n");

  // The first 62 messages take places 0 to 61. The next takes 62 and brings the stop line into 63
  // with it, so the count goes from 62 straight to 64.
  Spool::Report(0, "failure %d\n", 62);
  EXPECT_EQ(Spool::GetCount(), 64u);
  EXPECT_TRUE(Spool::IsFull());
  EXPECT_STREQ(Spool::Get(62).c_str(), "failure 62\n");
  EXPECT_STREQ(Spool::Get(63).c_str(), "Too many errors. Stopped recording\n");

  Spool::Report(0, "failure %d\n", 63);
  EXPECT_EQ(Spool::GetCount(), 64u);
  EXPECT_STREQ(Spool::Get(63).c_str(), "Too many errors. Stopped recording\n");
}

TEST_F(SpoolTest, LevelsAndContinuations) {
  Spool::Report(3, "quiet\n");
  // Level 4 continues the message before it and shares its fate: dropped after levels 3 and 7,
  // kept after level 0. Of the messages below, four stay.
  Spool::Report(4, "\t...from quiet\n");
  EXPECT_EQ(Spool::GetCount(), 0u);

  Spool::Report(0, "failure\n");
  Spool::Report(4, "\t...from failure\n");
  Spool::Report(1, "warning\n");
  Spool::Report(2, "recorded\n");
  Spool::Report(7, "ignored\n");
  Spool::Report(4, "\t...from ignored\n");
  ASSERT_EQ(Spool::GetCount(), 4u);
  EXPECT_STREQ(Spool::Get(1).c_str(), "\t...from failure\n");
  EXPECT_STREQ(Spool::Get(3).c_str(), "recorded\n");
}

TEST_F(SpoolTest, NestedStartsKeepMessagesUntilTheLastStop) {
  Spool::Report(0, "kept\n");
  Spool::Start();
  Spool::Start();
  Spool::Stop();
  EXPECT_EQ(Spool::GetCount(), 1u);
  Spool::Stop();
  EXPECT_EQ(Spool::GetCount(), 1u);  // the fixture's start still holds it
  Spool::Stop();
  EXPECT_EQ(Spool::GetCount(), 0u);
  Spool::Report(0, "dropped while stopped\n");
  EXPECT_EQ(Spool::GetCount(), 0u);
  Spool::Start();  // for the fixture's stop
}

TEST_F(SpoolTest, LongMessageIsCutTo1023Characters) {
  const std::string text(2000, 'x');
  Spool::Report(0, "%s", text.c_str());
  ASSERT_EQ(Spool::GetCount(), 1u);
  EXPECT_EQ(Spool::Get(0).GetLength(), 1023u);
}

TEST_F(SpoolTest, ReportsFromManyThreadsAreAllKept) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 10; ++i) Spool::Report(0, "thread %d message %d\n", t, i);
    });
  for (auto& th : threads) th.join();
  // Four threads with ten messages each stay below the limit of the spool, so a smaller count
  // could only mean a lost report.
  EXPECT_EQ(Spool::GetCount(), 40u);
}

TEST_F(SpoolTest, OutOfRangeIndexIsReportedAndEmpty) {
  Spool::Report(0, "one\n");
  // Only index 0 is in use. An index beyond the count gives an empty string.
  EXPECT_EQ(Spool::Get(5).GetLength(), 0u);
}

}  // namespace

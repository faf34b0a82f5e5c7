#include "game/netplay/SyncAudit.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SyncAudit, NoSharedAuditIsKept) { EXPECT_EQ(SyncAudit::GetInstance(), nullptr); }

TEST(SyncAudit, RecordsUntilAnEntryNoLongerFitsThenStops) {
  SyncAudit::ClearOutOfSpace();
  SyncAudit audit(10);
  const uint8_t aFirst[6] = {1, 2, 3, 4, 5, 6};
  const uint8_t aSecond[4] = {7, 8, 9, 10};
  EXPECT_TRUE(audit.Record(aFirst, 6));
  EXPECT_TRUE(audit.Record(aSecond, 4));  // fills the space exactly
  EXPECT_FALSE(SyncAudit::IsOutOfSpace());
  EXPECT_TRUE(audit.Record(aFirst, 0));   // an empty entry always fits
  EXPECT_EQ(audit.GetBytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

  EXPECT_FALSE(audit.Record(aFirst, 1));
  EXPECT_TRUE(SyncAudit::IsOutOfSpace());
  EXPECT_TRUE(audit.IsFull());
  EXPECT_EQ(audit.GetUsed(), 10u);
  SyncAudit::ClearOutOfSpace();
  EXPECT_FALSE(audit.Record(aFirst, 0));  // a full audit records nothing more
  EXPECT_EQ(audit.GetUsed(), 10u);
}

TEST(SyncAudit, AnEntryLargerThanTheSpaceKeepsNothingOfIt) {
  SyncAudit::ClearOutOfSpace();
  SyncAudit audit(4);
  const uint8_t aEntry[5] = {1, 2, 3, 4, 5};
  EXPECT_FALSE(audit.Record(aEntry, 5));
  EXPECT_EQ(audit.GetUsed(), 0u);
  EXPECT_TRUE(SyncAudit::IsOutOfSpace());
  SyncAudit::ClearOutOfSpace();

  SyncAudit other(4);  // the flag is raised by any audit, not kept per audit
  EXPECT_TRUE(other.Record(aEntry, 4));
  EXPECT_FALSE(SyncAudit::IsOutOfSpace());
}

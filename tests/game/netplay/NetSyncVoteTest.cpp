// The election of the repair's master from the gathered summaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/netplay/NetSyncVote.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using Summary = NetSyncVote::Summary;

TEST(NetSyncVoteTest, TheOneHighestBribeElectsWithoutAMajority) {
  // The first run: the master bribes 6, the others 5.
  const NetSyncVote::Ballot ballot = NetSyncVote::Elect({{0x20, 111, 5}, {0x10, 222, 6}, {0x30, 111, 5}});
  EXPECT_EQ(ballot.uElect, 0x10u);
  EXPECT_EQ(ballot.uBribe, 0x80000006u);
}

TEST(NetSyncVoteTest, TiedBribesLeaveItToTheMajority) {
  NetSyncVote::Ballot ballot = NetSyncVote::Elect({{0x10, 111, 6}, {0x20, 222, 6}, {0x30, 222, 0}});
  EXPECT_EQ(ballot.uElect, 0x30u);  // a device of the summary two hold
  EXPECT_EQ(ballot.uBribe, 0x40000006u);
  ballot = NetSyncVote::Elect({{0x10, 111, 0}, {0x20, 222, 0}});
  EXPECT_EQ(ballot.uElect, 0x10u);  // one each: the first
  EXPECT_EQ(ballot.uBribe, 0x40000000u);
}

TEST(NetSyncVoteTest, DevicesThatGatheredInDifferentOrdersElectTheSameMaster) {
  // Three devices, no bribe winner and three different summaries: in the
  // order of arrival each device would elect whoever came first.
  const std::vector<Summary> gathered = {{0x300, 3, 4}, {0x100, 1, 4}, {0x200, 2, 0}};
  std::vector<Summary> order = gathered;
  std::sort(order.begin(), order.end(), [](const Summary& a, const Summary& b) { return a.uDeviceCode < b.uDeviceCode; });
  uint64_t uElected = 0;
  do {
    const NetSyncVote::Ballot ballot = NetSyncVote::Elect(order);
    if (uElected == 0) uElected = ballot.uElect;
    EXPECT_EQ(ballot.uElect, uElected);
  } while (std::next_permutation(order.begin(), order.end(),
                                 [](const Summary& a, const Summary& b) { return a.uDeviceCode < b.uDeviceCode; }));
  EXPECT_EQ(uElected, 0x100u);
  // And their ballots name one master whatever order they came in.
  EXPECT_EQ(NetSyncVote::MasterOf({{0x300, 0x100}, {0x100, 0x100}, {0x200, 0x100}}), 0x100u);
  EXPECT_EQ(NetSyncVote::MasterOf({{0x300, 0x300}, {0x100, 0x200}}), 0x200u);
  EXPECT_EQ(NetSyncVote::MasterOf({}), 0u);
}

TEST(NetSyncVoteTest, EqualSummariesMatchAndAVoteTakesAtMostSixDevices) {
  EXPECT_TRUE(NetSyncVote::AllMatch({{1, 9, 6}, {2, 9, 5}}));
  EXPECT_FALSE(NetSyncVote::AllMatch({{1, 9, 6}, {2, 8, 5}}));
  QebAssertCapture asserts;
  std::vector<Summary> many;
  for (uint64_t d = 1; d <= 7; ++d) many.push_back({d, static_cast<uint32_t>(d), d == 7 ? 99u : 0u});
  // The seventh device's bribe is left out with it.
  EXPECT_EQ(NetSyncVote::Elect(many).uElect, 1u);
  EXPECT_EQ(asserts.Count(), 1u);
}

}  // namespace

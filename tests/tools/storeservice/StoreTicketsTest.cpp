// The store service's authentication tickets: fresh random bytes a request,
// each kept for its own user, the sixteen newest.
#include "tools/storeservice/StoreTickets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/store/SysStoreWire.h"

TEST(StoreTicketsTest, EachTicketIsItsUsersAndOnlyTheNewestAreKept) {
  StoreTickets tickets;
  const std::string first = tickets.Issue(7);
  ASSERT_EQ(first.size(), sys::kStoreTicketSize);
  const std::string second = tickets.Issue(7);
  EXPECT_NE(first, second);
  EXPECT_TRUE(tickets.Belongs(7, first));
  EXPECT_TRUE(tickets.Belongs(7, second));
  EXPECT_FALSE(tickets.Belongs(8, first));
  EXPECT_FALSE(tickets.Belongs(0, first));
  EXPECT_FALSE(tickets.Belongs(7, first.substr(1)));
  EXPECT_FALSE(tickets.Belongs(7, std::string(sys::kStoreTicketSize, '\0')));

  std::vector<std::string> later;
  for (size_t i = 0; i < StoreTickets::kKeptPerUser - 1; ++i) later.push_back(tickets.Issue(7));
  EXPECT_FALSE(tickets.Belongs(7, first));  // the seventeenth pushed the oldest out
  EXPECT_TRUE(tickets.Belongs(7, second));
  for (const std::string& ticket : later) EXPECT_TRUE(tickets.Belongs(7, ticket));
}

// The store service's authentication tickets: each request of a logged-on
// user gets kStoreTicketSize fresh random bytes, which the service keeps
// for that user (the kKeptPerUser newest), so that a web service can ask
// whether a ticket it was shown is that user's.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

class StoreTickets {
 public:
  static constexpr size_t kKeptPerUser = 16;

  // A new ticket for the user; empty when no random bytes could be had.
  std::string Issue(uint64_t uUser);
  bool Belongs(uint64_t uUser, const std::string& ticket) const;

 private:
  std::map<uint64_t, std::deque<std::string>> m_Tickets;
};

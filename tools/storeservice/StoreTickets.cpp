#include "tools/storeservice/StoreTickets.h"

#include <sys/random.h>

#include "sys/store/SysStoreWire.h"

std::string StoreTickets::Issue(uint64_t uUser) {
  std::string ticket(sys::kStoreTicketSize, '\0');
  size_t uFilled = 0;
  for (int i = 0; i < 8 && uFilled < ticket.size(); ++i) {
    const ssize_t n = getrandom(ticket.data() + uFilled, ticket.size() - uFilled, 0);
    if (n > 0) uFilled += static_cast<size_t>(n);
  }
  if (uFilled < ticket.size()) return {};
  std::deque<std::string>& kept = m_Tickets[uUser];
  kept.push_back(ticket);
  if (kept.size() > kKeptPerUser) kept.pop_front();
  return ticket;
}

bool StoreTickets::Belongs(uint64_t uUser, const std::string& ticket) const {
  if (uUser == 0 || ticket.size() != sys::kStoreTicketSize) return false;
  const auto it = m_Tickets.find(uUser);
  if (it == m_Tickets.end()) return false;
  for (const std::string& kept : it->second)
    if (kept == ticket) return true;
  return false;
}

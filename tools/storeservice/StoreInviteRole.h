// The store service's lobby invitations: a member of a lobby invites a user
// who is on (the invitee is sent the invitation); the invitee's accepting
// it in the overlay is played by a test request, which sends the invitee
// the join request of that lobby from its inviter. Each user holds at most
// 16 invitations, the oldest given up first. Also the lobby data request:
// any user may ask for a lobby's record, which comes with a data update.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tools/storeservice/StoreRoleHost.h"

namespace tools {

class StoreInviteRole {
 public:
  static constexpr size_t kInvitesMax = 16;
  explicit StoreInviteRole(StoreRoleHost& host) : m_Host(host) {}
  bool Handle(uint64_t uUser, uint8_t uType, sys::StoreWireReader& in);
  void OnLogoff(uint64_t uUser) { m_Invites.erase(uUser); }
  size_t GetInviteCount(uint64_t uUser) const;

 private:
  void Invite(uint64_t uUser, sys::StoreWireReader& in);
  void Accept(uint64_t uUser, sys::StoreWireReader& in);
  void LobbyData(uint64_t uUser, sys::StoreWireReader& in);

  StoreRoleHost& m_Host;
  std::map<uint64_t, std::vector<std::pair<uint64_t, uint64_t>>> m_Invites;  // invitee: (lobby, inviter), oldest first
};

}  // namespace tools

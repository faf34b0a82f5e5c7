// What a role of the store service (presence, invitations, chat, avatars)
// may ask of the service: who is on, the lobbies and their members, sending
// to a user, and the log. A role keeps its own state and answers the
// messages of its types; the service hands them over after the logon check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sys/store/SysStoreWire.h"

namespace tools {

class StoreRoleHost {
 public:
  virtual ~StoreRoleHost() = default;
  virtual void SendToUser(uint64_t uUser, const sys::StoreWireWriter& message) = 0;
  // Every user logged on, in no kept order.
  virtual std::vector<uint64_t> GetUsersOn() const = 0;
  virtual bool IsUserOn(uint64_t uUser) const = 0;
  // The lobby's record; null when there is no such lobby.
  virtual const sys::StoreLobbyRecord* FindLobbyRecord(uint64_t uLobby) const = 0;
  virtual void Log(const std::string& strLine) = 0;
  // "client N (0x...)": a user's label in the log.
  virtual std::string UserLabel(uint64_t uUser) const = 0;
  // One log line for a request the role refuses.
  void Drop(uint64_t uUser, const std::string& strWhat);
};

// True when the user is a member of the lobby record.
bool IsStoreLobbyMember(const sys::StoreLobbyRecord* pLobby, uint64_t uUser);

}  // namespace tools

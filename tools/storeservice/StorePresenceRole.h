// The store service's rich presence: key/value texts per user (at most 20
// keys, keys 1 to 64 bytes, values at most 256; an empty value removes the
// key), seen by every other user (all users of the service are friends).
// A change goes to every other user on; a user who logs on is sent what the
// others have. A user's presence ends when it logs off.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "tools/storeservice/StoreRoleHost.h"

namespace tools {

class StorePresenceRole {
 public:
  explicit StorePresenceRole(StoreRoleHost& host) : m_Host(host) {}
  // False when the type is not this role's.
  bool Handle(uint64_t uUser, uint8_t uType, sys::StoreWireReader& in);
  void OnLogon(uint64_t uUser);
  void OnLogoff(uint64_t uUser);
  // The user's value of the key ("" when none).
  std::string GetPresence(uint64_t uUser, const std::string& strKey) const;

 private:
  StoreRoleHost& m_Host;
  std::map<uint64_t, std::map<std::string, std::string>> m_Presence;
};

}  // namespace tools

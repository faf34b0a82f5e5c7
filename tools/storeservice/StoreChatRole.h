// The store service's lobby chat: a member sends an entry (1 to 4,096
// bytes) to its lobby; the service numbers it (each lobby from 0 on) and
// sends it with the sender's id to every member, the sender included, in
// the order sent.
#pragma once

#include <cstdint>
#include <map>

#include "tools/storeservice/StoreRoleHost.h"

namespace tools {

class StoreChatRole {
 public:
  explicit StoreChatRole(StoreRoleHost& host) : m_Host(host) {}
  bool Handle(uint64_t uUser, uint8_t uType, sys::StoreWireReader& in);

 private:
  StoreRoleHost& m_Host;
  std::map<uint64_t, uint32_t> m_NextEntry;
};

}  // namespace tools

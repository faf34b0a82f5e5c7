// The store service's avatars: every user's picture is made from its id,
// in three sizes (small 32 x 32, medium 64 x 64, large 184 x 184, RGBA): a
// five by five pattern, mirrored left to right, in a colour of the id on a
// light ground. A request names a user who is on (or the asker) and a
// size; the picture goes back in parts of at most 32 KiB.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/storeservice/StoreRoleHost.h"

namespace tools {

class StoreAvatarRole {
 public:
  explicit StoreAvatarRole(StoreRoleHost& host) : m_Host(host) {}
  bool Handle(uint64_t uUser, uint8_t uType, sys::StoreWireReader& in);
  // The picture of the user at the size (sys::StoreAvatarSize).
  static std::vector<uint8_t> MakePicture(uint64_t uUser, uint8_t uSize);

 private:
  StoreRoleHost& m_Host;
};

}  // namespace tools

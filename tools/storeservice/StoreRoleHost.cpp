#include "tools/storeservice/StoreRoleHost.h"

#include <algorithm>

namespace tools {

bool IsStoreLobbyMember(const sys::StoreLobbyRecord* pLobby, uint64_t uUser) {
  return pLobby != nullptr && std::find(pLobby->members.begin(), pLobby->members.end(), uUser) != pLobby->members.end();
}

void StoreRoleHost::Drop(uint64_t uUser, const std::string& strWhat) {
  Log(UserLabel(uUser) + ": dropped a bad request: " + strWhat);
}

}  // namespace tools

/*
 * Keeps one process-wide list of users and one global lock count, both reached through a single
 * accessor. While the global count is above zero, adding and removing are refused with a report.
 * Each user also carries its own lock count, which RemoveUser checks before erasing. Lock and
 * unlock calls therefore have to be paired, for the list as for a user. A separate name check
 * touches none of this state.
 */
#include "game/saves/UserDataCache.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"

namespace {

struct UserDataCacheState {
  std::vector<UserDataCache::User> users;
  int32_t iGlobalLock = 0;
};

UserDataCacheState& UserDataCacheGlobal() {
  // Built on the first call, so the list is ready even if another static initialiser uses it.
  static UserDataCacheState s_State;
  return s_State;
}

void UserDataCacheReport(const char* pszText) { QebAssertFailed("UserDataCache.cpp", __LINE__, pszText); }

}  // namespace

PeepIndex UserDataCache::User::GetPeep() const {
  QEB_ASSERT(!IsAI());
  return m_uPeep;
}

Sibling UserDataCache::User::GetSibling() const {
  QEB_ASSERT(!IsAI());
  return UserMan::GetPeepSibling(m_uPeep);
}

void UserDataCache::AddUser(PeepIndex uPeep, int32_t iAIIndex) {
  UserDataCacheState& s = UserDataCacheGlobal();
  if (s.iGlobalLock > 0) return UserDataCacheReport("cannot add user while the data cache is locked");
  s.users.emplace_back(uPeep, iAIIndex);
}

void UserDataCache::RemoveUser(PeepIndex uPeep, int32_t iAIIndex) {
  UserDataCacheState& s = UserDataCacheGlobal();
  if (s.iGlobalLock > 0) return UserDataCacheReport("cannot remove user while the data cache is locked");
  // Both the peep and the AI index must match. AddUser does not look for duplicates, and only the
  // first match is removed here; the later users move up and keep their order.
  for (size_t i = 0; i < s.users.size(); ++i) {
    if (!s.users[i].IsSame(uPeep, iAIIndex)) continue;
    if (s.users[i].m_Locks > 0) return UserDataCacheReport("cannot remove a locked user from the data cache - ignoring");
    s.users.erase(s.users.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
  UserDataCacheReport("attempting to remove a user that isn't in the active stable list");
}

void UserDataCache::RemoveAllUsers() {
  UserDataCacheState& s = UserDataCacheGlobal();
  if (s.iGlobalLock > 0) return UserDataCacheReport("cannot remove user while the data cache is locked");
  for (const User& user : s.users)
    if (user.m_Locks > 0) UserDataCacheReport("cannot remove a locked user from the data cache - ignoring");
  s.users.clear();
}

void UserDataCache::LockGlobal() { ++UserDataCacheGlobal().iGlobalLock; }

void UserDataCache::UnlockGlobal() {
  int32_t& iLock = UserDataCacheGlobal().iGlobalLock;
  --iLock;
  if (iLock < 0) UserDataCacheReport("g_GlobalLock >= 0");
}

void UserDataCache::LockUser(PeepIndex uPeep, int32_t iAIIndex) {
  // A pair that is not in the list is passed over without a report.
  for (User& user : UserDataCacheGlobal().users)
    if (user.IsSame(uPeep, iAIIndex)) ++user.m_Locks;
}

void UserDataCache::UnlockUser(PeepIndex uPeep, int32_t iAIIndex) {
  for (User& user : UserDataCacheGlobal().users)
    if (user.IsSame(uPeep, iAIIndex) && --user.m_Locks < 0) UserDataCacheReport("g_UserList[it].m_Locks >= 0");
}

uint32_t UserDataCache::GetAICount() {
  uint32_t uCount = 0;
  for (const User& user : UserDataCacheGlobal().users) uCount += user.IsAI() ? 1 : 0;
  return uCount;
}

// This is the live list, not a copy: adding or removing a user can invalidate references and
// iterators taken from it.
const std::vector<UserDataCache::User>& UserDataCache::GetUsers() { return UserDataCacheGlobal().users; }
int32_t UserDataCache::GetGlobalLock() { return UserDataCacheGlobal().iGlobalLock; }

bool UserDataCache::IsValidName(const char* pszName) {
  if (pszName == nullptr) return false;
  const size_t uLength = std::strlen(pszName);
  // The length is counted in bytes, so a character encoded in two bytes uses two of the 16.
  // Refusing length 0 here also keeps the index uLength - 1 below in range.
  if (uLength < 1 || uLength > 16) return false;
  const auto IsBlank = [](char c) { return c == ' ' || c == '\t'; };
  if (IsBlank(pszName[0]) || IsBlank(pszName[uLength - 1])) return false;
  return std::strpbrk(pszName, "%\"") == nullptr;
}

#include "tools/storeservice/StorePresenceRole.h"

#include "sys/store/SysStoreSocialWire.h"

namespace tools {

bool StorePresenceRole::Handle(uint64_t uUser, uint8_t uType, sys::StoreWireReader& in) {
  if (uType != sys::kStoreMsg_SetRichPresence) return false;
  const std::string strKey = in.Text(sys::kStorePresenceKeyMax);
  const std::string strValue = in.Text(sys::kStorePresenceValueMax);
  if (!in.Done() || strKey.empty()) {
    m_Host.Drop(uUser, "a malformed rich presence");
    return true;
  }
  std::map<std::string, std::string>& keys = m_Presence[uUser];
  if (strValue.empty()) {
    if (keys.erase(strKey) == 0) return true;
  } else {
    if (keys.count(strKey) == 0 && keys.size() >= sys::kStorePresenceKeysMax) {
      m_Host.Drop(uUser, "a rich presence key past the most a user has");
      return true;
    }
    if (keys[strKey] == strValue) return true;
    keys[strKey] = strValue;
  }
  const sys::StoreWireWriter change =
      sys::StoreWireWriter(sys::kStoreMsg_RichPresence).U64(uUser).Text(strKey).Text(strValue);
  for (const uint64_t uOther : m_Host.GetUsersOn())
    if (uOther != uUser) m_Host.SendToUser(uOther, change);
  return true;
}

void StorePresenceRole::OnLogon(uint64_t uUser) {
  for (const auto& [uOther, keys] : m_Presence)
    if (uOther != uUser)
      for (const auto& [strKey, strValue] : keys)
        m_Host.SendToUser(uUser, sys::StoreWireWriter(sys::kStoreMsg_RichPresence).U64(uOther).Text(strKey).Text(strValue));
}

void StorePresenceRole::OnLogoff(uint64_t uUser) { m_Presence.erase(uUser); }

std::string StorePresenceRole::GetPresence(uint64_t uUser, const std::string& strKey) const {
  const auto user = m_Presence.find(uUser);
  if (user == m_Presence.end()) return std::string();
  const auto key = user->second.find(strKey);
  return key != user->second.end() ? key->second : std::string();
}

}  // namespace tools

#include "qeb/qebplatform/QebPlatformRealm.h"

#include <iterator>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

#define QEB_REPORT(text) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, text)

namespace QebPlatform {

namespace {

constexpr const char* kStartupRealms[] = {
    // Game units.
    "NetGame", "SaveGameMan", "Network", "CameraMan", "NetTime", "NetSync", "ProgressTracking",
    // The platform layer.
    "QebPlatform::FileList", "QebPlatform::FileEnum", "QebPlatform::FileLoad", "QebPlatform::FileSave",
    "QebPlatform::Gamer", "QebPlatform::Portal", "QebPlatform::DataForm", "QebPlatform::DataDesc",
    "QebPlatform::Method", "QebPlatform::Osk", "QebPlatform::Bridge", "QebPlatform::Login",
    "QebPlatform::Gopher", "QebPlatform::Matron", "QebPlatform::Confab", "QebPlatform::RivalImpl",
    "QebPlatform::Storage", "QebPlatform::Match", "QebPlatform::Finder", "QebPlatform::Buddy",
    "QebPlatform::Block", "QebPlatform::DataDict", "QebPlatform::SwitchMsWin", "QebPlatform::Switch",
    "QebPlatform::FileData", "QebPlatform::Target", "QebPlatform::Stream", "QebPlatform::OnlineSteam",
    "QebPlatform::SystemSteam", "QebPlatform::PersistSteam", "QebPlatform::Common", "QebPlatform::Online",
    "QebPlatform::OnlineSteamLeaderboards", "QebPlatform::SocketTarg", "QebPlatform::SocketSteam",
    "QebPlatform::ConfabTarg", "QebPlatform::LooperTarg", "QebPlatform::System", "QebPlatform::Persist",
    "QebPlatform::RemoteTarg"};
static_assert(std::size(kStartupRealms) == 47);

// Zero-initialised, no constructor or destructor: valid before the first
// start-up routine and never released.
constinit RealmRegistry s_Registry;
constinit bool s_bStartupRealmsRegistered = false;

}  // namespace

int32_t RealmRegistry::Register(const char* pszName) {
  if (pszName == nullptr) {
    QEB_REPORT("pszName");
    return -1;
  }
  for (int32_t i = 0; i < kRealm_Limit; ++i)
    if (m_Slots[i].pszName != nullptr && QebStricmp(m_Slots[i].pszName, pszName) == 0) return i;
  for (int32_t i = 0; i < kRealm_Limit; ++i)
    if (m_Slots[i].pszName == nullptr) {
      m_Slots[i].pszName = pszName;
      m_Slots[i].nLevel = 0;
      return i;
    }
  QEB_REPORT("false");
  return -1;
}

void RealmRegistry::SetLevel(const char* pszName, int32_t nLevel) {
  if (pszName == nullptr) return;
  for (Slot& slot : m_Slots)
    if (slot.pszName != nullptr && QebStricmp(slot.pszName, pszName) == 0) {
      slot.nLevel = nLevel;
      return;
    }
}

void RealmRegistry::SetAllLevels(int32_t nLevel) {
  for (Slot& slot : m_Slots) slot.nLevel = nLevel;
}

const char* RealmRegistry::GetName(int32_t nRealm) const {
  if (!(static_cast<uint32_t>(nRealm) < static_cast<uint32_t>(kRealm_Limit))) {
    QEB_REPORT("Realm < kRealm_Limit");
    return nullptr;
  }
  return m_Slots[nRealm].pszName;
}

int32_t RealmRegistry::GetLevel(int32_t nRealm) const {
  if (!(static_cast<uint32_t>(nRealm) < static_cast<uint32_t>(kRealm_Limit))) {
    QEB_REPORT("Realm < kRealm_Limit");
    return 0;
  }
  return m_Slots[nRealm].nLevel;
}

uint32_t RealmRegistry::GetUsedCount() const {
  uint32_t uCount = 0;
  for (const Slot& slot : m_Slots)
    if (slot.pszName != nullptr) ++uCount;
  return uCount;
}

std::span<const char* const> GetStartupRealmNames() { return kStartupRealms; }

RealmRegistry& GetRealmRegistry() {
  if (!s_bStartupRealmsRegistered) {
    s_bStartupRealmsRegistered = true;
    for (const char* pszName : kStartupRealms) s_Registry.Register(pszName);
  }
  return s_Registry;
}

int32_t RealmRegister(const char* pszName) { return GetRealmRegistry().Register(pszName); }
void RealmSetLevel(const char* pszName, int32_t nLevel) { GetRealmRegistry().SetLevel(pszName, nLevel); }
void RealmSetAllLevels(int32_t nLevel) { GetRealmRegistry().SetAllLevels(nLevel); }
const char* RealmGetName(int32_t nRealm) { return GetRealmRegistry().GetName(nRealm); }
int32_t RealmGetLevel(int32_t nRealm) { return GetRealmRegistry().GetLevel(nRealm); }

}  // namespace QebPlatform

/*
 * Keeps the realm table in one static registry and offers it through plain functions that forward
 * to it. Register, Find and SetLevel go by name and share the search in Find, while GetName and
 * GetLevel go by slot number and check its range.
 */
#include "qeb/qebplatform/QebPlatformRealm.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

// Reports without testing anything: the caller has already found the error and then returns its
// own fallback value.
#define QEB_REPORT(text) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, text)

namespace QebPlatform {

namespace {

// Zero-initialised, no constructor or destructor: valid before the first
// start-up routine and never released.
constinit RealmRegistry s_Registry;

}  // namespace

int32_t RealmRegistry::Register(const char* pszName) {
  if (pszName == nullptr) {
    QEB_REPORT("pszName");
    return -1;
  }
  // Searching first keeps each name in one slot, whatever its letter case.
  if (const int32_t nFound = Find(pszName); nFound >= 0) return nFound;
  for (int32_t i = 0; i < kRealm_Limit; ++i)
    if (m_Slots[i].pszName == nullptr) {
      m_Slots[i].pszName = pszName;
      // A new realm starts at level 0, even if SetAllLevels gave the empty slot another level
      // before.
      m_Slots[i].nLevel = 0;
      return i;
    }
  QEB_REPORT("false");
  return -1;
}

int32_t RealmRegistry::Find(const char* pszName) const {
  if (pszName == nullptr) return -1;
  // Empty slots are skipped because the comparison needs a name.
  for (int32_t i = 0; i < kRealm_Limit; ++i)
    if (m_Slots[i].pszName != nullptr && QebStricmp(m_Slots[i].pszName, pszName) == 0) return i;
  return -1;
}

void RealmRegistry::SetLevel(const char* pszName, int32_t nLevel) {
  if (const int32_t nFound = Find(pszName); nFound >= 0) m_Slots[nFound].nLevel = nLevel;
}

void RealmRegistry::SetAllLevels(int32_t nLevel) {
  for (Slot& slot : m_Slots) slot.nLevel = nLevel;
}

const char* RealmRegistry::GetName(int32_t nRealm) const {
  // The unsigned comparison covers both ends: -1 becomes 4294967295, far above the limit of 72.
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

RealmRegistry& GetRealmRegistry() { return s_Registry; }

int32_t RealmRegister(const char* pszName) { return GetRealmRegistry().Register(pszName); }
void RealmSetLevel(const char* pszName, int32_t nLevel) { GetRealmRegistry().SetLevel(pszName, nLevel); }
void RealmSetAllLevels(int32_t nLevel) { GetRealmRegistry().SetAllLevels(nLevel); }
const char* RealmGetName(int32_t nRealm) { return GetRealmRegistry().GetName(nRealm); }
int32_t RealmGetLevel(int32_t nRealm) { return GetRealmRegistry().GetLevel(nRealm); }

}  // namespace QebPlatform

/*
 * Keeps three GUID-keyed maps, two of classes and one of shared objects, behind a single instance
 * built on first use. Registering a class fills the class index, then its category list, then the
 * creator index; creation by id looks in the class index alone and asks the class found for an
 * instance. Each registry entry holds one counted reference, while class pointers are stored
 * without one. Releasing an object may run code that calls back in here, so entries are changed
 * before the registry's reference is given up.
 */
#include "qeb/xbase/Qebmo.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebClassManager.h"

#define QEB_REPORT(text) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, text)

Qebmo* Qebmo::c_pQebmo = nullptr;

// This is not numeric order on a little-endian machine: a first field of 0x00000100 is stored as
// 00 01 00 00 and sorts before 0x00000001, stored as 01 00 00 00.
bool Qebmo::GuidByteLess::operator()(const GUID& a, const GUID& b) const {
  // Memory order, unsigned bytes: the first differing byte decides.
  return std::memcmp(&a, &b, sizeof(GUID)) < 0;
}

Qebmo* Qebmo::GetInstance() {
  if (c_pQebmo == nullptr) new Qebmo();  // the constructor publishes itself
  return c_pQebmo;
}

Qebmo::Qebmo() : m_strHostName("localhost") {
  if (c_pQebmo != nullptr) QEB_REPORT("c_pQebmo == 0");
  c_pQebmo = this;
}

Qebmo::~Qebmo() {
  // Emptying the member first lets destructors run by these releases register or unregister
  // without disturbing the walk. The instance pointer is cleared only afterwards, so GetInstance
  // called from them still finds this manager instead of building a second.
  ObjectMap registry;
  registry.swap(m_Registry);
  for (auto& entry : registry) entry.second->Release();
  if (c_pQebmo == this) c_pQebmo = nullptr;
}

// A map has no random access, so each call steps from the beginning; visiting a whole map by index
// takes quadratic time.
QebClass* Qebmo::ClassAt(const ClassMap& map, uint32_t uIndex) {
  if (uIndex >= map.size()) return nullptr;
  auto it = map.begin();
  for (uint32_t i = 0; i < uIndex; ++i) ++it;
  return it->second;
}

// ---------------------------------------------------------------------------
// Creators and classes
// ---------------------------------------------------------------------------

HRESULT Qebmo::RegisterCreator(QebClass* pClass) {
  if (pClass == nullptr || pClass->GetClassId() == nullptr) return E_FAIL;
  m_Creators[*pClass->GetClassId()] = pClass;
  return S_OK;
}

HRESULT Qebmo::UnregisterCreator(QebClass* pClass) {
  if (pClass == nullptr || pClass->GetClassId() == nullptr) return E_FAIL;
  // The erase count is 0 or 1, which tells an absent id from a removed one.
  return m_Creators.erase(*pClass->GetClassId()) != 0 ? S_OK : E_FAIL;
}

QebClass* Qebmo::FindCreator(const GUID& clsid) {
  auto it = m_Creators.find(clsid);
  return it != m_Creators.end() ? it->second : nullptr;
}

uint32_t Qebmo::GetCreatorCount() { return static_cast<uint32_t>(m_Creators.size()); }

QebClass* Qebmo::GetCreatorAt(uint32_t uIndex) { return ClassAt(m_Creators, uIndex); }

HRESULT Qebmo::RegisterClass(QebClass* pClass) {
  if (pClass == nullptr || pClass->GetClassId() == nullptr) return E_FAIL;
  m_Classes[*pClass->GetClassId()] = pClass;
  const uint32_t uCategory = pClass->GetCategory();
  // A class whose category is 13 or more is still indexed by id but appears in no list.
  if (uCategory < kCategoryListCount) m_CategoryLists[uCategory].push_back(pClass);
  return RegisterCreator(pClass);
}

HRESULT Qebmo::UnregisterClass(QebClass* pClass) {
  if (pClass == nullptr || pClass->GetClassId() == nullptr) return E_FAIL;
  // An id absent from this index is no error; the result comes from the creator index alone.
  m_Classes.erase(*pClass->GetClassId());
  return UnregisterCreator(pClass);
}

QebClass* Qebmo::FindClass(const GUID& clsid) {
  auto it = m_Classes.find(clsid);
  return it != m_Classes.end() ? it->second : nullptr;
}

uint32_t Qebmo::GetClassCount() { return static_cast<uint32_t>(m_Classes.size()); }

QebClass* Qebmo::GetClassAt(uint32_t uIndex) { return ClassAt(m_Classes, uIndex); }

const std::vector<QebClass*>* Qebmo::GetCategoryList(uint32_t uCategory) const {
  return uCategory < kCategoryListCount ? &m_CategoryLists[uCategory] : nullptr;
}

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

HRESULT Qebmo::SetHostName(const XString& strName) {
  m_strHostName = strName;
  return S_OK;
}
HRESULT Qebmo::GetHostName(XString& strOut) {
  strOut = m_strHostName;
  return S_OK;
}
HRESULT Qebmo::SetUserName(const XString& strName) {
  m_strUserName = strName;
  return S_OK;
}
HRESULT Qebmo::GetUserName(XString& strOut) {
  strOut = m_strUserName;
  return S_OK;
}
HRESULT Qebmo::SetApplicationName(const XString& strName) {
  m_strApplicationName = strName;
  return S_OK;
}
HRESULT Qebmo::GetApplicationName(XString& strOut) {
  strOut = m_strApplicationName;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------

HRESULT Qebmo::CreateObjectWithInterface(const GUID& clsid, const GUID& iid, void** ppOut) {
  IXUnknown* pObject = CreateObject(clsid);
  if (pObject == nullptr) {
    if (ppOut != nullptr) *ppOut = nullptr;
    return E_FAIL;
  }
  const HRESULT hr = pObject->QueryInterface(iid, ppOut);
  if (FAILED(hr)) {
    // Nobody holds the new object: one reference taken and given back
    // destroys it.
    pObject->AddRef();
    pObject->Release();
  }
  return hr;
}

IXUnknown* Qebmo::CreateObject(const GUID& clsid) {
  QebClass* pClass = ResolveClass(clsid);
  return pClass != nullptr ? pClass->CreateInstance() : nullptr;
}

IXUnknown* Qebmo::GetObject(const GUID& clsid) {
  auto it = m_Registry.find(clsid);
  if (it != m_Registry.end()) return it->second;
  // The new object is not entered in the registry, so two calls for an unregistered id give two
  // separate objects.
  return CreateObject(clsid);
}

HRESULT Qebmo::RegisterObject(const GUID& clsid, IXUnknown* pObject) {
  if (pObject == nullptr) {
    QEB_REPORT("pUnk != 0");
    return E_POINTER;
  }
  // Taken before the old entry is released: registering the same object again under its id goes
  // from 1 to 2 and back to 1, never through 0.
  pObject->AddRef();
  auto it = m_Registry.find(clsid);
  if (it == m_Registry.end()) {
    m_Registry.emplace(clsid, pObject);
    return S_OK;
  }
  // The registry's reference on the object it replaces goes with it.
  IXUnknown* pOld = it->second;
  // Stored before the release, so a destructor that looks up this id finds the new object and not
  // the dying one.
  it->second = pObject;
  pOld->Release();
  return S_OK;
}

HRESULT Qebmo::UnregisterObject(const GUID& clsid, IXUnknown* pObject) {
  if (pObject == nullptr) {
    QEB_REPORT("pUnk != 0");
    return E_FAIL;
  }
  auto it = m_Registry.find(clsid);
  // Only a reference the registry holds is given back.
  if (it == m_Registry.end() || it->second != pObject) return E_FAIL;
  // Erased first, because the release may destroy the object and its destructor may change the
  // map, leaving the iterator unusable.
  m_Registry.erase(it);
  pObject->Release();
  return S_OK;
}

HRESULT Qebmo::ReleaseObject(const GUID& clsid) {
  auto it = m_Registry.find(clsid);
  if (it == m_Registry.end()) return E_FAIL;
  IXUnknown* pObject = it->second;
  // AddRef is called only for the count it returns, and the extra reference goes back at once. A
  // value of 1 is read as the registry being the sole holder.
  const uint32_t uCount = pObject->AddRef();
  pObject->Release();
  if (uCount != 1) return S_FALSE;
  m_Registry.erase(it);
  pObject->Release();
  return S_OK;
}

HRESULT Qebmo::ReleaseUnreferencedObjects() {
  // Freeing one object can drop the last outside reference to another. If A holds B and B is
  // visited first, pass one keeps B and frees A, pass two frees B, and pass three frees nothing
  // and ends the loop.
  bool bFreed = true;
  while (bFreed) {
    bFreed = false;
    // The registry is taken out while objects are released, so that their
    // destructors may register or unregister objects without disturbing the
    // walk. Entries kept go back as they are visited.
    ObjectMap old;
    old.swap(m_Registry);
    for (auto& entry : old) {
      IXUnknown* pObject = entry.second;
      const uint32_t uCount = pObject->AddRef();
      pObject->Release();
      if (uCount == 1) {
        pObject->Release();
        bFreed = true;
      } else if (!m_Registry.emplace(entry.first, pObject).second) {
        // Something registered another object under the id meanwhile; the
        // newer registration stays and this reference is given back.
        pObject->Release();
      }
    }
  }
  return S_OK;
}

// Uses the class index, so a class entered only through RegisterCreator can be found by
// FindCreator but not created by id.
QebClass* Qebmo::ResolveClass(const GUID& clsid) { return FindClass(clsid); }

QebClass* Qebmo::ResolveClassByName(const char* pszName) {
  return QebClassManager::FindClassByName(pszName, false);
}

// ---------------------------------------------------------------------------
// Free functions
// ---------------------------------------------------------------------------

IXUnknown* QebCreateObject(const GUID& clsid) { return Qebmo::GetInstance()->CreateObject(clsid); }

// Gives null until a class with this id has been put in the class index by RegisterClass.
IXUnknown* QebCreateBinaryObjectReader() { return QebCreateObject(CLSID_XBinaryObjectIn); }

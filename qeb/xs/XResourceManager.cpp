/*
 * Keeps images and graph sets under the names they were requested by, and asks a replaceable
 * handler for a name it does not hold yet. Lookups walk parallel name and object vectors, so an
 * index must mean the same entry in both. Every list entry owns one reference and a successful get
 * hands the caller another; Purge relies on this when it takes a count of 1 to mean that the list
 * is the last holder. Shared objects have no names and are matched by an equality function
 * instead. A mutex and a flag mark when graphical resources may change.
 */
#include "qeb/xs/XResourceManager.h"

#include <cstring>

#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XStateManager.h"
#include "qeb/xs/XTgaLoader.h"

static const QebClassInfo s_XResourceManagerInfo = {
    "XResourceManager", 0, sizeof(XResourceManager), &CLSID_XResourceManager, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XResourceManager::c_class(&s_XResourceManagerInfo, &XResourceManager::c_class,
                                            &QebSingleton<XResourceManager>::CreateSingleton, kCategorySingleton,
                                            nullptr);

namespace XResourceManagerImpl {

// The container class of an engine object, or null when it is none.
QebClass* ClassOf(IXUnknown* pObject) {
  IXSerializable* pSerial = nullptr;
  if (!pObject || pObject->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pSerial)) < 0 || !pSerial)
    return nullptr;
  QebClass* pClass = pSerial->GetClass();
  // The query's reference is given back here; the object stays alive through the caller's own
  // hold.
  pSerial->Release();
  return pClass;
}

// The class is checked first because the cast itself checks nothing. No reference is added, which
// RequestImage and GetResource rely on when they pass the root's reference on.
XImage* AsImage(IXUnknown* pObject) {
  QebClass* pClass = ClassOf(pObject);
  if (!pClass || !pClass->IsKindOf(&XImage::c_class)) return nullptr;
  return static_cast<XImage*>(XContainerFromUnknown(pObject));
}

// The text after the last ".", or null.
const char* Extension(const char* pszName) {
  // The last dot counts: "wall.old.tga" gives "tga".
  const char* pDot = std::strrchr(pszName, '.');
  return pDot ? pDot + 1 : nullptr;
}

// Render-state attributes compare by their own rule; other objects are
// equal only to themselves.
bool SameObject(IXUnknown* pA, IXUnknown* pB) {
  if (pA == pB) return true;
  if (pA == nullptr || pB == nullptr) return false;
  // Both start as null because the second query is skipped when the first fails, and the releases
  // below must then have nothing to give back.
  void* pSa = nullptr;
  void* pSb = nullptr;
  bool bEqual = false;
  if (pA->QueryInterface(IID_IXSerializable, &pSa) >= 0 && pB->QueryInterface(IID_IXSerializable, &pSb) >= 0) {
    XContainer* pCa = XContainerFromUnknown(static_cast<IXSerializable*>(pSa));
    XContainer* pCb = XContainerFromUnknown(static_cast<IXSerializable*>(pSb));
    if (pCa->GetClass()->IsKindOf(&XAttribute::c_class) && pCb->GetClass()->IsKindOf(&XAttribute::c_class))
      bEqual = static_cast<XAttribute*>(pCa)->IsEqual(static_cast<XAttribute*>(pCb));
  }
  if (pSa != nullptr) static_cast<IXUnknown*>(pSa)->Release();
  if (pSb != nullptr) static_cast<IXUnknown*>(pSb)->Release();
  return bEqual;
}

// The count that remains after a take-and-give-back of one reference.
uint32_t RefCountOf(IXUnknown* pObject) {
  // The caller must hold a reference of its own, or the Release here would destroy the object.
  pObject->AddRef();
  return pObject->Release();
}

}  // namespace XResourceManagerImpl

namespace XRMI = XResourceManagerImpl;

// -- The file-system request handler -------------------------------------------------

HRESULT XResourceRequestHandler::RequestImage(const char* pszName, XImage** ppImage) {
  QEB_ASSERT(pszName);
  QEB_ASSERT(ppImage);
  if (!pszName || !ppImage) return E_INVALIDARG;
  *ppImage = nullptr;
  // 1. A precompiled twin next to the source file.
  if (const char* pDot = std::strrchr(pszName, '.'); pDot && pDot - pszName < 249) {
    // The twin's name swaps the extension: "tex/wall.tga" becomes "tex/wall.xPqeb". A stem of 249
    // characters or more skips this step and goes straight to the TGA file.
    XString strTwin(pszName, static_cast<uint32_t>(pDot - pszName));
    strTwin += ".xPqeb";
    IXUnknown* pRoot = nullptr;
    // A failed load is no error for the request; the TGA source is tried next.
    const HRESULT hr = QebLoadObject(strTwin.c_str(), &pRoot, nullptr);
    if (hr >= 0 && pRoot) {
      if (XImage* pImage = XRMI::AsImage(pRoot)) {
        // The full requested name replaces whatever name was stored in the twin.
        pImage->m_Name = pszName;
        *ppImage = pImage;  // the root's reference goes to the caller
        return 0;
      }
      pRoot->Release();
    }
  }
  // 2. The TGA source file.
  const char* pszExtension = XRMI::Extension(pszName);
  // Reached when no twin gave an image, so a name with another extension can be served only by its
  // twin.
  if (!pszExtension || QebStricmp(pszExtension, "tga") != 0) return E_FAIL;
  XFile file;  // a stack stream: closed when the request ends
  const HRESULT hrOpen = file.Open(pszName, 1);
  if (hrOpen < 0) return hrOpen;
  IXUnknown* pNew = XImage::c_class.CreateInstance();
  if (!pNew) return E_FAIL;
  XImage* pImage = static_cast<XImage*>(XContainerFromUnknown(pNew));
  // This is the reference the caller receives in the end; the failure path below gives it back.
  pImage->AddRef();
  QebPtr<XTgaLoader> pLoader = new XTgaLoader;
  IXStream* pStream = &file;
  pStream->AddRef();
  if (pLoader->ReadImageAndRelease(&pStream, pImage) < 0) {
    pImage->Release();
    return E_FAIL;
  }
  const char* pszFile = pszName;
  // Moves past the last separator, so "c:\tex\wall.tga" is stored as "wall.tga". The colon covers
  // a drive prefix without a slash.
  for (const char* p = pszName; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') pszFile = p + 1;
  pImage->m_Name = pszFile;
  *ppImage = pImage;
  return 0;
}

// The reference handed out is the one gained by the IXGraphSet query, not the one from the load.
HRESULT XResourceRequestHandler::RequestGraphSet(const char* pszName, IXUnknown** ppGraphSet) {
  QEB_ASSERT(pszName);
  QEB_ASSERT(ppGraphSet);
  if (!pszName || !ppGraphSet) return E_INVALIDARG;
  *ppGraphSet = nullptr;
  IXUnknown* pRoot = nullptr;
  const HRESULT hr = QebLoadObject(pszName, &pRoot, nullptr);
  if (hr < 0 || !pRoot) return hr < 0 ? hr : E_FAIL;
  void* pGraphSet = nullptr;
  const HRESULT hrQuery = pRoot->QueryInterface(IID_IXGraphSet, &pGraphSet);
  // Released on success and failure alike; after a successful query the new reference keeps the
  // object alive.
  pRoot->Release();
  if (hrQuery < 0 || !pGraphSet) return E_FAIL;
  *ppGraphSet = static_cast<IXUnknown*>(pGraphSet);
  return hr;
}

// -- The manager ---------------------------------------------------------------------------

XResourceManager::XResourceManager() : m_pHandler(&m_DefaultHandler), m_pfnEqual(&XRMI::SameObject) {
  // The attribute defaults made before the manager are shared now.
  if (XStateManagerSingleton* pStates = XStateManagerSingleton::GetInstance())
    for (XAttribute* pDefault : pStates->GetDefaults())
      if (pDefault != nullptr) ShareObject(static_cast<IXSerializable*>(pDefault));
}

// Reads the static pointer instead of calling GetInstance, so offering an object does not bring
// the manager into being.
void XResourceManager::OfferSharedObject(IXUnknown* pObject) {
  if (c_pTheInstance != nullptr) c_pTheInstance->ShareObject(pObject);
}

// Gives back the one reference held per list entry. The handler is borrowed and is left alone.
XResourceManager::~XResourceManager() {
  for (XImage* p : m_Images) p->Release();
  for (IXUnknown* p : m_SharedObjects) p->Release();
  for (IXUnknown* p : m_GraphSets) p->Release();
}

XResourceManager* XResourceManager::GetInstance() {
  if (!c_pTheInstance) {
    // The result of GetObject is not used; the static pointer is read again below and is still
    // null if no manager could be made.
    if (Qebmo* pQebmo = Qebmo::GetInstance()) pQebmo->GetObject(CLSID_XResourceManager);
  }
  return c_pTheInstance;
}

// The handler must outlive its use here. Names already cached do not reach a new handler until
// they are purged.
HRESULT XResourceManager::SetRequestHandler(IXResourceRequestHandler* pHandler) {
  m_pHandler = pHandler;
  return 0;
}

// Takes a reference of its own, so the caller keeps the one it had. Duplicates are not checked: a
// second entry with the same name stays hidden behind the first, since lookups stop at the first
// match.
HRESULT XResourceManager::AddImage(const char* pszName, XImage* pImage) {
  QEB_ASSERT(pszName != 0);
  QEB_ASSERT(pImage != 0);
  if (!pszName || !pImage) return E_INVALIDARG;
  // Name and image are appended together to keep the two vectors in step.
  m_ImageNames.emplace_back(pszName);
  pImage->AddRef();
  m_Images.push_back(pImage);
  return 0;
}

// Follows the same rules as AddImage: an own reference, paired vectors and no check for
// duplicates.
HRESULT XResourceManager::AddGraphSet(const char* pszName, IXUnknown* pGraphSet) {
  QEB_ASSERT(pszName != 0);
  QEB_ASSERT(pGraphSet != 0);
  if (!pszName || !pGraphSet) return E_INVALIDARG;
  m_GraphSetNames.emplace_back(pszName);
  pGraphSet->AddRef();
  m_GraphSets.push_back(pGraphSet);
  return 0;
}

HRESULT XResourceManager::GetImage(const char* pszName, XImage** ppImage) {
  QEB_ASSERT(pszName != 0);
  QEB_ASSERT(ppImage != 0);
  if (!pszName || !ppImage) return E_INVALIDARG;
  *ppImage = nullptr;
  for (size_t i = 0; i < m_Images.size(); ++i) {
    if (QebStricmp(m_ImageNames[i].c_str(), pszName) != 0) continue;
    // The caller's reference, on top of the one the cache holds.
    m_Images[i]->AddRef();
    *ppImage = m_Images[i];
    return 0;
  }
  if (!m_pHandler) return E_FAIL;
  const HRESULT hr = m_pHandler->RequestImage(pszName, ppImage);
  // The handler's reference goes to the caller and AddImage takes a second one for the cache.
  // Failures are not remembered, so the next request for the name asks the handler again.
  if (hr >= 0 && *ppImage) AddImage(pszName, *ppImage);
  return hr;
}

HRESULT XResourceManager::GetGraphSet(const char* pszName, IXUnknown** ppGraphSet) {
  QEB_ASSERT(pszName != 0);
  QEB_ASSERT(ppGraphSet != 0);
  if (!pszName || !ppGraphSet) return E_INVALIDARG;
  *ppGraphSet = nullptr;
  for (size_t i = 0; i < m_GraphSets.size(); ++i) {
    if (QebStricmp(m_GraphSetNames[i].c_str(), pszName) != 0) continue;
    m_GraphSets[i]->AddRef();
    *ppGraphSet = m_GraphSets[i];
    return 0;
  }
  if (!m_pHandler) return E_FAIL;
  const HRESULT hr = m_pHandler->RequestGraphSet(pszName, ppGraphSet);
  // Cached under the requested name, as in GetImage, with one reference for the cache beside the
  // caller's.
  if (hr >= 0 && *ppGraphSet) AddGraphSet(pszName, *ppGraphSet);
  return hr;
}

HRESULT XResourceManager::GetResource(const char* pszName, IXUnknown** ppObject) {
  QEB_ASSERT(ppObject != 0);
  if (!pszName || !ppObject) return E_INVALIDARG;
  *ppObject = nullptr;
  // Images are searched before graph sets, so a name present in both lists gives the image.
  for (size_t i = 0; i < m_Images.size(); ++i) {
    if (QebStricmp(m_ImageNames[i].c_str(), pszName) != 0) continue;
    m_Images[i]->AddRef();
    *ppObject = static_cast<IXSerializable*>(m_Images[i]);
    return 0;
  }
  for (size_t i = 0; i < m_GraphSets.size(); ++i) {
    if (QebStricmp(m_GraphSetNames[i].c_str(), pszName) != 0) continue;
    m_GraphSets[i]->AddRef();
    *ppObject = m_GraphSets[i];
    return 0;
  }
  const char* pszExtension = XRMI::Extension(pszName);
  if (!pszExtension) return E_FAIL;
  // A TIF name passes this test, but the file-system handler can answer it only from an ".xPqeb"
  // twin.
  if (QebStricmp(pszExtension, "TGA") == 0 || QebStricmp(pszExtension, "TIF") == 0 ||
      QebStricmp(pszExtension, "TIFF") == 0) {
    XImage* pImage = nullptr;
    const HRESULT hr = GetImage(pszName, &pImage);
    if (pImage) *ppObject = static_cast<IXSerializable*>(pImage);
    return hr;
  }
  if (QebStricmp(pszExtension, "RTG") == 0) return GetGraphSet(pszName, ppObject);
  if (QebStricmp(pszExtension, "QEB") == 0) {
    // An engine object file: its root is cached as an image or a graph set
    // by its class, and handed out with the load's reference.
    IXUnknown* pRoot = nullptr;
    // Object files are loaded directly, so this branch works even when no handler is set.
    const HRESULT hr = QebLoadObject(pszName, &pRoot, nullptr);
    if (hr < 0 || !pRoot) return hr < 0 ? hr : E_FAIL;
    QebClass* pClass = XRMI::ClassOf(pRoot);
    if (XImage* pImage = XRMI::AsImage(pRoot)) {
      AddImage(pszName, pImage);
    } else if (pClass && pClass->IsKindOf(&XNode::c_class)) {
      AddGraphSet(pszName, pRoot);
    } else {
      QebPrintf("XResourceManager: %s holds a %s, neither an image nor a node\n", pszName,
                pClass ? pClass->GetName() : "object without a class");
      // Nothing was cached, so the load's reference is the one to give back.
      pRoot->Release();
      return E_FAIL;
    }
    *ppObject = pRoot;
    return 0;
  }
  return E_INVALIDARG;
}

// The result is borrowed from the list: no reference is added for the caller. The search is
// linear, and the first entry judged equal wins.
IXUnknown* XResourceManager::ShareObject(IXUnknown* pObject) {
  if (!pObject) return nullptr;
  for (IXUnknown* pShared : m_SharedObjects)
    if (m_pfnEqual(pObject, pShared)) return pShared;
  pObject->AddRef();
  m_SharedObjects.push_back(pObject);
  return pObject;
}

// Clearing the named lists first does not touch the shared objects; those go only if the scans
// below find them held by nothing else.
HRESULT XResourceManager::Purge(bool bReleaseAll) {
  if (bReleaseAll) {
    for (XImage* p : m_Images) p->Release();
    for (IXUnknown* p : m_GraphSets) p->Release();
    m_Images.clear();
    m_ImageNames.clear();
    m_GraphSets.clear();
    m_GraphSetNames.clear();
  }
  // Releasing one object can free the last outside hold on another, so the
  // scans repeat until one removes nothing. Each list is compacted in one
  // walk: a purge of n entries costs O(n) per round.
  bool bRemoved = true;
  while (bRemoved) {
    bRemoved = false;
    // With counts 1, 3 and 1, entries 0 and 2 are released, entry 1 moves to slot 0, and uKeep
    // ends at 1, the new length.
    size_t uKeep = 0;
    for (size_t i = 0; i < m_Images.size(); ++i) {
      const uint32_t nRefCnt = XRMI::RefCountOf(static_cast<IXSerializable*>(m_Images[i]));
      // The list's own reference makes at least 1, so a zero would mean the counting has gone
      // wrong elsewhere.
      QEB_ASSERT(nRefCnt);
      if (nRefCnt == 1) {
        m_Images[i]->Release();
        bRemoved = true;
        continue;
      }
      m_Images[uKeep] = m_Images[i];
      // The name must move with its image, or later lookups would pair it with another entry.
      m_ImageNames[uKeep] = m_ImageNames[i];
      ++uKeep;
    }
    m_Images.resize(uKeep);
    m_ImageNames.resize(uKeep);
    uKeep = 0;
    // Shared objects follow the images in the same round, so those that only a dropped image held
    // can go at once.
    for (size_t i = 0; i < m_SharedObjects.size(); ++i) {
      const uint32_t nRefCnt = XRMI::RefCountOf(m_SharedObjects[i]);
      QEB_ASSERT(nRefCnt);
      if (nRefCnt == 1) {
        m_SharedObjects[i]->Release();
        bRemoved = true;
        continue;
      }
      m_SharedObjects[uKeep++] = m_SharedObjects[i];
    }
    m_SharedObjects.resize(uKeep);
    uKeep = 0;
    for (size_t i = 0; i < m_GraphSets.size(); ++i) {
      const uint32_t nRefCnt = XRMI::RefCountOf(m_GraphSets[i]);
      QEB_ASSERT(nRefCnt);
      if (nRefCnt == 1) {
        m_GraphSets[i]->Release();
        bRemoved = true;
        continue;
      }
      m_GraphSets[uKeep] = m_GraphSets[i];
      m_GraphSetNames[uKeep] = m_GraphSetNames[i];
      ++uKeep;
    }
    // Cuts off the tail left by the compaction; those slots were either released or copied down.
    m_GraphSets.resize(uKeep);
    m_GraphSetNames.resize(uKeep);
  }
  return 0;
}

HRESULT XResourceManager::LockGraphicalResources() {
  m_GraphicalResourceLock = true;
  // Giving back a hold this thread does not have would be undefined.
  if (m_uLockDepth == 0) return E_FAIL;
  // The count is lowered while the mutex is still held, before another thread can enter.
  --m_uLockDepth;
  m_Mutex.unlock();
  return 0;
}

HRESULT XResourceManager::UnlockGraphicalResources() {
  // Waits until other threads have given up their holds; only then are the depth and the flag
  // changed.
  m_Mutex.lock();
  ++m_uLockDepth;
  m_GraphicalResourceLock = false;
  return 0;
}

// Reports the place of the write and asserts, but does not stop the write itself. File and line
// come from the caller.
void XResourceManager::CheckGraphicalWrite(const char* pszFile, int32_t iLine) const {
  if (!m_GraphicalResourceLock) return;
  QebPrintf("THREADED GRAPHICAL WRITE ERROR!! --> File[%s] --> Line[%d]\n", pszFile ? pszFile : "", iLine);
  QEB_ASSERT(m_GraphicalResourceLock == false);
}

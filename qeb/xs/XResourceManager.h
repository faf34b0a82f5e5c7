// The resource manager: a name-keyed cache of shared images and graph sets
// (names compared without regard to case, first match wins), a list of
// shared objects made unique by comparison, and the graphical-resource lock.
//
// A name that is not cached goes to the request handler, which loads an
// image from a precompiled ".xPqeb" twin or a TGA file, and a graph set from
// an engine object file. The lock: the thread that takes it with
// UnlockGraphicalResources may change graphical resources until
// LockGraphicalResources gives it up; while the locked flag is set,
// CheckGraphicalWrite reports changes. Holds are re-entrant per thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

class XImage;
class IXStorage;

inline constexpr GUID CLSID_XResourceManager = {
    0x077244A8, 0xF83C, 0x4977, {0x89, 0xC8, 0x6A, 0x28, 0xD6, 0xA0, 0x5E, 0x4D}};
inline constexpr GUID IID_IXResourceManager = {
    0x4C0B7E19, 0xA265, 0x4F3D, {0x92, 0x8A, 0x57, 0x1D, 0xE6, 0x03, 0xB4, 0x9C}};

// Loads what the cache does not hold. Results carry one reference for the
// caller.
class IXResourceRequestHandler {
 public:
  virtual ~IXResourceRequestHandler() = default;
  virtual HRESULT RequestImage(const char* pszName, XImage** ppImage) = 0;
  virtual HRESULT RequestGraphSet(const char* pszName, IXUnknown** ppGraphSet) = 0;
  virtual HRESULT RequestResource(const char* pszName, IXUnknown** ppObject) {
    if (ppObject) *ppObject = nullptr;
    (void)pszName;
    return E_NOTIMPL;
  }
};

// The file-system handler: an image from "<name without extension>.xPqeb"
// (when that object file holds an XImage) or else from the TGA file itself;
// a graph set from the engine object file of that name.
class XResourceRequestHandler final : public IXResourceRequestHandler {
 public:
  HRESULT RequestImage(const char* pszName, XImage** ppImage) override;
  HRESULT RequestGraphSet(const char* pszName, IXUnknown** ppGraphSet) override;
};

class IXResourceManager : public IXTypedObject {
 public:
  virtual HRESULT LockGraphicalResources() = 0;
  virtual HRESULT UnlockGraphicalResources() = 0;
};

class XResourceManager : public QebObject<IXResourceManager, QEB::OnHeap>,
                         public QebSingleton<XResourceManager> {
  QEB_DECLARE_SINGLETON_CLASS(XResourceManager)
  QEB_BEGIN_INTERFACE_MAP(XResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXResourceManager, IXResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXResourceManager)
  QEB_END_INTERFACE_MAP()

 public:
  XResourceManager();
  ~XResourceManager() override;

  // The singleton, made on first use through the root object manager.
  static XResourceManager* GetInstance();

  // The manager does not own the handler; null leaves requests unanswered
  // (E_FAIL). The file-system handler is set at construction.
  HRESULT SetRequestHandler(IXResourceRequestHandler* pHandler);
  IXResourceRequestHandler* GetRequestHandler() const { return m_pHandler; }
  HRESULT AddImage(const char* pszName, XImage* pImage);
  HRESULT AddGraphSet(const char* pszName, IXUnknown* pGraphSet);
  // The cached object (one reference for the caller), else the handler's.
  HRESULT GetImage(const char* pszName, XImage** ppImage);
  HRESULT GetGraphSet(const char* pszName, IXUnknown** ppGraphSet);
  // A cached image or graph set, else by extension: TGA/TIF/TIFF images,
  // RTG graph sets, QEB object files; E_FAIL without ".", E_INVALIDARG for
  // another extension.
  HRESULT GetResource(const char* pszName, IXUnknown** ppObject);
  // The shared object equal to this one, or this one, now shared.
  IXUnknown* ShareObject(IXUnknown* pObject);
  // Hands an object to the manager's shared-object list when the manager
  // exists (one made later adopts the attribute defaults itself).
  static void OfferSharedObject(IXUnknown* pObject);
  // Two objects are equal for ShareObject when this answers true. By
  // default render-state attributes compare by their own rule and other
  // objects only to themselves.
  using EqualityFunc = bool (*)(IXUnknown* pA, IXUnknown* pB);
  void SetObjectEquality(EqualityFunc pfnEqual) { m_pfnEqual = pfnEqual; }
  // Drops what only the cache holds, repeatedly; with bReleaseAll first
  // forgets every image and graph set. Answers 0.
  HRESULT Purge(bool bReleaseAll);

  HRESULT LockGraphicalResources() override;
  HRESULT UnlockGraphicalResources() override;
  bool IsGraphicalResourceLocked() const { return m_GraphicalResourceLock; }
  // Reports a change while the locked flag is set.
  void CheckGraphicalWrite(const char* pszFile, int32_t iLine) const;
  // Holds of the mutex not yet given back (any thread).
  uint32_t GetLockDepth() const { return m_uLockDepth; }
  bool IsHeld() const { return m_uLockDepth != 0; }

  uint32_t GetImageCount() const { return static_cast<uint32_t>(m_Images.size()); }
  uint32_t GetGraphSetCount() const { return static_cast<uint32_t>(m_GraphSets.size()); }
  uint32_t GetSharedObjectCount() const { return static_cast<uint32_t>(m_SharedObjects.size()); }

 private:
  XResourceRequestHandler m_DefaultHandler;
  IXResourceRequestHandler* m_pHandler = nullptr;
  EqualityFunc m_pfnEqual = nullptr;
  std::vector<XString> m_ImageNames;
  std::vector<XImage*> m_Images;
  std::vector<IXUnknown*> m_GraphSets;
  std::vector<XString> m_GraphSetNames;
  std::vector<IXUnknown*> m_SharedObjects;
  bool m_GraphicalResourceLock = false;
  std::recursive_mutex m_Mutex;
  uint32_t m_uLockDepth = 0;
};

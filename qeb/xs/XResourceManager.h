// The resource manager: one lock that keeps resource work and the frame's
// graphical passes (and a full-screen switch) apart.
#pragma once

#include <cstdint>
#include <mutex>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

inline constexpr GUID CLSID_XResourceManager = {
    0x077244A8, 0xF83C, 0x4977, {0x89, 0xC8, 0x6A, 0x28, 0xD6, 0xA0, 0x5E, 0x4D}};
inline constexpr GUID IID_IXResourceManager = {
    0x4C0B7E19, 0xA265, 0x4F3D, {0x92, 0x8A, 0x57, 0x1D, 0xE6, 0x03, 0xB4, 0x9C}};

class IXResourceManager : public IXTypedObject {
 public:
  // Marks the manager unlocked and releases its mutex.
  virtual HRESULT Unlock() = 0;
  // Takes the mutex (recursively) and marks the manager locked.
  virtual HRESULT Lock() = 0;
};

class XResourceManager : public QebObject<IXResourceManager, QEB::OnHeap>,
                         public QebSingleton<XResourceManager> {
  QEB_DECLARE_SINGLETON_CLASS(XResourceManager)
  QEB_BEGIN_INTERFACE_MAP(XResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXResourceManager, IXResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXResourceManager)
  QEB_END_INTERFACE_MAP()

 public:
  XResourceManager() = default;
  ~XResourceManager() override = default;

  HRESULT Unlock() override;
  HRESULT Lock() override;
  // Holds of the lock not yet released (by any thread).
  uint32_t GetLockDepth() const { return m_uLockDepth; }
  bool IsLocked() const { return m_uLockDepth != 0; }

 private:
  std::recursive_mutex m_Mutex;
  uint32_t m_uLockDepth = 0;
};

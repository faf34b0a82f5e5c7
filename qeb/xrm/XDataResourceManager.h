// The data resource manager. Its initialisation follows the render
// manager's; data resources themselves have no loader in this build.
#pragma once

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

inline constexpr GUID CLSID_XDataResourceManager = {
    0x8C6941F9, 0x39DA, 0x43B0, {0xAE, 0x72, 0x42, 0xB8, 0xEC, 0xE5, 0x40, 0x3D}};
inline constexpr GUID IID_IXDataResourceManager = {
    0xE0B3472A, 0x6D15, 0x4C98, {0x9E, 0x31, 0x5A, 0xF7, 0x02, 0xC8, 0x6B, 0x1D}};

class IXDataResourceManager : public IXTypedObject {
 public:
  virtual HRESULT Initialise() = 0;
  virtual HRESULT Shutdown() = 0;
};

class XDataResourceManager : public QebObject<IXDataResourceManager, QEB::OnHeap>,
                             public QebSingleton<XDataResourceManager> {
  QEB_DECLARE_SINGLETON_CLASS(XDataResourceManager)
  QEB_BEGIN_INTERFACE_MAP(XDataResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXDataResourceManager, IXDataResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXDataResourceManager)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr int kDefaultMaxInstances = 3000;
  static constexpr int kDefaultMaxHooks = 256;

  XDataResourceManager() = default;
  ~XDataResourceManager() override { Shutdown(); }

  // Reads "DRM.MaxInstances" and "DRM.MaxHooks"; 0.
  HRESULT Initialise() override;
  // Empties the table (this build holds no resources yet), gives every slot
  // back and clears the initialised state; 0. Initialise may follow again.
  HRESULT Shutdown() override;
  bool IsInitialised() const { return m_bInitialised; }
  int GetFreeSlotCount() const { return m_iFreeSlots; }
  int GetMaxInstances() const { return m_iMaxInstances; }
  int GetMaxHooks() const { return m_iMaxHooks; }

 private:
  bool m_bInitialised = false;
  int m_iMaxInstances = kDefaultMaxInstances;
  int m_iMaxHooks = kDefaultMaxHooks;
  int m_iFreeSlots = kDefaultMaxInstances;
};

// A custom resource: one whose content the game builds. The descriptor
// carries indices into the graphical resource manager's callback and
// custom-data tables; Load resolves them to the game's functions and value,
// PostLoad calls the init callback (which usually hands over the scene-graph
// object with SetCustomObject).
//
// Instances (XCustomInstance) come from the kind's pool, sized from
// "GRM.MaxCustom" (20 when the option is not set).
#pragma once

#include <cstdint>

#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XResourcePool.h"

class XNode;

inline constexpr GUID CLSID_XCustomDescriptor = {
    0x754BA91E, 0xA04B, 0x4AE7, {0x86, 0x77, 0xE5, 0x30, 0x55, 0xDB, 0xE1, 0xD9}};

class XCustomInstance;
extern template class XResourceKindPool<XCustomInstance, kRDT_Custom>;

class XCustomDescriptor : public XBaseResourceDescriptor, public XResourceKindPool<XCustomInstance, kRDT_Custom> {
  QEB_DECLARE_CLASS(XCustomDescriptor)
 public:
  static constexpr uint32_t kCurrentVersion = 2;
  // Flag bit 0: each instance shows its own copy of the custom object.
  static constexpr uint16_t kFlagCopyPerInstance = 1;

  XCustomDescriptor() = default;
  ~XCustomDescriptor() override;

  // The base fields, then "CustomDescVersion", "Flags", "SceneIndex" (always
  // -1), "InitCallbackIndex", "InitInstCallbackIndex",
  // "DeleteInstCallbackIndex" (read from version 2 on) and "CustomDataIndex".
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;
  // Takes the other's callbacks and custom data, then Load.
  HRESULT CopyFrom(XBaseResourceDescriptor* pOther) override;
  int32_t GetType() const override { return kRDT_Custom; }
  const char* GetTypeName() const override { return "Custom"; }
  // Resolves the indices through the manager's tables.
  HRESULT Load() override;
  // Calls the init callback with the descriptor; E_FAIL when not loaded.
  HRESULT PostLoad() override;
  // Releases the custom object and clears the loaded bit.
  HRESULT ReleaseData() override;
  // The pooled creation; a failed initialisation is the answer, else the
  // instance callback's result for the instance (0 without one).
  HRESULT CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames, bool bRealtime) override;
  HRESULT DestroyInstance(XResourceInstance* pInstance) override;
  // Calls the release callback with the instance.
  HRESULT OnInstanceReleased(XResourceInstance* pInstance) override;
  int32_t GetFirstInstancePosition() const override;
  XResourceInstance* GetNextInstance(int32_t& rPos) const override;

  // Prints each instance in use, in pool order; answers the pool size.
  static uint32_t DumpInstances();

  // Keeps one reference on the node and drops the previous object's.
  void SetCustomObject(XNode* pNode);
  XNode* GetCustomObject() const { return m_pCustomObject; }
  uintptr_t GetCustomData() const { return m_uCustomData; }
  XResourceCallback GetInitCallback() const { return m_pfnInit; }
  XResourceCallback GetInstanceCallback() const { return m_pfnInstance; }
  XResourceCallback GetReleaseCallback() const { return m_pfnRelease; }

  int32_t m_iInitCallbackIndex = -1;
  int32_t m_iInstanceCallbackIndex = -1;
  int32_t m_iReleaseCallbackIndex = -1;
  int32_t m_iCustomDataIndex = -1;
  uint16_t m_uFlags = 0;
  uint32_t m_uCustomVersion = kCurrentVersion;

 private:
  XResourceCallback m_pfnInit = nullptr;
  XResourceCallback m_pfnInstance = nullptr;
  XResourceCallback m_pfnRelease = nullptr;
  XNode* m_pCustomObject = nullptr;  // one reference
  uintptr_t m_uCustomData = 0;
};

// A null resource: no content at all; its instance (XNullInstance) is a
// placed, named, empty transform in one render layer. The descriptor holds
// the base fields only and keeps a count of existing null descriptors; its
// instances come from the kind's pool, sized from "GRM.MaxNulls".
#pragma once

#include <cstdint>

#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xrm/XResourcePool.h"

inline constexpr GUID CLSID_XNullDescriptor = {
    0x4B8E936F, 0x864D, 0x4227, {0xB6, 0xE4, 0x19, 0x14, 0xFC, 0x17, 0xD7, 0xC0}};

class XNullInstance;
extern template class XResourceKindPool<XNullInstance, kRDT_Null>;

class XNullDescriptor : public XBaseResourceDescriptor, public XResourceKindPool<XNullInstance, kRDT_Null> {
  QEB_DECLARE_CLASS(XNullDescriptor)
 public:
  XNullDescriptor();
  ~XNullDescriptor() override;

  HRESULT CopyFrom(XBaseResourceDescriptor* pOther) override;
  int32_t GetType() const override { return kRDT_Null; }
  const char* GetTypeName() const override { return "Null"; }
  HRESULT Load() override;
  HRESULT PostLoad() override;
  HRESULT ReleaseData() override;
  HRESULT CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames, bool bRealtime) override;
  HRESULT DestroyInstance(XResourceInstance* pInstance) override;
  int32_t GetFirstInstancePosition() const override;
  XResourceInstance* GetNextInstance(int32_t& rPos) const override;

  static uint32_t GetDescriptorCount() { return c_uDescriptors; }

 private:
  static inline uint32_t c_uDescriptors = 0;
};

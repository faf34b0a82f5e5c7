// The instance of a null resource: a placed, named, empty transform in one
// render layer, which other instances attach to. It takes no part in the
// update pass on its own.
#pragma once

#include <cstdint>

#include "qeb/xrm/XGraphBasedInstance.h"

class XNullInstance : public XGraphBasedInstance {
 public:
  XNullInstance();
  ~XNullInstance() override;

  int32_t GetResourceType() const override { return kRDT_Null; }
  const char* GetTypeName() const override { return "XNullInstance"; }
  // Builds the root group "Instance-N-<id>" and puts it in the layer that
  // the whole text names; E_FAIL (no layer joined) when the text names no
  // single layer of the scene script.
  HRESULT Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames,
                     bool bRealtime) override;
  // Null instances are never updated: E_NOTIMPL.
  HRESULT Update(float fStep) override;
  uint8_t GetSectionId() const override;
  HRESULT FreeToPool() override;

  // The root transform for direct edits; its matrix is then used as it is.
  XTransform* GetTransformForEdit();

  static uint32_t GetConstructedCount() { return c_uConstructed; }
  static uint32_t GetInitialisedCount() { return c_uInitialised; }

 protected:
  HRESULT OnFinalRelease() override;

 private:
  uint8_t m_bRegistered = 0;
  static inline uint32_t c_uConstructed = 0;
  static inline uint32_t c_uInitialised = 0;
};

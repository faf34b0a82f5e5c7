// XExternalizeAction detaches images from a graph: with option bit 0 every
// texture map's image is replaced by an external reference that names it
// and still resolves to it, so the graph can be stored without the image;
// with option bit 1 external references drop their resolved targets.
#pragma once

#include <cstdint>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

inline constexpr GUID CLSID_XExternalizeAction = {
    0x3EF3617D, 0xEE45, 0x4E2C, {0x97, 0x75, 0xB3, 0x76, 0x7A, 0x7C, 0x04, 0x02}};

class XExternalizeAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  static constexpr uint32_t kReplaceImages = 0x1;
  static constexpr uint32_t kDropResolvedTargets = 0x2;

  ~XExternalizeAction() override;

  HRESULT SetGraphFilter(IXUnknown* pFilter);
  IXUnknown* GetGraphFilter() const { return m_pGraphFilter; }
  // Kept from one application to the next.
  HRESULT SetExternalizeOptions(uint32_t uOptions) {
    m_uExternalizeOptions = uOptions;
    return S_OK;
  }
  uint32_t GetExternalizeOptions() const { return m_uExternalizeOptions; }

 private:
  uint32_t m_uExternalizeOptions = kReplaceImages;
  IXUnknown* m_pGraphFilter = nullptr;  // counted
};

void XSAux_RegisterExternalizeMethods();

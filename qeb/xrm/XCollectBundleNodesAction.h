// XCollectBundleNodesAction gathers, depth first with parents before their
// children, the bundle nodes of one bundle that are active for one SKU. The
// collected list is one list shared by every collect action: each
// application starts by emptying it. The nodes are not referenced by it.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XBundleNode;

inline constexpr GUID CLSID_XCollectBundleNodesAction = {
    0x0B9AABBE, 0xEB95, 0x4895, {0xBF, 0x78, 0xBA, 0xBB, 0x0F, 0x27, 0xD9, 0xA5}};

class XCollectBundleNodesAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // Empties the shared list.
  HRESULT Start(XContainer* pRoot) override;

  HRESULT SetBundleIndex(int32_t iIndex) {
    m_iBundleIndex = iIndex;
    return S_OK;
  }
  int32_t GetBundleIndex() const { return m_iBundleIndex; }
  // The SKU whose ActiveFlag entry decides; -1 (unset) collects nothing.
  HRESULT SetSkuIndex(int32_t iIndex) {
    m_uSkuIndex = iIndex;
    return S_OK;
  }
  // A copy of the shared list.
  HRESULT GetCollectedNodes(std::vector<XBundleNode*>* pNodes) const;

  int32_t m_iBundleIndex = 0;
  int32_t m_uSkuIndex = -1;

  static std::vector<XBundleNode*>& CollectedNodes();
};

void Xrm_RegisterCollectBundleNodesMethods();

/*
 * Cuts a graph into a kd-tree with visibility bits, or reduces its images to a palette, each by
 * creating an engine action and applying it to the root. The kd-tree path has a fixed order: the
 * cull action is applied and built, the generator runs on the group that gives, and the figures
 * are then counted from the cull node's arrays. Both functions change the graph in place.
 */
#include "tools/bundles/BundleVisibility.h"

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsaux/XPVSGenerator.h"
#include "qeb/xsaux/XPalettizeImagesAction.h"
#include "qeb/xsaux/XTreeCullAction.h"

namespace BootBundles {

bool BuildKdTree(XContainer* pGraph, const std::string& strName, uint32_t uMaxLeaf, KdTreeFigures& figures,
                 std::string& strError) {
  // The unchecked cast below relies on this test. Failures after it return with the graph already
  // renamed.
  if (pGraph == nullptr || !pGraph->GetClass()->IsKindOf(&XInteriorNode::c_class)) {
    strError = "the graph has no interior node at its root to hold a kd-tree";
    return false;
  }
  // The KD root is named after its root: the mesh's name.
  static_cast<XInteriorNode*>(pGraph)->m_Name = strName.c_str();
  IXUnknown* pObject = XTreeCullAction::c_class.CreateInstance();
  if (pObject == nullptr) {
    strError = "the tree-cull action cannot be made";
    return false;
  }
  QebPtr<XTreeCullAction> pCull = static_cast<XTreeCullAction*>(static_cast<IXAction*>(pObject));
  pCull->SetMaxLeafTriangles(uMaxLeaf);
  pCull->SetReplaceSource(true);
  pCull->Apply(pGraph);
  if (pCull->Build() == nullptr) {
    strError = "the kd-tree does not fit 65535 nodes of 65535 shapes each";
    return false;
  }
  XGroup* pKdRoot = pCull->m_pKdRoot.Get();
  IXUnknown* pGenerator = XPVSGenerator::c_class.CreateInstance();
  if (pGenerator == nullptr) {
    strError = "the visibility generator cannot be made";
    return false;
  }
  QebPtr<XPVSGenerator> pPVS = static_cast<XPVSGenerator*>(static_cast<IXPVSGenerator*>(pGenerator));
  if (pPVS->Generate(pKdRoot) != S_OK) {
    strError = "the kd-tree's visibility cannot be generated";
    return false;
  }
  const XTreeCullNode* pNode = pCull->m_pCullNode.Get();
  figures.uNodes = pNode->m_NextOutside->GetElementCount();
  // An entry is the node to go on at when a subtree is skipped, so a leaf points at its direct
  // successor: entries 3, 2, 3 count nodes 1 and 2 as leaves.
  const auto* pNext = reinterpret_cast<const uint16_t*>(pNode->m_NextOutside->GetElements());
  figures.uLeaves = 0;
  for (uint32_t i = 0; i < figures.uNodes; ++i)
    if (pNext[i] == i + 1) ++figures.uLeaves;
  // Bits of nodes only: a row's last byte may hold more.
  const uint32_t uRow = (figures.uNodes + 7) >> 3;
  // Ten nodes give rows of (10 + 7) >> 3 = 2 bytes, and column 9 is bit 1 of byte 1.
  const uint8_t* pBits = pNode->m_PVS->GetElements();
  figures.uSetBits = 0;
  for (uint32_t r = 0; r < figures.uNodes; ++r)
    for (uint32_t c = 0; c < figures.uNodes; ++c) figures.uSetBits += (pBits[r * uRow + (c >> 3)] >> (c & 7)) & 1u;
  return true;
}

// Zero means either that no image was converted or that the action could not be made.
uint32_t PalettiseImages(XContainer* pGraph, uint32_t uColours) {
  IXUnknown* pObject = XPalettizeImagesAction::c_class.CreateInstance();
  if (pObject == nullptr) return 0;
  QebPtr<XPalettizeImagesAction> pAction = static_cast<XPalettizeImagesAction*>(static_cast<IXAction*>(pObject));
  pAction->SetColourCount(uColours);
  pAction->Apply(pGraph);
  return pAction->GetConvertedCount();
}

}  // namespace BootBundles

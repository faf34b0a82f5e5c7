// Graphs from object files holding tree-cull groups: every KD root group
// found (a group whose core is an XTreeCullNode) has its visibility bits
// generated and its tree walked by NextOutside as a reader walks it. The
// node's arrays come from the file: they are checked against each other
// before either use, and a graph may share or loop back on its nodes, so
// every walk is bounded.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/ContentGraphFromBytes.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsaux/XPVSGenerator.h"

namespace {

void TreeCullFuzzFind(XContainer* p, std::vector<XGroup*>& found, uint32_t& uBudget, uint32_t uDepth) {
  if (p == nullptr || uDepth > 64 || uBudget == 0) return;
  --uBudget;
  if (!p->GetClass()->IsKindOf(&XInteriorNode::c_class)) return;
  if (p->GetClass()->IsKindOf(&XGroup::c_class)) {
    XCore* pCore = static_cast<XGroup*>(p)->m_pCore;
    if (pCore != nullptr && pCore->GetClass()->IsKindOf(&XTreeCullNode::c_class))
      found.push_back(static_cast<XGroup*>(p));
  }
  QebArray* pChildren = static_cast<XInteriorNode*>(p)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i) TreeCullFuzzFind(XSListEntry(pChildren, i), found, uBudget, uDepth + 1);
}

// The reader's walk without a stack: at node k descend to k + 1 or skip
// its subtree to NextOutside[k], as the input's bits choose; either way the
// walk moves on, so it ends within the node count.
uint32_t TreeCullFuzzWalk(const XTreeCullNode* pNode, const uint8_t* pChoice, size_t uChoices) {
  if (!XPVSGenerator::IsWellFormed(pNode)) return 0;
  const uint32_t n = pNode->m_NextOutside->GetElementCount();
  const auto* pNext = reinterpret_cast<const uint16_t*>(pNode->m_NextOutside->GetElements());
  const auto* pCount = reinterpret_cast<const uint16_t*>(pNode->m_ShapeCount->GetElements());
  uint32_t uVisited = 0, uShapes = 0;
  for (uint32_t k = 0; k < n;) {
    if (++uVisited > n) __builtin_trap();
    uShapes += pCount[k];
    const bool bSkip = uChoices != 0 && ((pChoice[(k >> 3) % uChoices] >> (k & 7)) & 1) != 0;
    k = bSkip ? pNext[k] : k + 1;
  }
  return uShapes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  XContainer* pGraph = fuzzsupport::ReadContentGraph(pData, uSize);
  if (pGraph == nullptr) return 0;
  std::vector<XGroup*> groups;
  uint32_t uBudget = 4096;
  TreeCullFuzzFind(pGraph, groups, uBudget, 0);
  IXUnknown* pObject = XPVSGenerator::c_class.CreateInstance();
  if (pObject != nullptr) {
    QebPtr<XPVSGenerator> pGenerator = static_cast<XPVSGenerator*>(static_cast<IXPVSGenerator*>(pObject));
    pGenerator->SetRayCounts(0, 16);
    for (XGroup* pGroup : groups) {
      pGenerator->Generate(pGroup);
      TreeCullFuzzWalk(static_cast<XTreeCullNode*>(pGroup->m_pCore), pData, uSize);
    }
  }
  pGraph->Release();
  return 0;
}

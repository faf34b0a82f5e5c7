/*
 * Keeps the laid-out pages in a singly linked list and recycles released pages and nodes through
 * two free lists, so the arena is asked only when these are empty. The atoms named by pages and
 * nodes are not owned here, but releasing a page writes to the font atoms in its run list, so they
 * must still exist when the view is cleared or destroyed.
 */
#include "game/gui/GuiFlowView.h"

#include "qeb/xbase/QebAssert.h"

namespace Gui {

FlowView::FlowView() : m_Arena("View->m_Alloc - Size >= View->m_Buffs->m_Buff") {}

FlowLeaf* FlowView::AddPage() {
  FlowLeaf* pLeaf = m_pFreePages;
  if (pLeaf) {
    // pNext also links the free list, so it is read before the reset clears it.
    m_pFreePages = static_cast<FlowLeaf*>(pLeaf->pNext);
    *pLeaf = FlowLeaf();
  } else {
    pLeaf = m_Arena.New<FlowLeaf>();
    if (pLeaf == nullptr) return nullptr;
  }
  pLeaf->Kind = kAtom_Leaf;
  if (m_pLast)
    m_pLast->pNext = pLeaf;
  else
    m_pFirst = pLeaf;
  m_pLast = pLeaf;
  ++m_PageCount;
  return pLeaf;
}

bool FlowView::AddNode(FlowNode*& rList, FlowAtom* pAtom) {
  FlowNode* pNode = m_pFreeNodes;
  if (pNode)
    m_pFreeNodes = pNode->pNext;
  else if ((pNode = m_Arena.New<FlowNode>()) == nullptr)
    return false;
  pNode->pAtom = pAtom;
  // Lists therefore run from the newest node to the oldest.
  pNode->pNext = rList;
  rList = pNode;
  return true;
}

void FlowView::FreeNodes(FlowNode*& rList) {
  while (rList) {
    FlowNode* pNode = rList;
    rList = pNode->pNext;
    pNode->pNext = m_pFreeNodes;
    m_pFreeNodes = pNode;
  }
}

void FlowView::ReleaseRuns(FlowLeaf& rLeaf) {
  for (FlowNode* pNode = rLeaf.pFontRuns; pNode; pNode = pNode->pNext)
    static_cast<FlowFontAtom*>(pNode->pAtom)->pInstance = nullptr;
  FreeNodes(rLeaf.pFontRuns);
}

void FlowView::ReleasePages() {
  FlowLeaf* pLeaf = m_pFirst;
  while (pLeaf) {
    QEB_ASSERT(pLeaf->Kind == kAtom_Leaf && "Leaf->m_Atom == kAtom_Leaf");
    // Read first, because the leaf's link is about to join the free list.
    FlowLeaf* pNext = static_cast<FlowLeaf*>(pLeaf->pNext);
    ReleaseRuns(*pLeaf);
    FreeNodes(pLeaf->pItems);
    pLeaf->pNext = m_pFreePages;
    m_pFreePages = pLeaf;
    pLeaf = pNext;
  }
  m_pFirst = m_pLast = nullptr;
  m_PageCount = 0;
}

FlowLeaf* FlowView::GetPage(int32_t iIndex) const {
  if (iIndex < 0 || iIndex >= m_PageCount) return nullptr;
  FlowLeaf* pLeaf = m_pFirst;
  for (int32_t i = 0; i < iIndex && pLeaf; ++i) pLeaf = static_cast<FlowLeaf*>(pLeaf->pNext);
  return pLeaf;
}

}  // namespace Gui

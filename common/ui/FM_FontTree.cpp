#include "common/ui/FM_FontTree.h"

#include <algorithm>
#include <vector>

#include "qeb/xbase/QebAssert.h"

void FM_FontTreeNode::GetTexRect(float afOut[4]) const {
  const float fW = pTree ? pTree->GetWidth() : 1.0f;
  const float fH = pTree ? pTree->GetHeight() : 1.0f;
  afOut[0] = (fX + 2.0f) / fW;
  afOut[1] = 1.0f - (fY + 2.0f) / fH;
  afOut[2] = (fX + 2.0f + fWidth) / fW;
  afOut[3] = 1.0f - (fY + 2.0f + fHeight) / fH;
}

void FM_FontTreeNode::UpdateFreeBounds() {
  for (FM_FontTreeNode* p = this; p; p = p->pParent) {
    if (p->pFirst && p->pSecond) {
      p->fMaxFreeW = std::max(p->pFirst->fMaxFreeW, p->pSecond->fMaxFreeW);
      p->fMaxFreeH = std::max(p->pFirst->fMaxFreeH, p->pSecond->fMaxFreeH);
    } else {
      p->fMaxFreeW = p->bUsed ? 0.0f : p->fWidth;
      p->fMaxFreeH = p->bUsed ? 0.0f : p->fHeight;
    }
  }
}

bool FM_FontTree::Create(float fWidth, float fHeight) {
  if (!(fWidth >= 32.0f) || !(fHeight >= 32.0f)) {
    QEB_ASSERT(0 && "You need to define a Capture surface > 256 in size");
    return false;
  }
  m_fWidth = fWidth;
  m_fHeight = fHeight;
  m_pRoot = std::make_unique<FM_FontTreeNode>();
  m_pRoot->fWidth = fWidth;
  m_pRoot->fHeight = fHeight;
  m_pRoot->pTree = this;
  m_pRoot->UpdateFreeBounds();
  return true;
}

void FM_FontTree::Reset() {
  const bool bResult = Create(m_fWidth, m_fHeight);
  QEB_ASSERT(bResult == true);
  (void)bResult;
}

FM_FontTreeNode* FM_FontTree::Insert(FM_Glyph* pGlyph, float fWidth, float fHeight) {
  QEB_ASSERT(m_pRoot && "m_pRoot");
  if (!m_pRoot) return nullptr;
  return NodeInsert(m_pRoot.get(), pGlyph, fWidth + kPadding, fHeight + kPadding);
}

FM_FontTreeNode* FM_FontTree::NodeInsert(FM_FontTreeNode* pStart, FM_Glyph* pGlyph, float fW, float fH) {
  if (!pStart || !(fW > 0.0f) || !(fH > 0.0f)) return nullptr;
  // Depth first, first child before second, without recursion: a page of
  // thousands of glyphs makes deep trees.
  std::vector<FM_FontTreeNode*> pending{pStart};
  while (!pending.empty()) {
    FM_FontTreeNode* pNode = pending.back();
    pending.pop_back();
    for (;;) {
      if (fW > pNode->fMaxFreeW || fH > pNode->fMaxFreeH) break;
      if (pNode->pFirst && pNode->pSecond) {
        pending.push_back(pNode->pSecond.get());
        pNode = pNode->pFirst.get();
        continue;
      }
      if (pNode->bUsed || fW > pNode->fWidth || fH > pNode->fHeight) break;
      if (fW == pNode->fWidth && fH == pNode->fHeight) {
        QEB_ASSERT(pGlyph != nullptr && "m_pGlyph != NULL");
        pNode->bUsed = true;
        pNode->pGlyph = pGlyph;
        pNode->UpdateFreeBounds();
        return pNode;
      }
      auto pFirst = std::make_unique<FM_FontTreeNode>();
      auto pSecond = std::make_unique<FM_FontTreeNode>();
      for (FM_FontTreeNode* pChild : {pFirst.get(), pSecond.get()}) {
        pChild->fX = pNode->fX;
        pChild->fY = pNode->fY;
        pChild->fWidth = pNode->fWidth;
        pChild->fHeight = pNode->fHeight;
        pChild->pParent = pNode;
        pChild->pTree = pNode->pTree;
      }
      if (pNode->fWidth - fW > pNode->fHeight - fH) {
        pFirst->fWidth = fW;
        pSecond->fX += fW;
        pSecond->fWidth -= fW;
      } else {
        pFirst->fHeight = fH;
        pSecond->fY += fH;
        pSecond->fHeight -= fH;
      }
      pFirst->fMaxFreeW = pFirst->fWidth;
      pFirst->fMaxFreeH = pFirst->fHeight;
      pSecond->fMaxFreeW = pSecond->fWidth;
      pSecond->fMaxFreeH = pSecond->fHeight;
      pNode->pFirst = std::move(pFirst);
      pNode->pSecond = std::move(pSecond);
      pNode = pNode->pFirst.get();
    }
  }
  return nullptr;
}

void FM_FontTree::Release(FM_FontTreeNode* pNode) {
  if (!pNode) return;
  pNode->bUsed = false;
  pNode->pGlyph = nullptr;
  FM_FontTreeNode* pTop = pNode;
  for (FM_FontTreeNode* pUp = pNode->pParent; pUp; pUp = pUp->pParent) {
    if (pUp->bUsed || !pUp->pFirst || !pUp->pSecond || !pUp->pFirst->IsFreeLeaf() || !pUp->pSecond->IsFreeLeaf())
      break;
    pUp->pFirst.reset();
    pUp->pSecond.reset();
    pTop = pUp;
  }
  pTop->UpdateFreeBounds();
}

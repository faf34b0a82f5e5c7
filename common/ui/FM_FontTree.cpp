/*
 * Packs rectangles by splitting: a request walks down to a free leaf, cuts it in two, goes on in
 * the first piece and stops when a piece matches exactly. Each node carries a short summary of the
 * free sizes below it, which insertion reads to skip subtrees and which is renewed up the parent
 * chain when a node is taken or released. Nodes live in blocks owned by the tree and are handed
 * out again, so a node pointer is good only until Create, Reset or a Release that merges the node
 * away.
 */
#include "common/ui/FM_FontTree.h"

#include <algorithm>
#include <vector>

#include "qeb/xbase/QebAssert.h"

void FM_FontTreeNode::GetTexRect(float afOut[4]) const {
  // Without a tree the divisor is 1, so the results stay in pixels.
  const float fW = pTree ? pTree->GetWidth() : 1.0f;
  const float fH = pTree ? pTree->GetHeight() : 1.0f;
  afOut[0] = (fX + 2.0f) / fW;
  // The v coordinate runs against fY: on a page 256 high, fY 62 gives 1 - 64/256 = 0.75.
  afOut[1] = 1.0f - (fY + 2.0f) / fH;
  afOut[2] = (fX + 2.0f + fWidth) / fW;
  afOut[3] = 1.0f - (fY + 2.0f + fHeight) / fH;
}

void FM_FreeBounds::SetLeaf(float fW, float fH) {
  // A leaf with no area gets no corner, so Holds refuses every request.
  uCount = fW > 0.0f && fH > 0.0f ? 1 : 0;
  afW[0] = fW;
  afH[0] = fH;
}

void FM_FreeBounds::SetUnion(const FM_FreeBounds& a, const FM_FreeBounds& b) {
  // Merge the two lists widest first; a corner no taller than the last one
  // kept is held by it.
  float afAllW[2 * kMax];
  float afAllH[2 * kMax];
  uint32_t n = 0;
  uint32_t i = 0;
  uint32_t j = 0;
  while (i < a.uCount || j < b.uCount) {
    // At equal widths the taller corner comes first, so that the shorter one is dropped below.
    const bool bTakeA = j == b.uCount || (i < a.uCount && (a.afW[i] > b.afW[j] || (a.afW[i] == b.afW[j] && a.afH[i] >= b.afH[j])));
    const float fW = bTakeA ? a.afW[i] : b.afW[j];
    const float fH = bTakeA ? a.afH[i] : b.afH[j];
    (bTakeA ? i : j)++;
    // For example, 50x10, 30x8 and 20x40 leave 50x10 and 20x40, since 30x8 fits inside the first.
    // Heights therefore rise strictly as widths fall.
    if (n > 0 && fH <= afAllH[n - 1]) continue;
    afAllW[n] = fW;
    afAllH[n] = fH;
    ++n;
  }
  // Too many: merge the neighbours whose common corner adds the least area
  // that is not free.
  while (n > kMax) {
    uint32_t uBest = 0;
    float fBestArea = -1.0f;
    for (uint32_t k = 0; k + 1 < n; ++k) {
      // Corners 50x10 and 30x20 would merge into 50x20, at a cost of (50 - 30) * (20 - 10) = 200.
      const float fArea = (afAllW[k] - afAllW[k + 1]) * (afAllH[k + 1] - afAllH[k]);
      if (fBestArea < 0.0f || fArea < fBestArea) {
        fBestArea = fArea;
        uBest = k;
      }
    }
    // The merged corner keeps its own width, the larger, and takes the next one's height, the
    // larger too; the rest then move down one place.
    afAllH[uBest] = afAllH[uBest + 1];
    for (uint32_t k = uBest + 1; k + 1 < n; ++k) {
      afAllW[k] = afAllW[k + 1];
      afAllH[k] = afAllH[k + 1];
    }
    --n;
  }
  uCount = n;
  for (uint32_t k = 0; k < n; ++k) {
    afW[k] = afAllW[k];
    afH[k] = afAllH[k];
  }
}

bool FM_FreeBounds::operator==(const FM_FreeBounds& o) const {
  if (uCount != o.uCount) return false;
  for (uint32_t k = 0; k < uCount; ++k)
    if (afW[k] != o.afW[k] || afH[k] != o.afH[k]) return false;
  return true;
}

// The starting node is always rewritten; the early stop applies only to its parents.
void FM_FontTreeNode::UpdateFreeBounds() {
  for (FM_FontTreeNode* p = this; p; p = p->pParent) {
    // Starts with no corners, which is what a used leaf keeps.
    FM_FreeBounds bounds;
    if (p->pFirst && p->pSecond)
      bounds.SetUnion(p->pFirst->free, p->pSecond->free);
    else if (!p->bUsed)
      bounds.SetLeaf(p->fWidth, p->fHeight);
    // Parents above a node whose bounds hold already agree with them.
    if (p != this && bounds == p->free) break;
    p->free = bounds;
  }
}

FM_FontTreeNode* FM_FontTree::NewNode() {
  FM_FontTreeNode* pNode = nullptr;
  if (!m_FreeNodes.empty()) {
    pNode = m_FreeNodes.back();
    m_FreeNodes.pop_back();
  } else {
    // Blocks are separate arrays, so adding one moves no node and pointers stay good. Slot 1500 is
    // entry 476 of block 1.
    const size_t uBlock = m_uNextSlot / kBlockNodes;
    if (uBlock == m_Blocks.size()) m_Blocks.push_back(std::make_unique<FM_FontTreeNode[]>(kBlockNodes));
    pNode = &m_Blocks[uBlock][m_uNextSlot % kBlockNodes];
    ++m_uNextSlot;
  }
  *pNode = FM_FontTreeNode{};
  pNode->pTree = this;
  return pNode;
}

void FM_FontTree::FreeNode(FM_FontTreeNode* pNode) {
  *pNode = FM_FontTreeNode{};
  m_FreeNodes.push_back(pNode);
}

bool FM_FontTree::Create(float fWidth, float fHeight) {
  // Written as negated comparisons so that NaN is refused as well.
  if (!(fWidth >= 32.0f) || !(fHeight >= 32.0f)) {
    QEB_ASSERT(0 && "You need to define a Capture surface > 256 in size");
    return false;
  }
  m_fWidth = fWidth;
  m_fHeight = fHeight;
  // Slots are counted from 0 again, so recycled pointers must go, or one node could be handed out
  // twice.
  m_FreeNodes.clear();
  m_uNextSlot = 0;
  m_pRoot = NewNode();
  m_pRoot->fWidth = fWidth;
  m_pRoot->fHeight = fHeight;
  m_pRoot->UpdateFreeBounds();
  return true;
}

// Needs an earlier successful Create, as the size is 0 until then.
void FM_FontTree::Reset() {
  const bool bResult = Create(m_fWidth, m_fHeight);
  QEB_ASSERT(bResult == true);
  (void)bResult;
}

FM_FontTreeNode* FM_FontTree::Insert(FM_Glyph* pGlyph, float fWidth, float fHeight) {
  QEB_ASSERT(m_pRoot && "m_pRoot");
  if (!m_pRoot) return nullptr;
  // A 20x30 glyph asks for a 24x34 node.
  return NodeInsert(m_pRoot, pGlyph, fWidth + kPadding, fHeight + kPadding);
}

FM_FontTreeNode* FM_FontTree::NodeInsert(FM_FontTreeNode* pStart, FM_Glyph* pGlyph, float fW, float fH) {
  if (!pStart || !(fW > 0.0f) || !(fH > 0.0f)) return nullptr;
  // Depth first, first child before second, without recursion: a page of
  // thousands of glyphs makes deep trees.
  m_Pending.clear();
  m_Pending.push_back(pStart);
  while (!m_Pending.empty()) {
    FM_FontTreeNode* pNode = m_Pending.back();
    m_Pending.pop_back();
    for (;;) {
      // Leaving the inner loop resumes with the second child put aside last.
      if (!pNode->free.Holds(fW, fH)) break;
      if (pNode->pFirst && pNode->pSecond) {
        m_Pending.push_back(pNode->pSecond);
        pNode = pNode->pFirst;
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
      FM_FontTreeNode* pFirst = NewNode();
      FM_FontTreeNode* pSecond = NewNode();
      for (FM_FontTreeNode* pChild : {pFirst, pSecond}) {
        pChild->fX = pNode->fX;
        pChild->fY = pNode->fY;
        pChild->fWidth = pNode->fWidth;
        pChild->fHeight = pNode->fHeight;
        pChild->pParent = pNode;
      }
      // Cuts across the axis with more room to spare. A 30x40 request in a 100x50 leaf has 70
      // against 10 spare, so the first piece is 30x50 and the second 70x50; the next round cuts
      // the first to 30x40, an exact match.
      if (pNode->fWidth - fW > pNode->fHeight - fH) {
        pFirst->fWidth = fW;
        pSecond->fX += fW;
        pSecond->fWidth -= fW;
      } else {
        pFirst->fHeight = fH;
        pSecond->fY += fH;
        pSecond->fHeight -= fH;
      }
      // The next round tests the first child's bounds, so they must be set now. The parents'
      // bounds follow in one pass when the exact piece is taken.
      pFirst->free.SetLeaf(pFirst->fWidth, pFirst->fHeight);
      pSecond->free.SetLeaf(pSecond->fWidth, pSecond->fHeight);
      pNode->pFirst = pFirst;
      pNode->pSecond = pSecond;
      pNode = pFirst;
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
    // Both children go back to the store, and the released node may be one of them, so the caller
    // must drop its pointer.
    FreeNode(pUp->pFirst);
    FreeNode(pUp->pSecond);
    pUp->pFirst = nullptr;
    pUp->pSecond = nullptr;
    pTop = pUp;
  }
  // Starts at the topmost merged node, because those below it have been cleared and have no parent
  // any more.
  pTop->UpdateFreeBounds();
}

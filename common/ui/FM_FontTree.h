// FM_FontTree: packs glyph rectangles into a square texture page with a
// two-way split tree. Pages are always rebuilt from scratch: the font
// manager re-creates the tree and inserts every glyph again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FM_Glyph;
class FM_FontTree;

// The sizes of the free leaves below a node, as at most kMax corners none
// of which holds another: a request that no corner holds in both width and
// height fits no free leaf below, and the packer skips the subtree. With
// more corners than room, neighbours merge into one that holds both, so the
// bounds may let a request in that fits nowhere, but never keep one out.
struct FM_FreeBounds {
  static constexpr uint32_t kMax = 4;
  uint32_t uCount = 0;
  float afW[kMax] = {};  // widest first
  float afH[kMax] = {};  // so lowest first

  bool Holds(float fW, float fH) const {
    for (uint32_t i = 0; i < uCount; ++i)
      if (fW <= afW[i] && fH <= afH[i]) return true;
    return false;
  }
  void SetLeaf(float fW, float fH);
  void SetUnion(const FM_FreeBounds& a, const FM_FreeBounds& b);
  bool operator==(const FM_FreeBounds& o) const;
};

struct FM_FontTreeNode {
  bool bUsed = false;
  float fX = 0.0f;
  float fY = 0.0f;
  float fWidth = 0.0f;
  float fHeight = 0.0f;
  // Children and parent belong to the tree's node store.
  FM_FontTreeNode* pFirst = nullptr;
  FM_FontTreeNode* pSecond = nullptr;
  FM_FontTreeNode* pParent = nullptr;
  FM_FontTree* pTree = nullptr;
  FM_Glyph* pGlyph = nullptr;
  // The free leaves below this node, for skipping subtrees that cannot
  // take a request.
  FM_FreeBounds free;

  bool IsFreeLeaf() const { return !bUsed && !pFirst && !pSecond; }
  // The rectangle as texture coordinates, inset by the 2-pixel margin.
  void GetTexRect(float afOut[4]) const;
  // Recomputes the free bounds of this node and of every parent whose
  // bounds change.
  void UpdateFreeBounds();
};

class FM_FontTree {
 public:
  // Every glyph takes its size plus this margin on a page.
  static constexpr float kPadding = 4.0f;

  FM_FontTree() = default;
  FM_FontTree(const FM_FontTree&) = delete;
  FM_FontTree& operator=(const FM_FontTree&) = delete;

  // A tree of one free node; false (reported) below 32 x 32. The old nodes'
  // memory is kept for the new tree: a page rebuild allocates nothing once
  // the store has grown to the page's size.
  bool Create(float fWidth, float fHeight);
  void Reset();
  // Places a glyph of the size plus its margin; null when it does not fit.
  FM_FontTreeNode* Insert(FM_Glyph* pGlyph, float fWidth, float fHeight);
  // Places a request of exactly the size below the node; null when it does
  // not fit or the size is zero.
  FM_FontTreeNode* NodeInsert(FM_FontTreeNode* pNode, FM_Glyph* pGlyph, float fWidth, float fHeight);
  // Frees the node and collapses every parent whose children are then both
  // free leaves.
  void Release(FM_FontTreeNode* pNode);
  FM_FontTreeNode* GetRoot() const { return m_pRoot; }
  float GetWidth() const { return m_fWidth; }
  float GetHeight() const { return m_fHeight; }

 private:
  static constexpr size_t kBlockNodes = 1024;

  // A cleared node from the store: a recycled one first, else the next
  // unused slot, else a new block.
  FM_FontTreeNode* NewNode();
  void FreeNode(FM_FontTreeNode* pNode);

  FM_FontTreeNode* m_pRoot = nullptr;
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
  std::vector<std::unique_ptr<FM_FontTreeNode[]>> m_Blocks;
  size_t m_uNextSlot = 0;  // slots handed out, across the blocks
  std::vector<FM_FontTreeNode*> m_FreeNodes;
  std::vector<FM_FontTreeNode*> m_Pending;  // NodeInsert's walk
};

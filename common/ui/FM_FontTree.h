// FM_FontTree: packs glyph rectangles into a square texture page with a
// two-way split tree. Pages are always rebuilt from scratch: the font
// manager re-creates the tree and inserts every glyph again.
#pragma once

#include <memory>

class FM_Glyph;
class FM_FontTree;

struct FM_FontTreeNode {
  bool bUsed = false;
  float fX = 0.0f;
  float fY = 0.0f;
  float fWidth = 0.0f;
  float fHeight = 0.0f;
  std::unique_ptr<FM_FontTreeNode> pFirst;
  std::unique_ptr<FM_FontTreeNode> pSecond;
  FM_FontTreeNode* pParent = nullptr;
  FM_FontTree* pTree = nullptr;
  FM_Glyph* pGlyph = nullptr;
  // The largest free leaf width and height below this node (bounds, not one
  // rectangle): a request larger in either skips the whole subtree.
  float fMaxFreeW = 0.0f;
  float fMaxFreeH = 0.0f;

  bool IsFreeLeaf() const { return !bUsed && !pFirst && !pSecond; }
  // The rectangle as texture coordinates, inset by the 2-pixel margin.
  void GetTexRect(float afOut[4]) const;
  // Recomputes the free bounds of this node and of every parent.
  void UpdateFreeBounds();
};

class FM_FontTree {
 public:
  // Every glyph takes its size plus this margin on a page.
  static constexpr float kPadding = 4.0f;

  // A tree of one free node; false (reported) below 32 x 32.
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
  FM_FontTreeNode* GetRoot() const { return m_pRoot.get(); }
  float GetWidth() const { return m_fWidth; }
  float GetHeight() const { return m_fHeight; }

 private:
  std::unique_ptr<FM_FontTreeNode> m_pRoot;
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
};

// Gui::FlowView: the pages of a laid-out flow. Each page (a leaf) names
// the run of atoms it shows, the font in effect at the end of its first
// line, the fonts whose text runs it has made and its inline items. Pages
// and list nodes come from a FlowArena and go back to the view's free
// lists when released.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiFlowArena.h"
#include "game/gui/GuiFlowBook.h"

namespace Gui {

struct FlowNode {
  FlowAtom* pAtom = nullptr;
  FlowNode* pNext = nullptr;
};

struct FlowLeaf : FlowAtom {
  FlowAtom* pFirst = nullptr;  // first atom of the page
  FlowAtom* pEnd = nullptr;    // first atom after it (null: the end)
  FlowFontAtom* pStartFont = nullptr;
  FlowNode* pFontRuns = nullptr;
  FlowNode* pItems = nullptr;
};

class FlowView {
 public:
  FlowView();
  ~FlowView() { ReleasePages(); }
  FlowView(const FlowView&) = delete;
  FlowView& operator=(const FlowView&) = delete;

  // A new page at the end of the list; null when the arena refuses.
  FlowLeaf* AddPage();
  // A node on the front of a list; false when the arena refuses.
  bool AddNode(FlowNode*& rList, FlowAtom* pAtom);
  // Drops every font run's text run (its instance becomes null) and gives
  // the page's nodes back.
  void ReleaseRuns(FlowLeaf& rLeaf);
  // Every page back to the free lists, with its runs and items.
  void ReleasePages();

  int32_t GetPageCount() const { return m_PageCount; }
  // Null outside 0..count-1.
  FlowLeaf* GetPage(int32_t iIndex) const;

 private:
  void FreeNodes(FlowNode*& rList);

  FlowArena m_Arena;
  int32_t m_PageCount = 0;
  FlowLeaf* m_pFirst = nullptr;
  FlowLeaf* m_pLast = nullptr;
  FlowLeaf* m_pFreePages = nullptr;
  FlowNode* m_pFreeNodes = nullptr;
};

}  // namespace Gui

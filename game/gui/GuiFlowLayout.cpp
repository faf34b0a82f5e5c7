/*
 * Breaks a chain of atoms into lines and pages by a shortest-path search, then writes the
 * positions it found into the atoms. FlowLayout::Run seeds FlowWork with an empty line at the top
 * of a page, then pops the cheapest state and pushes its successors, one atom further on, until it
 * pops one with no atom left. Each break points back at the state that ended the line before, so
 * the winner carries the layout as a backward chain, which Run reverses. FlowBuildPages cuts that
 * chain into pages, FlowPlaceLine sets x, and FlowAlignPage afterwards sets the final y.
 */
#include "game/gui/GuiFlowLayout.h"

#include <cstring>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiFileBytes.h"
#include "game/gui/GuiFlowArena.h"
#include "game/gui/GuiFlowBook.h"
#include "game/gui/GuiFlowView.h"
#include "qeb/xbase/QebAssert.h"

namespace Gui {

namespace {

// One partial layout, seen from the line it is filling: that line's atoms run from pLineStart up
// to, but not including, pAtom. Successors are made by copying a state, so font, paragraph and
// page carry over unless a case replaces them.
struct FlowState {
  float fCost;
  uint32_t uHash;
  FlowState* pBucketNext;
  FlowState* pBucketPrevious;
  int32_t iQueueIndex;  // place in the queue's heap, -1 when not queued
  uint32_t uSequence;   // order of queueing: the newest goes first among equal costs
  FlowAtom* pLineStart;
  FlowAtom* pAtom;     // next to place; null: all placed
  FlowState* pParent;  // after the search: the next line
  // The line's box: fHmax is the width used so far, fVmax the fixed top, and fVmin the bottom,
  // which sinks when a taller atom joins. fHmin stays 0.
  float fHmin, fHmax, fVmin, fVmax;
  FlowFontAtom* pFont;
  FlowParaAtom* pPara;
  FlowPageAtom* pPage;
};

uint32_t FlowBits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof(u));
  return u;
}

uint32_t FlowAddressTerm(const void* p) {
  // The address shifted right by 2 (arithmetically), in 32-bit arithmetic.
  const auto i = static_cast<int64_t>(reinterpret_cast<intptr_t>(p)) >> 2;
  return static_cast<uint32_t>(i) * 2029u;
}

// Any kind but a word is read as an item, so callers must have ruled out spaces and control atoms
// first, as FlowIsPlaced does.
float FlowItemWidth(const FlowAtom* pAtom) {
  return pAtom->Kind == kAtom_Word ? static_cast<const FlowWordAtom*>(pAtom)->fWidth
                                   : static_cast<const FlowItemAtom*>(pAtom)->fWidth;
}

float FlowItemHeight(const FlowAtom* pAtom) {
  return pAtom->Kind == kAtom_Word ? static_cast<const FlowWordAtom*>(pAtom)->fHeight
                                   : static_cast<const FlowItemAtom*>(pAtom)->fHeight;
}

// The position is stored in the atom itself, so laying out the same book again overwrites the
// positions of the earlier layout.
void FlowPlaceAt(FlowAtom* pAtom, float x, float y) {
  if (pAtom->Kind == kAtom_Word) {
    static_cast<FlowWordAtom*>(pAtom)->x = x;
    static_cast<FlowWordAtom*>(pAtom)->y = y;
  } else {
    static_cast<FlowItemAtom*>(pAtom)->x = x;
    static_cast<FlowItemAtom*>(pAtom)->y = y;
  }
}

size_t FlowBucket(uint32_t uHash, size_t uBuckets) { return uHash % uBuckets; }

bool FlowIsPlaced(const FlowAtom* pAtom) { return pAtom->Kind == kAtom_Word || pAtom->Kind == kAtom_Item; }

// The search workspace of one layout.
class FlowWork {
 public:
  FlowWork(float fWidth, float fHeight)
      : m_Arena("Work->m_Alloc - Size >= Work->m_Buffs->m_Buff"),
        m_fWidth(fWidth),
        m_fHeight(fHeight),
        m_Buckets(FlowLayout::kBucketCount, nullptr) {}

  // Pushes a state made from the template; false when the arena refused.
  bool Push(const FlowState& s) {
    QEB_ASSERT((s.fHmin >= 0.0f) && (s.fHmax <= m_fWidth));
    QEB_ASSERT((s.fVmin >= 0.0f) && (s.fVmax <= m_fHeight));
    // The hash takes in the same seven fields that the lookup below compares. It depends on
    // addresses and so may differ between runs, but it just picks the bucket and speeds up the
    // comparison; the fields decide what merges.
    const uint32_t uHash = FlowAddressTerm(s.pAtom) ^ FlowAddressTerm(s.pFont) ^ FlowAddressTerm(s.pPara) ^
                           FlowAddressTerm(s.pPage) ^ FlowBits(s.fHmax) * 2029u ^ FlowBits(s.fVmin) * 2029u;
    // Growing has to come before rBucket is taken, since Rehash replaces the vector that the
    // reference points into. The table grows at two states per bucket: 2039 buckets become 4079
    // once there are 4078 states.
    if (m_uStates >= 2u * m_Buckets.size()) Rehash();
    FlowState*& rBucket = m_Buckets[FlowBucket(uHash, m_Buckets.size())];
    FlowState* pState = rBucket;
    for (; pState; pState = pState->pBucketNext) {
      if (pState->uHash == uHash && pState->pAtom == s.pAtom && pState->fHmax == s.fHmax &&
          pState->fVmin == s.fVmin && pState->pFont == s.pFont && pState->pPara == s.pPara &&
          pState->pPage == s.pPage)
        break;
    }
    if (pState) {
      // No successor costs less than the state it came from, so a state already popped holds its
      // lowest cost and ends here. A state that others name as pParent is therefore not
      // overwritten below.
      if (pState->fCost <= s.fCost) return true;
      Unqueue(pState);
    } else {
      // Merging into a known state needs no new memory, so the limit is tested just for new ones.
      // Returning false ends the whole search, not this branch alone.
      if (m_uStates >= FlowLayout::kMaxStates) {
        GuiLogError("Gui flow: the layout gave up after %u states", m_uStates);
        return false;
      }
      pState = m_Arena.New<FlowState>();
      if (pState == nullptr) return false;
      ++m_uStates;
      pState->pBucketNext = rBucket;
      if (rBucket) rBucket->pBucketPrevious = pState;
      rBucket = pState;
    }
    // The template is usually a copy of another state and brings that state's bucket links along.
    // Saving this state's own links across the assignment keeps its chain intact.
    FlowState* const pBucketNext = pState->pBucketNext;
    FlowState* const pBucketPrevious = pState->pBucketPrevious;
    *pState = s;
    pState->uHash = uHash;
    pState->pBucketNext = pBucketNext;
    pState->pBucketPrevious = pBucketPrevious;
    pState->iQueueIndex = -1;
    Enqueue(pState);
    return true;
  }

  FlowState* Pop() {
    if (m_Queue.empty()) return nullptr;
    FlowState* pState = m_Queue.front();
    Unqueue(pState);
    return pState;
  }

  uint32_t GetStateCount() const { return m_uStates; }

 private:
  // Long texts make many states: the table grows (to an odd size) so the
  // chains stay short. Which states merge does not depend on the size.
  void Rehash() {
    // Doubling and adding one keeps the size odd. The hash stored in each state is reused, and the
    // order within a chain may change freely because a key occurs at most once.
    std::vector<FlowState*> buckets(m_Buckets.size() * 2 + 1, nullptr);
    for (FlowState* pChain : m_Buckets) {
      while (pChain) {
        FlowState* pNext = pChain->pBucketNext;
        FlowState*& rBucket = buckets[FlowBucket(pChain->uHash, buckets.size())];
        pChain->pBucketPrevious = nullptr;
        pChain->pBucketNext = rBucket;
        if (rBucket) rBucket->pBucketPrevious = pChain;
        rBucket = pChain;
        pChain = pNext;
      }
    }
    m_Buckets.swap(buckets);
  }

  // The queue is a binary heap in the order of the cost-sorted list the
  // search is defined by: lower cost first, and among equal costs the state
  // queued last first.
  static bool Before(const FlowState* a, const FlowState* b) {
    // The sequence number settles ties, so the outcome does not depend on how the heap happens to
    // be arranged. Among equal costs the search follows its latest branch first.
    return a->fCost < b->fCost || (a->fCost == b->fCost && a->uSequence > b->uSequence);
  }
  void Place(size_t i, FlowState* pState) {
    m_Queue[i] = pState;
    pState->iQueueIndex = static_cast<int32_t>(i);
  }
  void SiftUp(size_t i) {
    FlowState* pState = m_Queue[i];
    while (i > 0) {
      const size_t uParent = (i - 1) / 2;
      if (!Before(pState, m_Queue[uParent])) break;
      Place(i, m_Queue[uParent]);
      i = uParent;
    }
    Place(i, pState);
  }
  void SiftDown(size_t i) {
    FlowState* pState = m_Queue[i];
    const size_t uCount = m_Queue.size();
    for (;;) {
      size_t uChild = 2 * i + 1;
      if (uChild >= uCount) break;
      if (uChild + 1 < uCount && Before(m_Queue[uChild + 1], m_Queue[uChild])) ++uChild;
      if (!Before(m_Queue[uChild], pState)) break;
      Place(i, m_Queue[uChild]);
      i = uChild;
    }
    Place(i, pState);
  }
  // Takes a state out from anywhere in the heap by moving the last entry into its place. That
  // entry may belong further down or further up, so both sifts run; the second starts from
  // wherever the first left it. A state that is not queued is left alone.
  void Unqueue(FlowState* pState) {
    if (pState->iQueueIndex < 0) return;
    const auto i = static_cast<size_t>(pState->iQueueIndex);
    pState->iQueueIndex = -1;
    FlowState* pLast = m_Queue.back();
    m_Queue.pop_back();
    if (pLast == pState) return;
    Place(i, pLast);
    SiftDown(i);
    SiftUp(static_cast<size_t>(pLast->iQueueIndex));
  }
  void Enqueue(FlowState* pState) {
    pState->uSequence = ++m_uSequence;
    m_Queue.push_back(pState);
    SiftUp(m_Queue.size() - 1);
  }

  FlowArena m_Arena;
  float m_fWidth;
  float m_fHeight;
  std::vector<FlowState*> m_Buckets;
  std::vector<FlowState*> m_Queue;
  uint32_t m_uSequence = 0;
  uint32_t m_uStates = 0;
};

float FlowFontSpace(const FlowFontAtom* pFont, uint8_t FlowFontAtom::*pField) {
  return pFont ? static_cast<float>(pFont->*pField) : 0.0f;
}

// Places the words and items of one line at the line's bottom, spreading
// the free width over the spaces between them by the paragraph's
// alignment. Spaces before the line's first or after its last word or item
// take no width.
bool FlowPlaceLine(const FlowLayout& layout, FlowView& view, FlowLeaf& rLeaf, const FlowState& line) {
  // The first pass counts n, the spaces that have a word or item on both sides, and sums the
  // widths in s. Spaces stay pending until something placed follows: space, word, space, space,
  // word, space gives n = 2.
  const float H = layout.GetHeight();
  int32_t n = 0;
  float s = 0.0f;
  int32_t iPendingSpaces = 0;
  bool bPlaced = false;
  for (FlowAtom* pAtom = line.pLineStart; pAtom && pAtom != line.pAtom; pAtom = pAtom->pNext) {
    if (pAtom->Kind == kAtom_Space) {
      if (bPlaced) ++iPendingSpaces;
    } else if (FlowIsPlaced(pAtom)) {
      n += iPendingSpaces;
      iPendingSpaces = 0;
      s += FlowItemWidth(pAtom);
      bPlaced = true;
    }
  }
  const float w = layout.AvailableWidth(line.fVmin, line.fVmax);
  float x0 = 0.0f;
  float fCornerWidth = 0.0f;
  float fCornerHeight = 0.0f;
  // These two overlap tests must match those in AvailableWidth, which has already taken the left
  // corners' widths off w. Here they move the left edge past the same corners.
  if (layout.GetCornerSize(kCorner_BottomLeft, fCornerWidth, fCornerHeight) && fCornerHeight > line.fVmin)
    x0 += fCornerWidth;
  if (layout.GetCornerSize(kCorner_TopLeft, fCornerWidth, fCornerHeight) && line.fVmax > H - fCornerHeight)
    x0 += fCornerWidth;
  const float x1 = x0 + w;
  const float f = x1 - x0 - s;
  float d = 0.0f;
  if (n > 0) {
    // The free width is shared out and then held within the font's bounds. With f = 30, n = 3 and
    // MaxSpace = 8, d drops from 10 to 8 and 6 units remain: a right-aligned line starts 6 further
    // in, a centred one 3.
    d = f / static_cast<float>(n);
    const float fMin = FlowFontSpace(line.pFont, &FlowFontAtom::MinSpace);
    const float fMax = FlowFontSpace(line.pFont, &FlowFontAtom::MaxSpace);
    if (d < fMin) d = fMin;
    if (d > fMax) d = fMax;
  }
  const uint32_t uAlign = line.pPara ? line.pPara->uAlign : 0u;
  float x = 0.0f;
  if (uAlign == kFlowAlign_Left) {
    x = x0;
  } else if (uAlign == kFlowAlign_Right) {
    x = x1 - s - d * static_cast<float>(n);
  } else if (uAlign == kFlowAlign_Justified) {
    // Justified lines drop the bounds and take the unclamped share, so the last word ends at x1.
    x = x0;
    d = n > 0 ? f / static_cast<float>(n) : FlowFontSpace(line.pFont, &FlowFontAtom::NormalSpace);
  } else {
    x = x0 + (f - d * static_cast<float>(n)) * 0.5f;
  }
  iPendingSpaces = 0;
  bPlaced = false;
  for (FlowAtom* pAtom = line.pLineStart; pAtom && pAtom != line.pAtom; pAtom = pAtom->pNext) {
    if (pAtom->Kind == kAtom_Space) {
      if (bPlaced) ++iPendingSpaces;
    } else if (FlowIsPlaced(pAtom)) {
      x += d * static_cast<float>(iPendingSpaces);
      iPendingSpaces = 0;
      // This y is provisional: FlowAlignPage replaces it once all lines of the page are known.
      FlowPlaceAt(pAtom, x, line.fVmin);
      x += FlowItemWidth(pAtom);
      bPlaced = true;
      if (pAtom->Kind == kAtom_Item && !view.AddNode(rLeaf.pItems, pAtom)) return false;
    }
  }
  return true;
}

float FlowLineGap(const FlowState& line) {
  return line.pPara ? static_cast<float>(line.pPara->LineGap) : 0.0f;
}
float FlowParaGap(const FlowState& line) {
  return line.pPage ? static_cast<float>(line.pPage->ParaGap) : 0.0f;
}

// The gap above a line of a page (none above the first): the page's
// paragraph gap when the line starts a paragraph, else the line gap of the
// line before, as the search left them.
float FlowGapAbove(const FlowState& previous, const FlowState& line) {
  // Looks for a paragraph atom ahead of the line's first word or item. This works because Run
  // starts a paragraph's line at the paragraph atom itself, not at the atom after it.
  for (FlowAtom* pAtom = line.pLineStart; pAtom && pAtom != line.pAtom; pAtom = pAtom->pNext) {
    if (pAtom->Kind == kAtom_Para) return FlowParaGap(line);
    if (FlowIsPlaced(pAtom)) break;
  }
  return FlowLineGap(previous);
}

// Moves a page's lines up or down by the alignment of its first line's
// page; a stretched page spreads its free height over its gaps, so its last
// line ends at the bottom.
void FlowAlignPage(FlowState* pFirst, int32_t iLines, float H) {
  // Runs after Run has reversed the chain, so pParent leads to the next line. iLines bounds the
  // walk, because the chain goes on into the following page.
  float fLines = 0.0f;
  float G = 0.0f;
  FlowState* pPrevious = nullptr;
  FlowState* pLine = pFirst;
  for (int32_t i = 0; i < iLines; ++i, pPrevious = pLine, pLine = pLine->pParent) {
    fLines += pLine->fVmax - pLine->fVmin;
    if (pPrevious) G += FlowGapAbove(*pPrevious, *pLine);
  }
  const uint32_t uAlign = pFirst->pPage ? pFirst->pPage->uAlign : 0xFFFFFFFFu;
  // y starts as the top of the page's block. With H = 100, lines of 60 and gaps of 10, it is 100
  // for top, 70 for bottom and 85 for centred, which also serves a page without a page atom. A
  // stretched page keeps 100 and multiplies its gaps by 4; without gaps it stays at the top.
  float y = H;
  float fFactor = 1.0f;
  if (uAlign == kFlowPage_Bottom) {
    y = fLines + G;
  } else if (uAlign == kFlowPage_Stretched) {
    if (G > 0.0f) fFactor = (H - fLines) / G;
  } else if (uAlign != kFlowPage_Top) {
    y = H - (H - fLines - G) * 0.5f;
  }
  pPrevious = nullptr;
  pLine = pFirst;
  for (int32_t i = 0; i < iLines; ++i, pPrevious = pLine, pLine = pLine->pParent) {
    if (pPrevious) y -= FlowGapAbove(*pPrevious, *pLine) * fFactor;
    y -= pLine->fVmax - pLine->fVmin;
    for (FlowAtom* pAtom = pLine->pLineStart; pAtom && pAtom != pLine->pAtom; pAtom = pAtom->pNext) {
      if (pAtom->Kind == kAtom_Word)
        static_cast<FlowWordAtom*>(pAtom)->y = y;
      else if (pAtom->Kind == kAtom_Item)
        static_cast<FlowItemAtom*>(pAtom)->y = y;
    }
  }
}

bool FlowBuildPages(const FlowLayout& layout, FlowView& view, FlowState* pLine) {
  const float H = layout.GetHeight();
  while (pLine) {
    FlowLeaf* pLeaf = view.AddPage();
    if (pLeaf == nullptr) return false;
    pLeaf->pFirst = pLine->pLineStart;
    pLeaf->pStartFont = pLine->pFont;
    FlowState* pPageFirst = pLine;
    int32_t iLines = 0;
    float y = H;
    // The chain does not mark page breaks; a line whose top lies above the bottom of the line
    // before must begin a new page. The test on iLines lets each page take at least one line, so
    // the outer loop always advances.
    while (pLine && (iLines == 0 || y >= pLine->fVmax)) {
      y = pLine->fVmin;
      pLeaf->pEnd = pLine->pAtom;
      if (!FlowPlaceLine(layout, view, *pLeaf, *pLine)) return false;
      pLine = pLine->pParent;
      ++iLines;
    }
    FlowAlignPage(pPageFirst, iLines, H);
  }
  return true;
}

}  // namespace

// The outputs are left as they were when this returns false, so callers must test the result
// before using them.
bool FlowLayout::GetCornerSize(int32_t iSlot, float& rfWidth, float& rfHeight) const {
  if (iSlot < 0 || iSlot >= kCorner_Count || m_Book.GetCorner(iSlot) == nullptr) return false;
  rfWidth = m_afCornerWidth[iSlot];
  rfHeight = m_afCornerHeight[iSlot];
  return true;
}

// Corner sizes are read once, here, so a corner resized later needs a new FlowLayout. The book is
// held by reference and must outlive this object.
FlowLayout::FlowLayout(const FlowBook& book, float fWidth, float fHeight)
    : m_Book(book), m_fWidth(fWidth), m_fHeight(fHeight) {
  for (int32_t i = 0; i < kCorner_Count; ++i) {
    if (BaseItemImpl* pCorner = book.GetCorner(i)) {
      const Point size = pCorner->GetSize();
      m_afCornerWidth[i] = size.x;
      m_afCornerHeight[i] = size.y;
    }
  }
}

float FlowLayout::AvailableWidth(float fVmin, float fVmax) const {
  // A band wholly outside the page has no width. Otherwise a corner counts when it truly overlaps,
  // not when it just touches: with H = 300 and a top corner 50 high, a line whose top is at 290 is
  // narrowed, one whose top is at 250 is not.
  if (fVmin > m_fHeight || fVmax < 0.0f) return 0.0f;
  float fWidth = m_fWidth;
  for (int32_t i : {kCorner_TopLeft, kCorner_TopRight})
    if (m_Book.GetCorner(i) && fVmax > m_fHeight - m_afCornerHeight[i]) fWidth -= m_afCornerWidth[i];
  for (int32_t i : {kCorner_BottomLeft, kCorner_BottomRight})
    if (m_Book.GetCorner(i) && m_afCornerHeight[i] > fVmin) fWidth -= m_afCornerWidth[i];
  return fWidth;
}

bool FlowLayout::Run(FlowView& view) {
  const float W = m_fWidth;
  const float H = m_fHeight;
  FlowAtom* pStart = m_Book.GetFirst();
  // Written as negated comparisons so that a NaN size is refused too.
  if (pStart == nullptr || !(W > 0.0f) || !(H > 0.0f)) return false;
  FlowWork work(W, H);
  FlowState start = {};
  // The book's first atom is not laid out itself; the search begins with the one after it.
  start.pLineStart = start.pAtom = pStart->pNext;
  // A bottom equal to H means that nothing with height is on the page yet. The paragraph and page
  // cases test for this to avoid opening an empty page.
  start.fVmin = start.fVmax = H;
  if (!work.Push(start)) return false;
  FlowState* pFinal = nullptr;
  while (FlowState* S = work.Pop()) {
    // States come out in order of cost and costs never fall along a path, so the first complete
    // layout popped is a cheapest one.
    if (S->pAtom == nullptr) {
      pFinal = S;
      break;
    }
    FlowAtom* A = S->pAtom;
    FlowAtom* N = A->pNext;
    const float u = S->fCost + 1.0f;
    FlowState next = *S;
    next.pAtom = N;
    next.fCost = u;
    // A new line or page starting at pLine, ending S's line.
    auto Break = [&](FlowAtom* pLine, float fCost, float y) {
      FlowState b = *S;
      b.fCost = fCost;
      b.pLineStart = pLine;
      b.pAtom = N;
      // S becomes the finished line and ends before A. A itself is dropped or opens the new line,
      // depending on pLine.
      b.pParent = S;
      b.fHmax = 0.0f;
      b.fVmin = b.fVmax = y;
      return b;
    };
    bool bOk = true;
    switch (A->Kind) {
      case kAtom_Space: {
        // At a line's start a space takes no room; the closing atom ends
        // the last line where it is (no break after it, so a last line
        // that fills the width gives no empty line or page).
        if (S->fHmax == 0.0f || N == nullptr) {
          bOk = work.Push(next);
          break;
        }
        const float w = AvailableWidth(S->fVmin, S->fVmax);
        const float fSpace = S->pFont ? S->pFont->NormalSpace : 0.0f;
        // Up to three ways on are pushed: stay on the line, break the line, or break the page. The
        // queue decides between them later.
        if (w > S->fHmax + fSpace) {
          next.fHmax = S->fHmax + fSpace;
          bOk = work.Push(next);
        }
        const float y = S->fVmin - (S->pPara ? S->pPara->LineGap : 0.0f);
        // With w = 400, fHmax = 370 and u = 6, the line break costs 900 + 10000 + 6 = 10906. A
        // page break at fVmin = 50 adds 2500 + 10000 to that, giving 23406.
        const float L = (w - S->fHmax) * (w - S->fHmax) + 10000.0f + u;
        if (bOk && y > 0.0f) bOk = work.Push(Break(N, L, y));
        if (bOk) bOk = work.Push(Break(N, S->fVmin * S->fVmin + 10000.0f + L, H));
        break;
      }
      case kAtom_Word:
      case kAtom_Item: {
        const float h = FlowItemHeight(A);
        // The line hangs from its top and deepens to fit its tallest atom: with a top of 300,
        // heights 20 and then 30 move the bottom to 280 and then 270. The width is checked against
        // the deepened band, since that may now reach a bottom corner.
        const float v = S->fVmin < S->fVmax - h ? S->fVmin : S->fVmax - h;
        // An atom that does not fit ends this branch without an error; states that broke at an
        // earlier space carry on. If none can place it, the queue runs empty and Run fails.
        if (S->fHmax + FlowItemWidth(A) > AvailableWidth(v, S->fVmax) || S->fVmax - h < 0.0f) break;
        next.fHmax = S->fHmax + FlowItemWidth(A);
        next.fVmin = v;
        bOk = work.Push(next);
        break;
      }
      case kAtom_Para: {
        auto* pPara = static_cast<FlowParaAtom*>(A);
        if (S->fVmin == H) {
          next.pPara = pPara;
          bOk = work.Push(next);
          break;
        }
        const float y = S->fVmin - (S->pPage ? S->pPage->ParaGap : 0.0f);
        if (y > 0.0f) {
          // Ending a paragraph costs a single step: neither the gap at the right edge nor the
          // 10000 is charged, so a short last line is free. Moving to a new page instead pays for
          // the unused height and the 10000.
          FlowState b = Break(A, u, y);
          b.pPara = pPara;
          bOk = work.Push(b);
        }
        if (bOk) {
          FlowState b = Break(A, S->fVmin * S->fVmin + S->fCost + 10000.0f, H);
          b.pPara = pPara;
          bOk = work.Push(b);
        }
        break;
      }
      case kAtom_Page: {
        auto* pPage = static_cast<FlowPageAtom*>(A);
        if (S->fVmin == H) {
          next.pPage = pPage;
          bOk = work.Push(next);
        } else {
          // A page atom forces the break, so there is no competing successor and no charge for the
          // height left over.
          FlowState b = Break(A, u, H);
          b.pPage = pPage;
          bOk = work.Push(b);
        }
        break;
      }
      case kAtom_Font:
        next.pFont = static_cast<FlowFontAtom*>(A);
        bOk = work.Push(next);
        break;
      default:
        bOk = work.Push(next);
        break;
    }
    if (!bOk) break;
  }
  m_uStates = work.GetStateCount();
  if (pFinal == nullptr) return false;

  // The lines in order: each state's parent becomes the next line.
  FlowState* pFirstLine = nullptr;
  for (FlowState* pLine = pFinal; pLine;) {
    FlowState* pPrevious = pLine->pParent;
    pLine->pParent = pFirstLine;
    pFirstLine = pLine;
    pLine = pPrevious;
  }
  // The old pages are dropped just after the search has succeeded, so a failed search leaves the
  // view as it was. A failure while building leaves it without pages.
  view.ReleasePages();
  if (FlowBuildPages(*this, view, pFirstLine)) return true;
  view.ReleasePages();
  return false;
}

}  // namespace Gui

// Gui::FlowBook: the atoms of one flow text (words, spaces, paragraph and
// page starts, font changes, inline items) in one singly linked list, kept
// in a FlowArena, and the flow's four corner items.
//
// Word atoms point into the text they were cut from, which must outlive
// the book. The book holds one reference on every inline and corner item.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiFlowArena.h"

namespace Gui {

class BaseItemImpl;
class FontDescriptor;

enum FlowAtomKind : int32_t {
  kAtom_Space = 1,  // also the start and the closing atom
  kAtom_Word = 2,
  kAtom_Para = 3,
  kAtom_Page = 4,
  kAtom_Font = 5,
  kAtom_Item = 6,
  kAtom_Leaf = 7,
};

// Paragraph alignments (any other value centres).
enum FlowAlign : uint32_t { kFlowAlign_Left = 4, kFlowAlign_Right = 8, kFlowAlign_Justified = 12 };
// Page alignments (any other value centres).
enum FlowPageAlign : uint32_t { kFlowPage_Top = 1, kFlowPage_Bottom = 2, kFlowPage_Stretched = 3 };

// Corner slots: bottom-left, bottom-right, top-left, top-right.
enum FlowCorner : int32_t {
  kCorner_BottomLeft,
  kCorner_BottomRight,
  kCorner_TopLeft,
  kCorner_TopRight,
  kCorner_Count
};

struct FlowAtom {
  int32_t Kind = 0;
  FlowAtom* pNext = nullptr;
};

struct FlowWordAtom : FlowAtom {
  const char* pBegin = nullptr;  // UTF-8, end exclusive
  const char* pEnd = nullptr;
  float x = 0.0f, y = 0.0f;             // set by the layout
  float fWidth = 0.0f, fHeight = 0.0f;  // set by measuring
};

struct FlowParaAtom : FlowAtom {
  uint32_t uAlign = 0;
  uint8_t LineGap = 0;
  uint8_t Second = 0;  // kept as the data gives it
};

struct FlowPageAtom : FlowAtom {
  uint32_t uAlign = 0xFFFFFFFFu;
  uint8_t ParaGap = 0;
};

struct FlowFontAtom : FlowAtom {
  const char* pszName = nullptr;  // a copy in the book
  float fSize = 30.0f;
  uint32_t Colour = 0xFFFFFFFFu;  // ARGB
  uint8_t MinSpace = 0, NormalSpace = 0, MaxSpace = 0;
  FontDescriptor* pDescriptor = nullptr;  // found when measuring
  void* pInstance = nullptr;              // the page's text run while the page is prepared
};

struct FlowItemAtom : FlowAtom {
  BaseItemImpl* pItem = nullptr;  // one reference
  float x = 0.0f, y = 0.0f, fWidth = 0.0f, fHeight = 0.0f;
};

class FlowBook {
 public:
  FlowBook();
  // Drops the references on the inline and corner items.
  ~FlowBook();
  FlowBook(const FlowBook&) = delete;
  FlowBook& operator=(const FlowBook&) = delete;

  // A new atom of that kind at the end of the list; null when the arena
  // refuses.
  template <class T>
  T* Append(int32_t iKind) {
    T* pAtom = m_Arena.New<T>();
    if (pAtom == nullptr) return nullptr;
    pAtom->Kind = iKind;
    if (m_pLast)
      m_pLast->pNext = pAtom;
    else
      m_pFirst = pAtom;
    m_pLast = pAtom;
    return pAtom;
  }
  // A zero-terminated copy of uLength bytes in the book; null when it does
  // not fit one buffer.
  const char* CopyString(const char* pBytes, uint32_t uLength);
  // Takes a reference on the item and drops the one on the slot's old item.
  void SetCorner(int32_t iSlot, BaseItemImpl* pItem);
  BaseItemImpl* GetCorner(int32_t iSlot) const { return m_apCorners[iSlot]; }

  FlowAtom* GetFirst() const { return m_pFirst; }
  FlowAtom* GetLast() const { return m_pLast; }
  uint32_t GetBufferCount() const { return m_Arena.GetBufferCount(); }

 private:
  FlowArena m_Arena;
  FlowAtom* m_pFirst = nullptr;
  FlowAtom* m_pLast = nullptr;
  BaseItemImpl* m_apCorners[kCorner_Count] = {};
};

}  // namespace Gui

/*
 * Manages the item references and string copies of a flow's book, whose memory comes from the
 * arena.
 */
#include "game/gui/GuiFlowBook.h"

#include <cstring>

#include "game/gui/GuiBaseItem.h"

namespace Gui {

FlowBook::FlowBook() : m_Arena("Book->m_Alloc - Size >= Book->m_Buffs->m_Buff") {}

FlowBook::~FlowBook() {
  for (FlowAtom* pAtom = m_pFirst; pAtom; pAtom = pAtom->pNext) {
    // The arena frees atoms without running destructors, so inline references must be dropped
    // here, before m_Arena goes.
    if (pAtom->Kind != kAtom_Item) continue;
    auto* pItemAtom = static_cast<FlowItemAtom*>(pAtom);
    if (pItemAtom->pItem) pItemAtom->pItem->Release();
    pItemAtom->pItem = nullptr;
  }
  for (int32_t i = 0; i < kCorner_Count; ++i) SetCorner(i, nullptr);
}

const char* FlowBook::CopyString(const char* pBytes, uint32_t uLength) {
  // This also keeps uLength + 1 from wrapping to 0. With 8-byte pointers the longest copy is 1015
  // bytes.
  if (uLength >= FlowArena::kLargestRequest) return nullptr;
  auto* psz = static_cast<char*>(m_Arena.Allocate(uLength + 1));
  if (psz == nullptr) return nullptr;
  if (uLength > 0) std::memcpy(psz, pBytes, uLength);
  psz[uLength] = '\0';
  return psz;
}

void FlowBook::SetCorner(int32_t iSlot, BaseItemImpl* pItem) {
  if (iSlot < 0 || iSlot >= kCorner_Count) return;
  // AddRef comes first so that setting the same item again cannot drop its last reference.
  if (pItem) pItem->AddRef();
  BaseItemImpl* pOld = m_apCorners[iSlot];
  m_apCorners[iSlot] = pItem;
  if (pOld) pOld->Release();
}

}  // namespace Gui

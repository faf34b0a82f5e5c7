#include "common/ui/cVI2_FocusSystem.h"

#include "common/ui/cVI2_2DP.h"

void cVI2_FocusSystem::RemoveItem(cVI2_2DP* pItem) {
  if (pItem == m_pTop) m_pTop = nullptr;
  if (pItem == m_pDefault) m_pDefault = nullptr;
}

void cVI2_FocusSystem::Focus(cVI2_2DP* pItem) {
  if (m_pTop && m_pTop != pItem) m_pTop->SetFocused(false);
  m_pTop = pItem;
  if (pItem) pItem->SetFocused(true);
}

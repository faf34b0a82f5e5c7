// PayloadInputLink: a payload's link in the logical input tree. The link
// is registered at Initialize under the family's key with the payload's
// handle as owner number (unique in the tree, the same in every run), sits
// in the payload node from the drop until the payload leaves play, and is
// dropped with the payload. AI simulation copies never register or join.
#pragma once

#include <cstdint>

#include "game/input/LogicalGuiInput.h"

class PayloadInputLink {
 public:
  ~PayloadInputLink() { Unregister(); }
  // Registers anew (dropping an earlier link of this object first).
  void Register(const char* pszKey, uint32_t uOwner, LogicalGuiInput::Handler pfnHandler, void* pData,
                bool bInSimulation) {
    Unregister();
    m_pszKey = pszKey;
    m_uOwner = uOwner;
    if (!bInSimulation) m_bRegistered = LogicalGuiInput::RegisterLink(pszKey, uOwner, pfnHandler, pData) == 0;
  }
  void Unregister() {
    if (m_bRegistered) LogicalGuiInput::UnregisterLink(m_pszKey, m_uOwner);
    m_bRegistered = false;
  }
  void Join(bool bInSimulation) {
    if (!bInSimulation) LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Payload, m_pszKey, m_uOwner);
  }
  void Leave(bool bInSimulation) {
    if (!bInSimulation) LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Payload, m_pszKey, m_uOwner);
  }
  bool IsRegistered() const { return m_bRegistered; }
  const char* GetKey() const { return m_pszKey; }
  uint32_t GetOwner() const { return m_uOwner; }

 private:
  const char* m_pszKey = "";
  uint32_t m_uOwner = 0;
  bool m_bRegistered = false;
};

// The input tree's handler of a payload kind with a trigger record: the
// kind's OnTriggerEvent takes the event into its record; events are never
// consumed, so every listener sees the same press.
template <class T>
bool PayloadTriggerHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  auto* pThis = static_cast<T*>(LogicalGuiInput::GetHandlerData(pItem));
  if (pThis != nullptr) pThis->OnTriggerEvent(LogicalGuiInput::Event(pEvent));
  return false;
}

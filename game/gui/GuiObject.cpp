/*
 * Counts references and passes events up the parent chain. Moving an item takes two SetParent
 * calls, null first, and an item must be detached before it is destroyed.
 */
#include "game/gui/GuiObject.h"

namespace Gui {

ObjectImpl::~ObjectImpl() { QEB_ASSERT(m_Refs == 0); }

void ObjectImpl::OnFinalRelease() { delete this; }

void ObjectImpl::Release() {
  if (--m_Refs == 0) OnFinalRelease();
}

TreeItemImpl::~TreeItemImpl() { QEB_ASSERT(m_Parent == 0); }

bool TreeItemImpl::HandleEvent(BaseEventImpl* pEvent) {
  return m_Parent != nullptr ? m_Parent->HandleEvent(pEvent) : false;
}

void TreeItemImpl::SetParent(TreeItemImpl* Parent) {
  QEB_ASSERT((m_Parent == 0) || (Parent == 0));
  m_Parent = Parent;
}

}  // namespace Gui

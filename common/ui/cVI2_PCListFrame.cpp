/*
 * Carries the frame's state through cloning, resetting, file load and save, and ID replacement,
 * running the cVI2_2DP part in each of these too. Only the locked state and its callback go to the
 * file. The scroll bar is kept as an ID and looked up in the owner scene on each call, so no item
 * pointer can go stale here.
 */
#include "common/ui/cVI2_PCListFrame.h"

#include <json/json.h>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_JsonRead.h"
#include "qeb/xbase/QebAssert.h"

XIDBase* cVI2_PCListFrame::Clone() const {
  auto* pItem = new cVI2_PCListFrame();
  QEB_ASSERT(pItem && "clone");
  pItem->CopyFrom(*this);
  pItem->CopyFrameFrom(*this);
  return pItem;
}

void cVI2_PCListFrame::CopyFrameFrom(const cVI2_PCListFrame& other) {
  m_FrameValue = other.m_FrameValue;
  m_CursorRow = other.m_CursorRow;
  m_RowCount = other.m_RowCount;
  m_RowHeight = other.m_RowHeight;
  m_ScrollOffset = other.m_ScrollOffset;
  m_ScrollBarLink = other.m_ScrollBarLink;
  m_LockedCallbackID = other.m_LockedCallbackID;
  m_bLockedState = other.m_bLockedState;
}

void cVI2_PCListFrame::Reset() {
  m_FrameValue = 0;
  m_CursorRow = 0;
  m_RowCount = 0;
  m_RowHeight = 0;
  m_ScrollOffset = 0.0f;
  m_ScrollBarLink = XID();
  m_LockedCallbackID = 0;
  m_bLockedState = true;
  cVI2_2DP::Reset();
}

bool cVI2_PCListFrame::SaveJSON(Json::Value& value) {
  if (!cVI2_2DP::SaveJSON(value)) return false;
  Json::Value& frame = value["PCListFrame"];
  frame["m_LockedCallbackID"] = m_LockedCallbackID;
  frame["m_bLockedState"] = m_bLockedState;
  return true;
}

bool cVI2_PCListFrame::LoadJSON(const Json::Value& value) {
  if (!cVI2_2DP::LoadJSON(value)) return false;
  using namespace cVI2_JsonRead;
  // A file without this block loads as callback 0 and unlocked, whereas Reset leaves the frame
  // locked.
  const Json::Value& frame = Member(value, "PCListFrame");
  m_LockedCallbackID = UInt(Member(frame, "m_LockedCallbackID"));
  m_bLockedState = Bool(Member(frame, "m_bLockedState"));
  return true;
}

void cVI2_PCListFrame::ReplaceID(XID oldID, XID newID, bool bKeepTree) {
  cVI2_2DP::ReplaceID(oldID, newID, bKeepTree);
  if (m_ScrollBarLink.ToU32() == oldID.ToU32()) m_ScrollBarLink = newID;
}

cVI2_2DP* cVI2_PCListFrame::GetScrollBar() const {
  // The type is tested on the link's ID, not on the item found. Index 0 counts as no link, and the
  // upper bound keeps the lookup within the scene's item range.
  if (m_ScrollBarLink.GetType() != VI2UI_TYPE_SCROLLBAR) return nullptr;
  const cVI2_2DScene* pScene = GetOwnerScene();
  const uint16_t uIndex = m_ScrollBarLink.GetIndex();
  if (!pScene || uIndex == 0 || uIndex >= cVI2_2DScene::kMaxItems) return nullptr;
  return pScene->GetItem(uIndex);
}

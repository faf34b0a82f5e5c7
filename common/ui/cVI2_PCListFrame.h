// The base of the front-end items that select, page or lock (tab buttons,
// selectors, tick boxes, buttons, lists, drop-downs and the chat box): a
// locked state with the callback that decides it, a link to the item that
// serves as its scroll bar, five values for the selection and scroll state
// of the items built on it, and the input hooks they answer.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DP.h"

class cVI2_PCListFrame : public cVI2_2DP {
 public:
  cVI2_PCListFrame() { cVI2_PCListFrame::Reset(); }
  ~cVI2_PCListFrame() override = default;
  cVI2_PCListFrame(const cVI2_PCListFrame&) = delete;
  cVI2_PCListFrame& operator=(const cVI2_PCListFrame&) = delete;

  XIDBase* Clone() const override;
  void Reset() override;
  // The item's keys, then "PCListFrame" with the locked state and its
  // callback; the other values are the running state of the items built
  // on the frame and are not saved.
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  // The scroll bar link follows a replaced item too.
  void ReplaceID(XID oldID, XID newID, bool bKeepTree) override;

  // The scene item the link names when it is a scroll bar, else null.
  virtual cVI2_2DP* GetScrollBar() const;
  // Input hooks (two arguments: the user and the count or value); the
  // frame takes them all.
  virtual bool SelectPrevious(int32_t, int32_t) { return true; }
  virtual bool SelectNext(int32_t, int32_t) { return true; }
  virtual bool ScrollUp(int32_t, int32_t) { return true; }
  virtual bool ScrollDown(int32_t, int32_t) { return true; }
  virtual int32_t GetFrameValueA() const { return m_iFrameValueA; }
  virtual void SetFrameValueA(int32_t i) { m_iFrameValueA = i; }
  virtual int32_t GetScrollValue() const { return m_iScrollValue; }
  virtual void SetScrollValue(int32_t i) { m_iScrollValue = i; }
  virtual float GetFrameFloat() const { return m_fFrameFloat; }
  virtual void SetFrameFloat(float f) { m_fFrameFloat = f; }

  XID GetScrollBarLink() const { return m_ScrollBarLink; }
  void SetScrollBarLink(XID id) { m_ScrollBarLink = id; }
  uint32_t GetLockedCallbackID() const { return m_LockedCallbackID; }
  void SetLockedCallbackID(uint32_t u) { m_LockedCallbackID = u; }
  bool IsLocked() const { return m_bLockedState; }
  void SetLocked(bool b) { m_bLockedState = b; }

 protected:
  // The frame's fields from another frame (the item part is the caller's).
  void CopyFrameFrom(const cVI2_PCListFrame& other);

  int32_t m_iFrameValueA = 0;
  int32_t m_iScrollValue = 0;
  int32_t m_iFrameValueC = 0;
  int32_t m_iFrameValueD = 0;
  float m_fFrameFloat = 0.0f;
  XID m_ScrollBarLink;
  uint32_t m_LockedCallbackID = 0;
  bool m_bLockedState = true;
};

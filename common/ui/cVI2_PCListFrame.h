// The base of the front-end items that select, page or lock (tab buttons,
// selectors, tick boxes, buttons, lists, drop-downs and the chat box): a
// locked state with the callback that decides it, a link to the item that
// serves as its scroll bar, the frame value, cursor row, row count, row
// height and scroll offset of the items built on it, and the steps they
// answer.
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
  // Steps of the selecting items (pressed flag; the up and down steps also
  // take a count of rows); the frame takes them all.
  virtual bool StepPrevious(bool) { return true; }
  virtual bool StepNext(bool) { return true; }
  virtual bool StepUp(bool, int32_t) { return true; }
  virtual bool StepDown(bool, int32_t) { return true; }
  virtual int32_t GetFrameValue() const { return m_FrameValue; }
  virtual void SetFrameValue(int32_t i) { m_FrameValue = i; }
  virtual int32_t GetCursorRow() const { return m_CursorRow; }
  virtual void SetCursorRow(int32_t i) { m_CursorRow = i; }
  virtual float GetScrollOffset() const { return m_ScrollOffset; }
  virtual void SetScrollOffset(float f) { m_ScrollOffset = f; }
  int32_t GetRowCount() const { return m_RowCount; }
  int32_t GetRowHeight() const { return m_RowHeight; }
  void SetRowLayout(int32_t iCount, int32_t iHeight) {
    m_RowCount = iCount;
    m_RowHeight = iHeight;
  }

  XID GetScrollBarLink() const { return m_ScrollBarLink; }
  void SetScrollBarLink(XID id) { m_ScrollBarLink = id; }
  uint32_t GetLockedCallbackID() const { return m_LockedCallbackID; }
  void SetLockedCallbackID(uint32_t u) { m_LockedCallbackID = u; }
  bool IsLocked() const { return m_bLockedState; }
  void SetLocked(bool b) { m_bLockedState = b; }

 protected:
  // The frame's fields from another frame (the item part is the caller's).
  void CopyFrameFrom(const cVI2_PCListFrame& other);

  int32_t m_FrameValue = 0;
  int32_t m_CursorRow = 0;
  int32_t m_RowCount = 0;
  int32_t m_RowHeight = 0;
  float m_ScrollOffset = 0.0f;
  XID m_ScrollBarLink;
  uint32_t m_LockedCallbackID = 0;
  bool m_bLockedState = true;
};

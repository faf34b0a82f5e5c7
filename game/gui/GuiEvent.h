// GUI events: small objects built on the sender's stack and handed to an
// item's HandleEvent; the item's handler sees them first and unhandled
// events bubble up to the parents. No queue is involved and an event is
// never freed through its count.
#pragma once

#include <cstdint>

#include "game/gui/GuiObject.h"
#include "game/gui/GuiPoint.h"

namespace Gui {

// The event type numbers shared by the whole GUI.
enum EventType : int32_t {
  kEvent_LogicalNotifyA = -2,
  kEvent_LogicalNotifyB = -1,
  kEvent_LayoutStep = 0,
  kEvent_GraphicalPump = 1,
  kEvent_ItemReleased = 3,
  kEvent_Data = 4,
  kEvent_PointerOverNew = 5,
  kEvent_PointerEnter = 6,
  kEvent_PressElsewhere = 7,
  kEvent_FocusGained = 8,
  kEvent_FocusLost = 9,
  kEvent_HoverBegin = 10,
  kEvent_HoverMove = 11,
  kEvent_HoverEnd = 12,
  kEvent_InputValue = 13,
  kEvent_InputPressPositive = 14,
  kEvent_InputRelease = 15,
  kEvent_InputPressNegative = 16,
  kEvent_InputClickPositive = 17,
  kEvent_InputClickNegative = 18,
  kEvent_FormEnter = 19,
  kEvent_NavigateUp = 20,
  kEvent_NavigateDown = 21,
  kEvent_NavigateLeft = 22,
  kEvent_NavigateRight = 23,
  kEvent_FormLink5 = 24,
  kEvent_Chat = 25,
  kEvent_EditStarted = 26,
  kEvent_EditFinished = 27,
  kEvent_EditCancelled = 28,
  kEvent_EditBeforeInsert = 29,
  kEvent_EditChanged = 30,
  kEvent_ButtonPressed = 31,
  kEvent_Back = 32,
};

class BaseEventImpl : public ObjectImpl {
  GUI_DECLARE_TYPE(BaseEventImpl, ObjectImpl)

 public:
  explicit BaseEventImpl(int32_t iType) : m_Type(iType) {}
  // The sender's stack owns the event: the last handle that views it
  // releases nothing.
  void OnFinalRelease() override {}
  int32_t GetType() const { return m_Type; }

 private:
  int32_t m_Type;
};

class ItemEventImpl : public BaseEventImpl {
  GUI_DECLARE_TYPE(ItemEventImpl, BaseEventImpl)

 public:
  ItemEventImpl(int32_t iType, TreeItemImpl* pItem) : BaseEventImpl(iType), m_pItem(pItem) {}
  TreeItemImpl* GetItem() const { return m_pItem; }

 private:
  TreeItemImpl* m_pItem;  // no reference: the item outlives the delivery
};

class UserEventImpl : public ItemEventImpl {
  GUI_DECLARE_TYPE(UserEventImpl, ItemEventImpl)

 public:
  UserEventImpl(int32_t iType, TreeItemImpl* pItem, int32_t iUser) : ItemEventImpl(iType, pItem), m_User(iUser) {}
  int32_t GetUser() const { return m_User; }

 private:
  int32_t m_User;
};

class PositionalEventImpl : public UserEventImpl {
  GUI_DECLARE_TYPE(PositionalEventImpl, UserEventImpl)

 public:
  PositionalEventImpl(int32_t iType, TreeItemImpl* pItem, int32_t iUser, const Point& position)
      : UserEventImpl(iType, pItem, iUser), m_Position(position) {}
  const Point& GetPosition() const { return m_Position; }

 private:
  Point m_Position;
};

class InputEventImpl : public UserEventImpl {
  GUI_DECLARE_TYPE(InputEventImpl, UserEventImpl)

 public:
  InputEventImpl(int32_t iType, TreeItemImpl* pItem, int32_t iUser, int32_t iChannel, int32_t iState, float fValue)
      : UserEventImpl(iType, pItem, iUser), m_Channel(iChannel), m_State(iState), m_Value(fValue) {}
  int32_t GetChannel() const { return m_Channel; }
  int32_t GetState() const { return m_State; }
  float GetValue() const { return m_Value; }

 private:
  int32_t m_Channel;
  int32_t m_State;  // -1, 0 or +1
  float m_Value;
};

class DataEventImpl : public ItemEventImpl {
  GUI_DECLARE_TYPE(DataEventImpl, ItemEventImpl)

 public:
  DataEventImpl(int32_t iType, TreeItemImpl* pItem, uint32_t uData) : ItemEventImpl(iType, pItem), m_Data(uData) {}
  uint32_t GetData() const { return m_Data; }

 private:
  uint32_t m_Data;
};

class ChatEventImpl : public BaseEventImpl {
  GUI_DECLARE_TYPE(ChatEventImpl, BaseEventImpl)

 public:
  ChatEventImpl(Hash Topic, uint32_t uData) : BaseEventImpl(kEvent_Chat), m_Topic(Topic), m_Data(uData) {}
  Hash GetTopic() const { return m_Topic; }
  uint32_t GetData() const { return m_Data; }

 private:
  Hash m_Topic;
  uint32_t m_Data;
};

// Handles over events, for handlers: the same checked conversion as every
// typed handle; the accessors forward one to one.
class Event : public TypedHandle<BaseEventImpl> {
 public:
  using TypedHandle::TypedHandle;
  int32_t GetType() const { return Get() ? Get()->GetType() : -1; }
};
class ItemEvent : public TypedHandle<ItemEventImpl> {
 public:
  using TypedHandle::TypedHandle;
  Handle GetItem() const { return Handle(Get() ? Get()->GetItem() : nullptr); }
};
class UserEvent : public TypedHandle<UserEventImpl> {
 public:
  using TypedHandle::TypedHandle;
  int32_t GetUser() const { return Get() ? Get()->GetUser() : -1; }
};
class PositionalEvent : public TypedHandle<PositionalEventImpl> {
 public:
  using TypedHandle::TypedHandle;
  Point GetPosition() const { return Get() ? Get()->GetPosition() : Point(); }
};
class InputEvent : public TypedHandle<InputEventImpl> {
 public:
  using TypedHandle::TypedHandle;
  int32_t GetChannel() const { return Get() ? Get()->GetChannel() : -1; }
  int32_t GetState() const { return Get() ? Get()->GetState() : 0; }
  float GetValue() const { return Get() ? Get()->GetValue() : 0.0f; }
};
class DataEvent : public TypedHandle<DataEventImpl> {
 public:
  using TypedHandle::TypedHandle;
  uint32_t GetData() const { return Get() ? Get()->GetData() : 0; }
};

// Wraps a raw event pointer without taking a reference, for handlers that
// receive one.
class EventRef {
 public:
  explicit EventRef(BaseEventImpl* pEvent) : m_pEvent(pEvent) {}
  BaseEventImpl* Get() const { return m_pEvent; }
  int32_t GetType() const { return m_pEvent ? m_pEvent->GetType() : -1; }
  template <class type>
  type* As() const {
    return KindCast<type>(m_pEvent);
  }

 private:
  BaseEventImpl* m_pEvent;
};

}  // namespace Gui

namespace Gui {

// A user's focus moves: the old item hears that it lost the focus (type 9)
// before the new one hears that it gained it (type 8). Either may be null.
void SendFocusChange(int32_t iUser, TreeItemImpl* pOld, TreeItemImpl* pNew);

}  // namespace Gui
